// Watches one hosted plug-in parameter and hands its edit gestures over to the model thread: the On
// operations run on whatever thread changes the parameter and only post; the Handle operations run later on
// the model thread, once per event, in the order of the events.
#pragma once

#include "core/Command.h"
#include "core/ThreadInvoker.h"
#include "datamodel/CaptureObject.h"

#include <atomic>
#include <functional>
#include <memory>

namespace Tessik::Audio::PluginHost {

class CParameterListener
{
public:
    using TParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

    CParameterListener(System::IThreadInvoker* invoker, TParam* parameter);
    CParameterListener(const CParameterListener&) = delete;
    CParameterListener& operator=(const CParameterListener&) = delete;

    // Stops listening and forgets the parameter.
    virtual void Disconnect();
    virtual ~CParameterListener();

    virtual void OnBeginCapture();
    virtual void OnValueChanged();
    virtual void OnEndCapture();
    virtual void HandleBeginCapture() {}
    virtual void HandleValueChanged() {}
    virtual void HandleEndCapture() {}

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    TParam* GetObservedParameter() const { return m_parameter; }
    System::IThreadInvoker* GetInvoker() const { return m_invoker; }

    // Disconnects the listener and deletes it behind the hand-overs it has posted already (their commands are
    // its members), or at once when there is no invoker or the invoker refuses the deletion.
    static void Dispose(std::unique_ptr<CParameterListener> listener);

private:
    void Post(Core::ICommand& command);

    TParam* m_parameter;
    // Read on the thread that changes the parameter.
    std::atomic<bool> m_enabled = true;
    Core::TCommand<CParameterListener> m_beginCommand;
    Core::TCommand<CParameterListener> m_valueCommand;
    Core::TCommand<CParameterListener> m_endCommand;
    Core::TCommand<CParameterListener> m_beginHandOver;
    Core::TCommand<CParameterListener> m_valueHandOver;
    Core::TCommand<CParameterListener> m_endHandOver;
    System::IThreadInvoker* m_invoker;
};

// One live link from a hosted parameter to a mapping control of the skin: the control follows the user's
// gestures on the hosted parameter, over the part [min, max] of the hosted position range.
class CMappedParameter : public CParameterListener
{
public:
    CMappedParameter(System::IThreadInvoker* invoker, TParam* parameter, TParam* target, double min, double max);
    ~CMappedParameter() override;

    void Disconnect() override;
    void HandleBeginCapture() override;
    void HandleValueChanged() override;
    void HandleEndCapture() override;

    TParam* GetTarget() const { return m_target; }

private:
    TParam* m_target;
    bool m_capturing = false;
    double m_min;
    double m_max;
};

// Watches one hosted parameter while learning: its first gesture asks the owner to map it, and it stays
// learnable while the owner answers that no control was free.
class CParamLearner : public CParameterListener
{
public:
    // Runs on the model thread with the parameter's index; true when the parameter was mapped.
    using TMapRequest = std::function<bool(int)>;

    CParamLearner(System::IThreadInvoker* invoker, TParam* parameter, TMapRequest mapRequest, int index,
                  bool learnable);

    void HandleBeginCapture() override { Learn(); }
    void HandleValueChanged() override { Learn(); }
    void HandleEndCapture() override { Learn(); }
    void Learn();

    int GetIndex() const { return m_index; }
    bool IsLearnable() const { return m_learnable; }
    void SetLearnable(bool learnable) { m_learnable = learnable; }

private:
    TMapRequest m_mapRequest;
    int m_index;
    bool m_learnable;
};

} // namespace Tessik::Audio::PluginHost
