/*
 * Brings changes of the process-wide default MIDI settings into one controller while the matching
 * flag says that it follows them. The constructor subscribes a command to each of the settings'
 * events and the destructor removes it; without settings, nothing is subscribed.
 */
#include "plugin/MIDIDefaults.h"

namespace Tessik::Audio::Plugin {

CMIDIDefaults::CMIDIDefaults(CMIDIController& controller, IStaticSettings* settings)
    : m_controller(controller), m_settings(settings)
{
    // Set before subscribing, because the handlers test the flags.
    m_inputDefault.SetValue(true);
    m_outputDefault.SetValue(true);
    m_programChangeChannel.SetValue(-1);
    if (m_settings == nullptr)
        return;
    IAudioPluginDefaultSettings& defaults = m_settings->GetDefaultSettings();
    defaults.GetInputCCSettingsChangedEvent().AddListener(&m_inputCCListener);
    defaults.GetOutputCCSettingsChangedEvent().AddListener(&m_outputCCListener);
    defaults.GetMidiOutForInputParamsChangedEvent().AddListener(&m_midiOutListener);
}

CMIDIDefaults::~CMIDIDefaults()
{
    if (m_settings == nullptr)
        return;
    IAudioPluginDefaultSettings& defaults = m_settings->GetDefaultSettings();
    // The listeners are members of this object, so they have to be removed before it goes.
    defaults.GetInputCCSettingsChangedEvent().RemoveListener(&m_inputCCListener);
    defaults.GetOutputCCSettingsChangedEvent().RemoveListener(&m_outputCCListener);
    defaults.GetMidiOutForInputParamsChangedEvent().RemoveListener(&m_midiOutListener);
}

void CMIDIDefaults::OnInputCCSettingsChanged()
{
    // m_settings needs no null test in the handlers, which are subscribed only when it is set.
    if (m_inputDefault.GetValue())
        m_settings->GetDefaultSettings().GetInputCCSettings(m_controller.GetInputCCSettings());
}

void CMIDIDefaults::OnOutputCCSettingsChanged()
{
    if (m_outputDefault.GetValue())
        m_settings->GetDefaultSettings().GetOutputCCSettings(m_controller.GetOutputCCSettings());
}

void CMIDIDefaults::OnMidiOutForInputParamsChanged()
{
    // The MIDI-out switch goes by the input flag; the output flag has no say.
    if (m_inputDefault.GetValue())
        m_controller.SetMidiOutForInputParamsEnabled(m_settings->GetDefaultSettings().IsMidiOutForInputParamsEnabled());
}

} // namespace Tessik::Audio::Plugin
