/*
 * Turns parameter events raised on one thread into calls made later on another. An event runs an
 * On method, which queues a hand-over with Post; the invoker later runs the matching Handle
 * method, where a mapped parameter moves its target control and a learner asks to be mapped.
 * Queued commands point into the listener, so one that may have hand-overs waiting has to end
 * through Dispose, not by plain deletion.
 */
#include "pluginhost/ParameterListener.h"

#include "pluginhost/ModelEdits.h"

#include <algorithm>
#include <utility>

namespace Tessik::Audio::PluginHost {

namespace {

// Deletes a listener once the model thread reaches it, after the hand-overs queued before it. gone is set
// when the command goes: the window invokers delete an owned command they refuse, the others leave it.
class CDeleteListenerCommand : public Core::ICommand
{
public:
    CDeleteListenerCommand(std::unique_ptr<CParameterListener> listener, std::shared_ptr<std::atomic<bool>> gone)
        : m_listener(std::move(listener)), m_gone(std::move(gone))
    {
    }
    // The flag is shared with Dispose, which reads it when the command may already be destroyed;
    // without it a refused command could be deleted twice.
    ~CDeleteListenerCommand() override { m_gone->store(true); }
    void Execute() override { m_listener.reset(); }

private:
    std::unique_ptr<CParameterListener> m_listener;
    std::shared_ptr<std::atomic<bool>> m_gone;
};

} // namespace

CParameterListener::CParameterListener(System::IThreadInvoker* invoker, TParam* parameter)
    : m_parameter(parameter), m_beginCommand(this, &CParameterListener::OnBeginCapture),
      m_valueCommand(this, &CParameterListener::OnValueChanged), m_endCommand(this, &CParameterListener::OnEndCapture),
      m_beginHandOver(this, &CParameterListener::HandleBeginCapture),
      m_valueHandOver(this, &CParameterListener::HandleValueChanged),
      m_endHandOver(this, &CParameterListener::HandleEndCapture), m_invoker(invoker)
{
    if (m_parameter == nullptr)
        return;
    m_parameter->GetBeginCaptureEvent().AddListener(&m_beginCommand);
    m_parameter->GetValueChangedEvent().AddListener(&m_valueCommand);
    m_parameter->GetEndCaptureEvent().AddListener(&m_endCommand);
}

CParameterListener::~CParameterListener()
{
    // A listener deleted without Disconnect must not stay registered on a parameter that outlives it.
    if (m_parameter != nullptr)
        CParameterListener::Disconnect();
}

void CParameterListener::Disconnect()
{
    if (m_parameter == nullptr)
        return;
    m_parameter->GetBeginCaptureEvent().RemoveListener(&m_beginCommand);
    m_parameter->GetValueChangedEvent().RemoveListener(&m_valueCommand);
    m_parameter->GetEndCaptureEvent().RemoveListener(&m_endCommand);
    m_parameter = nullptr;
}

void CParameterListener::Post(Core::ICommand& command)
{
    // Tested when the event occurs, so hand-overs already queued still run after
    // SetEnabled(false). The false argument leaves ownership with the listener, whose members the
    // commands are.
    if (m_enabled && m_invoker != nullptr)
        m_invoker->InvokeAsync(&command, false);
}

void CParameterListener::OnBeginCapture()
{
    Post(m_beginHandOver);
}

void CParameterListener::OnValueChanged()
{
    Post(m_valueHandOver);
}

void CParameterListener::OnEndCapture()
{
    Post(m_endHandOver);
}

void CParameterListener::Dispose(std::unique_ptr<CParameterListener> listener)
{
    if (listener == nullptr)
        return;
    // Disconnecting first keeps new hand-overs from queuing behind the deletion; the invoker is
    // fetched before the listener moves into the command.
    listener->Disconnect();
    System::IThreadInvoker* invoker = listener->m_invoker;
    if (invoker == nullptr)
        return;
    auto gone = std::make_shared<std::atomic<bool>>(false);
    auto command = std::make_unique<CDeleteListenerCommand>(std::move(listener), gone);
    // The invoker owns what it accepts; a refused command it left goes here, with the listener.
    if (invoker->InvokeAsync(command.get(), true) || gone->load())
        command.release();
}

CMappedParameter::CMappedParameter(System::IThreadInvoker* invoker, TParam* parameter, TParam* target, double min,
                                   double max)
    : CParameterListener(invoker, parameter), m_target(target), m_min(min), m_max(max)
{
    // A gesture already under way raised its begin event before this listener was registered, so
    // it is opened here; otherwise its value changes would be ignored.
    if (parameter != nullptr && parameter->IsCaptured()) {
        m_capturing = true;
        if (m_target != nullptr)
            m_target->BeginCapture();
    }
}

CMappedParameter::~CMappedParameter()
{
    // Ends a gesture still open on the control.
    CMappedParameter::Disconnect();
}

void CMappedParameter::Disconnect()
{
    CParameterListener::Disconnect();
    // The gesture is closed while m_target is still set; once that is null, hand-overs still
    // queued move no control.
    if (m_target != nullptr && m_target->IsCaptured())
        HandleEndCapture();
    m_target = nullptr;
}

void CMappedParameter::HandleBeginCapture()
{
    m_capturing = true;
    if (m_target != nullptr)
        m_target->BeginCapture();
}

void CMappedParameter::HandleValueChanged()
{
    auto* source = GetObservedParameter();
    if (source == nullptr || m_target == nullptr || !m_capturing)
        return;
    // The value is read now, not when the event occurred, so several queued changes all apply the
    // latest one.
    double position = PositionOf(source->GetInfo(), source->GetValue());
    // With min 0.2 and max 0.6, position 0.3 gives (0.3 - 0.2) / 0.4 = 0.25; a min above max
    // reverses the direction. Equal bounds would divide by zero, so min itself is used.
    position = m_max != m_min ? (position - m_min) / (m_max - m_min) : m_min;
    m_target->SetValue(ValueAtPosition(m_target->GetInfo(), std::clamp(position, 0.0, 1.0)));
}

void CMappedParameter::HandleEndCapture()
{
    if (m_target != nullptr)
        m_target->EndCapture();
    m_capturing = false;
}

CParamLearner::CParamLearner(System::IThreadInvoker* invoker, TParam* parameter, TMapRequest mapRequest, int index,
                             bool learnable)
    : CParameterListener(invoker, parameter), m_mapRequest(std::move(mapRequest)), m_index(index),
      m_learnable(learnable)
{
}

void CParamLearner::Learn()
{
    if (!m_learnable || !m_mapRequest)
        return;
    // A true answer ends learning, so later events of the same gesture return at the test above;
    // after false the next event asks again.
    m_learnable = !m_mapRequest(m_index);
}

} // namespace Tessik::Audio::PluginHost
