// Whether the MIDI controller follows the process-wide default CC settings (the inputs' with their MIDI
// output for input parameters, and the outputs'), and the program-change channel. A controller that follows
// takes every change of the defaults.
#pragma once

#include "core/Command.h"
#include "core/MTEventProvider.h"
#include "datamodel/Value.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "plugin/MIDIController.h"

namespace Tessik::Audio::Plugin {

class CMIDIDefaults
{
public:
    using CFlag = Core::TValue<bool, System::CMTEventProvider>;
    using CChannel = Core::TValue<int, System::CMTEventProvider>;

    // Follows settings' changes when there are settings.
    CMIDIDefaults(CMIDIController& controller, IStaticSettings* settings);
    CMIDIDefaults(const CMIDIDefaults&) = delete;
    CMIDIDefaults& operator=(const CMIDIDefaults&) = delete;
    ~CMIDIDefaults();

    CFlag& GetInputDefault() { return m_inputDefault; }
    const CFlag& GetInputDefault() const { return m_inputDefault; }
    CFlag& GetOutputDefault() { return m_outputDefault; }
    const CFlag& GetOutputDefault() const { return m_outputDefault; }
    // -1 takes program changes on no channel.
    CChannel& GetProgramChangeChannel() { return m_programChangeChannel; }
    const CChannel& GetProgramChangeChannel() const { return m_programChangeChannel; }

private:
    void OnInputCCSettingsChanged();
    void OnOutputCCSettingsChanged();
    void OnMidiOutForInputParamsChanged();

    CMIDIController& m_controller;
    IStaticSettings* m_settings;
    CFlag m_inputDefault;
    CFlag m_outputDefault;
    CChannel m_programChangeChannel;
    Core::TCommand<CMIDIDefaults> m_inputCCListener{this, &CMIDIDefaults::OnInputCCSettingsChanged};
    Core::TCommand<CMIDIDefaults> m_outputCCListener{this, &CMIDIDefaults::OnOutputCCSettingsChanged};
    Core::TCommand<CMIDIDefaults> m_midiOutListener{this, &CMIDIDefaults::OnMidiOutForInputParamsChanged};
};

} // namespace Tessik::Audio::Plugin
