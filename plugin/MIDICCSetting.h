// The MIDI mapping of one plug-in parameter (message kind, channel, controller or note number, response curve
// and the parameter range it spans, with MIDI and host automation switches) and the message record it shares
// with the action triggers. Saved in the global settings and the plug-in state.
#pragma once

#include "core/MTEventProvider.h"
#include "serialization/DataStream.h"

#include <atomic>
#include <cstdint>

namespace Tessik::Audio::Plugin {

// A MIDI message that a setting answers to: kind, channel and controller or note number, with a switch.
class IMIDIActionTriggerSetting
{
public:
    virtual void SetMIDIEnabled(bool enabled) = 0;
    virtual bool IsMIDIEnabled() const = 0;
    virtual int GetType() const = 0;
    virtual void SetType(int type) = 0;
    // 0 = any channel, 1 to 16.
    virtual int GetChannel() const = 0;
    virtual void SetChannel(int channel) = 0;
    virtual int GetNumber() const = 0;
    virtual void SetNumber(int number) = 0;
    virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual ~IMIDIActionTriggerSetting() = default;
};

// The message of a trigger, plus the response curve and the parameter range it spans, with the host
// automation switch.
class IMIDICCSetting : public virtual IMIDIActionTriggerSetting
{
public:
    virtual void SetAutomationEnabled(bool enabled) = 0;
    virtual bool IsAutomationEnabled() const = 0;
    virtual int GetCurve() const = 0;
    virtual void SetCurve(int curve) = 0;
    virtual double GetMin() const = 0;
    virtual void SetMin(double value) = 0;
    virtual double GetMax() const = 0;
    virtual void SetMax(double value) = 0;
};

// The record both kinds of setting share, validated in one place. Written by the editor and by state
// reads while the audio and MIDI threads read it: every field is an atomic of its own, so a reader sees
// each value whole, old or new, and never waits.
class CMIDIMessageSetting : public virtual IMIDIActionTriggerSetting
{
public:
    static constexpr int kMaxChannel = 16;

    CMIDIMessageSetting() = default;
    CMIDIMessageSetting(const CMIDIMessageSetting&) = delete;
    CMIDIMessageSetting& operator=(const CMIDIMessageSetting&) = delete;

    void SetMIDIEnabled(bool enabled) override { Set(m_midiEnabled, enabled); }
    bool IsMIDIEnabled() const final { return m_midiEnabled.load(std::memory_order_relaxed); }
    int GetType() const override { return m_type.load(std::memory_order_relaxed); }
    void SetType(int type) override { Set(m_type, type); }
    int GetChannel() const override { return m_channel.load(std::memory_order_relaxed); }
    // A channel outside 0 to 16 is refused: the MIDI path indexes 16-entry tables with it.
    void SetChannel(int channel) override
    {
        if (IsValidChannel(channel))
            Set(m_channel, channel);
    }
    int GetNumber() const override { return m_number.load(std::memory_order_relaxed); }
    void SetNumber(int number) override { Set(m_number, number); }
    Core::IEventProvider& GetChangedEvent() override { return m_changed; }
    Core::IEventProvider& GetSecondaryEvent() { return m_secondary; }

    static bool IsValidChannel(int channel) { return channel >= 0 && channel <= kMaxChannel; }
    // Moves on with every change of a value of any record, after the value is stored: a reader that keeps
    // what it needs of many records reads them again only once this has moved, and then sees the new values.
    static std::uint32_t GetChangeGeneration() { return s_changeGeneration.load(std::memory_order_acquire); }

protected:
    // Stores a value; true when it differs from the one before.
    template <class T>
    static bool Store(std::atomic<T>& field, T value)
    {
        if (field.exchange(value, std::memory_order_relaxed) == value)
            return false;
        s_changeGeneration.fetch_add(1, std::memory_order_release);
        return true;
    }
    template <class T>
    void Set(std::atomic<T>& field, T value)
    {
        if (Store(field, value))
            m_changed.Notify();
    }
    // Copies the message; true when anything changed.
    bool AssignMessage(const IMIDIActionTriggerSetting& other);
    // Writes channel, number and switch.
    bool SerializeMessage(Serialization::IWriteDataStream& stream) const;
    // Reads channel, number and switch (under the key given); a stored channel outside 0 to 16 is not
    // applied and fails the read. changed tells whether anything read differed.
    bool DeSerializeMessage(Serialization::IReadDataStream& stream, const char* enabledKey, bool& changed);
    void NotifyChanged() { m_changed.Notify(); }

private:
    static std::atomic<std::uint32_t> s_changeGeneration;
    System::CMTEventProvider m_secondary;
    System::CMTEventProvider m_changed;

protected:
    // Last, so that a record's switches share a cache line with the fields a derived record adds first:
    // an output's publication reads them in every block.
    std::atomic<int> m_type{0};
    std::atomic<int> m_channel{0};
    std::atomic<int> m_number{0};
    std::atomic<bool> m_midiEnabled{false};
};

class CMIDICCSetting : public CMIDIMessageSetting,
                       public virtual IMIDICCSetting,
                       public virtual Serialization::ISerializable
{
public:
    static constexpr int kLinearCurve = 6;

    explicit CMIDICCSetting(bool automationDefault = false);
    CMIDICCSetting(const CMIDICCSetting& other);
    // Any other record: its values through the interface, with automation off by default.
    explicit CMIDICCSetting(const IMIDICCSetting& other);
    // Copies every value and notifies nothing; listeners stay with this record.
    CMIDICCSetting& operator=(const CMIDICCSetting& other);

    void SetAutomationEnabled(bool enabled) override { Set(m_automationEnabled, enabled); }
    bool IsAutomationEnabled() const final { return m_automationEnabled.load(std::memory_order_relaxed); }
    int GetCurve() const override { return m_curve.load(std::memory_order_relaxed); }
    void SetCurve(int curve) override { Set(m_curve, curve); }
    double GetMin() const override { return m_min.load(std::memory_order_relaxed); }
    void SetMin(double value) override { Set(m_min, value); }
    double GetMax() const override { return m_max.load(std::memory_order_relaxed); }
    void SetMax(double value) override { Set(m_max, value); }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // A stored channel outside 0 to 16 is not applied and fails the read.
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    void AssignValues(const IMIDICCSetting& other);

    std::atomic<bool> m_automationEnabled;
    bool m_automationDefault;
    std::atomic<double> m_min{0.0};
    std::atomic<double> m_max{0.0};
    std::atomic<int> m_curve{kLinearCurve};
};

// The record of an input parameter: host automation on by default.
class CInputMIDICCSetting : public CMIDICCSetting
{
public:
    CInputMIDICCSetting() : CMIDICCSetting(true) {}
};

} // namespace Tessik::Audio::Plugin
