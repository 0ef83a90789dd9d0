// A model parameter, curve or surface whose value is a formula with named parameters, each bound to another model
// object: a constant to a parameter, a function to a curve, a binary function to a surface. A change of a
// bound object is put into the formula and announced; while bound objects are captured, the beginning and
// the end of the edit are announced once for all of them.
#pragma once

#include "core/Command.h"
#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureObjectWrapper.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/ConstantToCaptureParamAdapter.h"
#include "math/ParametrizedFunction.h"

#include <map>
#include <memory>
#include <string>

namespace Tessik::DataModel::Objects {

// Bound objects are not owned: whoever destroys them first disconnects this object (or destroys it).
template <class TFunction, class TCaptureBase, class TConstWrapper>
class TParametrizedCaptureObject : public TCaptureBase, public virtual TConstWrapper
{
public:
    // Takes the formula; the base's value is the formula's own function object, changed in place.
    explicit TParametrizedCaptureObject(Math::TIParametrizedFunction<TFunction>* function)
        : TCaptureBase(function->GetFunction(), false), m_function(function)
    {
    }
    TParametrizedCaptureObject(const TParametrizedCaptureObject&) = delete;
    TParametrizedCaptureObject& operator=(const TParametrizedCaptureObject&) = delete;
    ~TParametrizedCaptureObject() override { Disconnect(); }

    // Each replaces a connection of the same name and kind; a capture the old one counted stays counted.
    void ConnectParam(const char* name, const TIConstCaptureParam* source) { Connect(m_constants, name, source); }
    void ConnectCurve(const char* name, const TIConstCaptureCurve* source) { Connect(m_functions, name, source); }
    void ConnectSurface(const char* name, const TIConstCaptureSurface* source) { Connect(m_binaryFunctions, name, source); }

    // Resets the count without an end notice.
    void Disconnect() override
    {
        m_captured = 0;
        m_constants.clear();
        m_functions.clear();
        m_binaryFunctions.clear();
    }

    int GetCapturedCount() const { return m_captured; }

private:
    template <class TSource>
    class THandler
    {
    public:
        THandler(TParametrizedCaptureObject* owner, const char* name, const TSource* source)
            : m_owner(owner),
              m_name(name),
              m_source(source),
              m_begin(this, &THandler::OnBegin),
              m_end(this, &THandler::OnEnd),
              m_value(this, &THandler::OnValue)
        {
            m_source->GetBeginCaptureEvent().AddListener(m_begin);
            m_source->GetEndCaptureEvent().AddListener(m_end);
            m_source->GetValueChangedEvent().AddListener(m_value);
            if (m_source->IsCaptured())
                m_owner->CountBegin();
            OnValue();
        }
        THandler(const THandler&) = delete;
        THandler& operator=(const THandler&) = delete;
        ~THandler()
        {
            m_source->GetBeginCaptureEvent().RemoveListener(&m_begin);
            m_source->GetEndCaptureEvent().RemoveListener(&m_end);
            m_source->GetValueChangedEvent().RemoveListener(&m_value);
        }

    private:
        void OnBegin() { m_owner->CountBegin(); }
        void OnEnd() { m_owner->CountEnd(); }
        void OnValue()
        {
            auto& formula = *m_owner->m_function;
            bool used = false;
            if constexpr (std::is_same_v<TSource, TIConstCaptureParam>)
                used = formula.SetConstantParameter(m_name.c_str(), m_source->GetValue());
            else if constexpr (std::is_same_v<TSource, TIConstCaptureCurve>)
                used = formula.SetFunctionParameter(m_name.c_str(), m_source->GetValue());
            else
                used = formula.SetBinaryFunctionParameter(m_name.c_str(), m_source->GetValue());
            if (used)
                Notify(m_owner->GetValueChangedEvent());
        }

        TParametrizedCaptureObject* m_owner;
        std::string m_name;
        const TSource* m_source;
        Core::TCommand<THandler> m_begin;
        Core::TCommand<THandler> m_end;
        Core::TCommand<THandler> m_value;
    };

    template <class TSource>
    using Handlers = std::map<std::string, std::unique_ptr<THandler<TSource>>>;

    template <class TSource>
    void Connect(Handlers<TSource>& handlers, const char* name, const TSource* source)
    {
        if (name == nullptr)
            return;
        handlers.erase(name);
        if (source != nullptr)
            handlers[name] = std::make_unique<THandler<TSource>>(this, name, source);
    }

    // The owner's own events fire; its capture flag stays as it is.
    static void Notify(Core::IEventProvider& event)
    {
        if (auto* notify = dynamic_cast<Core::INotify*>(&event))
            notify->Notify();
    }
    void CountBegin()
    {
        if (++m_captured == 1)
            Notify(this->GetBeginCaptureEvent());
    }
    void CountEnd()
    {
        if (--m_captured == 0)
            Notify(this->GetEndCaptureEvent());
    }

    std::unique_ptr<Math::TIParametrizedFunction<TFunction>> m_function;
    Handlers<TIConstCaptureParam> m_constants;
    Handlers<TIConstCaptureCurve> m_functions;
    Handlers<TIConstCaptureSurface> m_binaryFunctions;
    int m_captured = 0;
};

// A read-only parameter whose value the formula computes on every read.
using CParametrizedCaptureParam =
    TParametrizedCaptureObject<Math::IConstant, CConstantToCaptureParamAdapter, TIConstCaptureObjectWrapper<double, IConstParamInfo>>;
using CParametrizedCaptureCurve =
    TParametrizedCaptureObject<Math::IFunction, CCaptureCurve, TIConstCaptureObjectWrapper<const Math::IFunction&, IConstCurveInfo>>;
using CParametrizedCaptureSurface =
    TParametrizedCaptureObject<Math::IBinaryFunction, CCaptureSurface,
                               TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, IConstSurfaceInfo>>;

} // namespace Tessik::DataModel::Objects
