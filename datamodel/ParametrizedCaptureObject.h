// A model parameter, curve or surface whose value is a formula with named parameters, each bound to another model
// object: a constant to a parameter, a function to a curve, a binary function to a surface. A change of a
// bound object is put into the formula and announced; while bound objects are captured, the beginning and
// the end of the edit are announced once for all of them, and the object counts as captured in between.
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

    // Each replaces the source of a variable of the same name and kind; an edit of the replaced source that
    // was counted ends with it, so the object's gestures stay balanced.
    void BindParamVariable(const char* name, const TIConstCaptureParam* source) { Bind(m_constants, name, source); }
    void BindCurveVariable(const char* name, const TIConstCaptureCurve* source) { Bind(m_functions, name, source); }
    void BindSurfaceVariable(const char* name, const TIConstCaptureSurface* source)
    {
        Bind(m_binaryFunctions, name, source);
    }

    // Lets go of every source; an edit in progress ends.
    void Disconnect() override
    {
        // Emptied before the handlers go, since their last end notice may reach code that binds again.
        const auto constants = std::move(m_constants);
        const auto functions = std::move(m_functions);
        const auto binaryFunctions = std::move(m_binaryFunctions);
        m_constants.clear();
        m_functions.clear();
        m_binaryFunctions.clear();
    }

    int GetCapturedCount() const { return m_captureCount; }

private:
    template <class TSource>
    class THandler
    {
    public:
        THandler(TParametrizedCaptureObject* owner, const char* name, const TSource* source)
            : m_owner(owner), m_name(name), m_source(source), m_begin(this, &THandler::OnBegin),
              m_end(this, &THandler::OnEnd), m_value(this, &THandler::OnValue)
        {
            m_source->GetBeginCaptureEvent().AddListener(m_begin);
            m_source->GetEndCaptureEvent().AddListener(m_end);
            m_source->GetValueChangedEvent().AddListener(m_value);
            if (m_source->IsCaptured())
                OnBegin();
            OnValue();
        }
        THandler(const THandler&) = delete;
        THandler& operator=(const THandler&) = delete;
        ~THandler()
        {
            m_source->GetBeginCaptureEvent().RemoveListener(&m_begin);
            m_source->GetEndCaptureEvent().RemoveListener(&m_end);
            m_source->GetValueChangedEvent().RemoveListener(&m_value);
            for (; m_counted > 0; --m_counted)
                m_owner->CountEnd();
        }

    private:
        void OnBegin()
        {
            ++m_counted;
            m_owner->CountBegin();
        }
        // Only an end whose begin was counted here: a source that was bound mid-edit and ends twice cannot
        // end the edit of another source.
        void OnEnd()
        {
            if (m_counted == 0)
                return;
            --m_counted;
            m_owner->CountEnd();
        }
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
        int m_counted = 0;
    };

    template <class TSource>
    using Handlers = std::map<std::string, std::unique_ptr<THandler<TSource>>>;

    template <class TSource>
    void Bind(Handlers<TSource>& handlers, const char* name, const TSource* source)
    {
        if (name == nullptr)
            return;
        handlers.erase(name);
        if (source != nullptr)
            handlers[name] = std::make_unique<THandler<TSource>>(this, name, source);
    }

    static void Notify(Core::IEventProvider& event)
    {
        if (auto* notify = dynamic_cast<Core::INotify*>(&event))
            notify->Notify();
    }
    void CountBegin()
    {
        if (++m_captureCount != 1)
            return;
        if constexpr (requires(TCaptureBase & base) { base.BeginCapture(); })
            TCaptureBase::BeginCapture();
        else
            Core::BeginCaptureState(this->m_captured, this->m_beginCaptureEvent);
    }
    void CountEnd()
    {
        if (m_captureCount == 0 || --m_captureCount != 0)
            return;
        if constexpr (requires(TCaptureBase & base) { base.EndCapture(); })
            TCaptureBase::EndCapture();
        else
            Core::EndCaptureState(this->m_captured, this->m_endCaptureEvent);
    }

    std::unique_ptr<Math::TIParametrizedFunction<TFunction>> m_function;
    Handlers<TIConstCaptureParam> m_constants;
    Handlers<TIConstCaptureCurve> m_functions;
    Handlers<TIConstCaptureSurface> m_binaryFunctions;
    int m_captureCount = 0;
};

// A read-only parameter whose value the formula computes on every read.
using CParametrizedCaptureParam = TParametrizedCaptureObject<Math::IConstant, CConstantToCaptureParamAdapter,
                                                             TIConstCaptureObjectWrapper<double, IConstParamInfo>>;
using CParametrizedCaptureCurve =
    TParametrizedCaptureObject<Math::IFunction, CCaptureCurve,
                               TIConstCaptureObjectWrapper<const Math::IFunction&, IConstCurveInfo>>;
using CParametrizedCaptureSurface =
    TParametrizedCaptureObject<Math::IBinaryFunction, CCaptureSurface,
                               TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, IConstSurfaceInfo>>;

} // namespace Tessik::DataModel::Objects
