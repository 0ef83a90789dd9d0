/*
 * Stays subscribed to the message from constructor to destructor and checks the armed state on
 * each notification, so arming and disarming leave the listener list alone.
 */
#include "plugin-ui/MIDILearner.h"

namespace Tessik::Audio::Plugin {

namespace {
constexpr int kControlChange = 0;
}

CMIDIMessageLearner::CMIDIMessageLearner(const IConstMIDICCMessage& message, IMIDIActionTriggerSetting& setting,
                                         bool armed)
    : Core::CEnable(armed), m_message(message), m_setting(setting)
{
    m_message.GetValueChangedEvent().AddListener(m_messageCommand);
}

CMIDIMessageLearner::~CMIDIMessageLearner()
{
    // The message outlives the learner and must not go on notifying a destroyed command.
    m_message.GetValueChangedEvent().RemoveListener(&m_messageCommand);
}

void CMIDIMessageLearner::OnMessageChanged()
{
    if (!IsEnabled())
        return;
    m_setting.SetType(kControlChange);
    m_setting.SetNumber(m_message.GetController());
    m_setting.SetChannel(m_message.GetChannel());
}

} // namespace Tessik::Audio::Plugin
