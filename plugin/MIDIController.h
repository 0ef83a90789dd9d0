// The plug-in's MIDI assignments: one controller record per host input and per output parameter, the two
// preset-step triggers, and the last control change received, which the editor's MIDI learn watches.
#pragma once

#include "core/Collections.h"
#include "core/EventProvider.h"
#include "core/MTEventProvider.h"
#include "plugin/MIDICCSetting.h"
#include "serialization/DataStream.h"

#include <atomic>

namespace Tessik::Audio::Plugin {

using IMIDICCSettings = Containers::IVector<IMIDICCSetting>;
using IConstMIDICCSettings = Containers::IConstVector<IMIDICCSetting>;

// A MIDI message that triggers an action, such as stepping to the next preset: the message record of the
// MIDI CC setting, with its own names for the message kinds.
class CMIDIActionTriggerSetting : public CMIDIMessageSetting, public virtual Serialization::ISerializable
{
public:
    CMIDIActionTriggerSetting() = default;
    explicit CMIDIActionTriggerSetting(const IMIDIActionTriggerSetting& other);
    // Fresh event providers: only the values are copied.
    CMIDIActionTriggerSetting(const CMIDIActionTriggerSetting& other);
    // Copies every value and notifies nothing; listeners stay with this record.
    CMIDIActionTriggerSetting& operator=(const IMIDIActionTriggerSetting& other);
    CMIDIActionTriggerSetting& operator=(const CMIDIActionTriggerSetting& other);

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;
};

struct CMIDICCMessageRecord
{
    int channel = 0;
    int controller = 0;
    int value = 0;
};

class IConstMIDICCMessage
{
public:
    virtual int GetChannel() const = 0;
    virtual int GetController() const = 0;
    virtual int GetValue() const = 0;
    // After a set that changed at least one field.
    virtual Core::IEventProvider& GetValueChangedEvent() const = 0;
    // After every set, changed or not: learning needs the repeat of the same message.
    virtual Core::IEventProvider& GetReceivedEvent() const = 0;
    virtual ~IConstMIDICCMessage() = default;
};

class IMIDICCMessage : public virtual IConstMIDICCMessage
{
public:
    virtual void SetChannel(int channel) = 0;
    virtual void SetController(int controller) = 0;
    virtual void SetValue(int value) = 0;
    virtual void CopyFrom(const IConstMIDICCMessage& message, bool force) = 0;
};

// Written on the thread that receives MIDI and read on the editor's: the fields are atomics, and the events
// are locked providers.
class CMIDICCMessage : public virtual IMIDICCMessage
{
public:
    CMIDICCMessage() = default;
    CMIDICCMessage(const CMIDICCMessage&) = delete;
    CMIDICCMessage& operator=(const CMIDICCMessage&) = delete;

    // Stores all three fields when force is set or any differs.
    virtual void SetMessage(const CMIDICCMessageRecord& record, bool force);

    int GetChannel() const override { return m_channel.load(std::memory_order_relaxed); }
    int GetController() const override { return m_controller.load(std::memory_order_relaxed); }
    int GetValue() const override { return m_value.load(std::memory_order_relaxed); }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChanged; }
    Core::IEventProvider& GetReceivedEvent() const override { return m_received; }

    void SetChannel(int channel) override;
    void SetController(int controller) override;
    void SetValue(int value) override;
    void CopyFrom(const IConstMIDICCMessage& message, bool force) override;

private:
    void SetField(std::atomic<int>& field, int value);

    std::atomic<int> m_channel{0};
    std::atomic<int> m_controller{0};
    std::atomic<int> m_value{0};
    mutable System::CMTEventProvider m_valueChanged;
    mutable System::CMTEventProvider m_received;
};

class IMIDIController
{
public:
    virtual bool IsMidiOutForInputParamsEnabled() const = 0;
    virtual void SetMidiOutForInputParamsEnabled(bool enabled) = 0;
    // One record per host input parameter, "Bypass" first.
    virtual const IConstMIDICCSettings& GetInputCCSettings() const = 0;
    virtual IMIDICCSettings& GetInputCCSettings() = 0;
    // One record per output parameter.
    virtual const IConstMIDICCSettings& GetOutputCCSettings() const = 0;
    virtual IMIDICCSettings& GetOutputCCSettings() = 0;
    virtual const IMIDIActionTriggerSetting& GetNextPresetTrigger() const = 0;
    virtual IMIDIActionTriggerSetting& GetNextPresetTrigger() = 0;
    virtual const IMIDIActionTriggerSetting& GetPreviousPresetTrigger() const = 0;
    virtual IMIDIActionTriggerSetting& GetPreviousPresetTrigger() = 0;
    virtual CMIDICCMessage& GetLastMessage() = 0;
    virtual ~IMIDIController() = default;
};

// The records are written by the editor and read by the MIDI and audio threads without a lock; only the
// MIDI-out switch is atomic, as the audio thread tests it for every parameter.
class CMIDIController : public virtual IMIDIController
{
public:
    CMIDIController(int inputCount, int outputCount);
    CMIDIController(const CMIDIController&) = delete;
    CMIDIController& operator=(const CMIDIController&) = delete;

    // For whoever watches the assignments; the controller itself never notifies it.
    virtual Core::IEventProvider& GetChangedEvent() { return m_changed; }

    bool IsMidiOutForInputParamsEnabled() const override { return m_midiOutForInputs.load(); }
    void SetMidiOutForInputParamsEnabled(bool enabled) override { m_midiOutForInputs.store(enabled); }
    const IConstMIDICCSettings& GetInputCCSettings() const override { return m_inputSettings; }
    IMIDICCSettings& GetInputCCSettings() override { return m_inputSettings; }
    const IConstMIDICCSettings& GetOutputCCSettings() const override { return m_outputSettings; }
    IMIDICCSettings& GetOutputCCSettings() override { return m_outputSettings; }
    // The same records as their own class, which the audio thread reads for every output without a
    // virtual call.
    const CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting>& GetOutputCCRecords() const
    {
        return m_outputSettings;
    }
    const IMIDIActionTriggerSetting& GetNextPresetTrigger() const override { return m_nextPreset; }
    IMIDIActionTriggerSetting& GetNextPresetTrigger() override { return m_nextPreset; }
    const IMIDIActionTriggerSetting& GetPreviousPresetTrigger() const override { return m_previousPreset; }
    IMIDIActionTriggerSetting& GetPreviousPresetTrigger() override { return m_previousPreset; }
    CMIDICCMessage& GetLastMessage() override { return m_lastMessage; }

private:
    CoreUtilities::TDynamicCollection<CInputMIDICCSetting, IMIDICCSetting> m_inputSettings;
    CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting> m_outputSettings;
    CMIDIActionTriggerSetting m_nextPreset;
    CMIDIActionTriggerSetting m_previousPreset;
    CMIDICCMessage m_lastMessage;
    Core::CEventProvider m_changed;
    std::atomic<bool> m_midiOutForInputs{false};
};

} // namespace Tessik::Audio::Plugin
