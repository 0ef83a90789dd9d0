// MIDI learn: while armed, every change of the last received control message copies its channel and
// controller number into one MIDI setting and makes the setting answer control changes. Nothing ends the
// learning but disarming or destroying the learner, so the last controller moved wins.
#pragma once

#include "core/Command.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "plugin/MIDIController.h"

namespace Tessik::Audio::Plugin {

// The learner over the part of a setting that both kinds of setting share. Runs on the thread that notifies
// the message (the user-interface thread with the editor's message mirror); the armed state and its event
// belong to that thread too.
class CMIDIMessageLearner : public Core::CEnable
{
public:
    CMIDIMessageLearner(const CMIDIMessageLearner&) = delete;
    CMIDIMessageLearner& operator=(const CMIDIMessageLearner&) = delete;
    // Leaves the setting as it is.
    ~CMIDIMessageLearner() override;

protected:
    // The message and the setting must outlive the learner.
    CMIDIMessageLearner(const IConstMIDICCMessage& message, IMIDIActionTriggerSetting& setting, bool armed);

private:
    void OnMessageChanged();

    const IConstMIDICCMessage& m_message;
    IMIDIActionTriggerSetting& m_setting;
    Core::TCommand<CMIDIMessageLearner> m_messageCommand{this, &CMIDIMessageLearner::OnMessageChanged};
};

// Learns into a parameter's MIDI control setting.
class CMIDILearner : public CMIDIMessageLearner
{
public:
    CMIDILearner(const IConstMIDICCMessage& message, IMIDICCSetting& setting, bool armed)
        : CMIDIMessageLearner(message, setting, armed)
    {
    }
};

// Learns into an action's MIDI trigger.
class CMIDITriggerLearner : public CMIDIMessageLearner
{
public:
    CMIDITriggerLearner(const IConstMIDICCMessage& message, IMIDIActionTriggerSetting& setting, bool armed)
        : CMIDIMessageLearner(message, setting, armed)
    {
    }
};

} // namespace Tessik::Audio::Plugin
