// The MIDI mapping of one plug-in parameter: message kind, channel, controller or note number, response curve
// and the parameter range it spans, with MIDI and host automation switches. Saved in the global settings and
// the plug-in state.
#pragma once

#include "core/MTEventProvider.h"
#include "serialization/DataStream.h"

namespace Tessik::Audio::Plugin {

class IMIDICCSetting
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
    virtual void SetAutomationEnabled(bool enabled) = 0;
    virtual bool IsAutomationEnabled() const = 0;
    virtual int GetCurve() const = 0;
    virtual void SetCurve(int curve) = 0;
    virtual double GetMin() const = 0;
    virtual void SetMin(double value) = 0;
    virtual double GetMax() const = 0;
    virtual void SetMax(double value) = 0;
    virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual ~IMIDICCSetting() = default;
};

class CMIDICCSetting : public virtual IMIDICCSetting, public virtual Serialization::ISerializable
{
public:
    static constexpr int kLinearCurve = 6;
    static constexpr int kMaxChannel = 16;

    explicit CMIDICCSetting(bool automationDefault = false);
    CMIDICCSetting(const CMIDICCSetting& other);
    // Copies every value and notifies nothing; listeners stay with this record.
    CMIDICCSetting& operator=(const CMIDICCSetting& other);

    void SetMIDIEnabled(bool enabled) override;
    bool IsMIDIEnabled() const override { return m_midiEnabled; }
    int GetType() const override { return m_type; }
    void SetType(int type) override;
    int GetChannel() const override { return m_channel; }
    // A channel outside 0 to 16 is refused: the MIDI path indexes 16-entry tables with it.
    void SetChannel(int channel) override;
    int GetNumber() const override { return m_number; }
    void SetNumber(int number) override;
    void SetAutomationEnabled(bool enabled) override;
    bool IsAutomationEnabled() const override { return m_automationEnabled; }
    int GetCurve() const override { return m_curve; }
    void SetCurve(int curve) override;
    double GetMin() const override { return m_min; }
    void SetMin(double value) override;
    double GetMax() const override { return m_max; }
    void SetMax(double value) override;
    Core::IEventProvider& GetChangedEvent() override { return m_changed; }
    Core::IEventProvider& GetSecondaryEvent() { return m_secondary; }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // A stored channel outside 0 to 16 is not applied and fails the read.
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    static bool IsValidChannel(int channel) { return channel >= 0 && channel <= kMaxChannel; }

private:
    template <class T>
    void Set(T& field, T value);

    int m_channel = 0;
    int m_number = 0;
    bool m_midiEnabled = false;
    bool m_automationEnabled;
    bool m_automationDefault;
    double m_min = 0.0;
    double m_max = 0.0;
    int m_curve = kLinearCurve;
    int m_type = 0;
    System::CMTEventProvider m_secondary;
    System::CMTEventProvider m_changed;
};

// The record of an input parameter: host automation on by default.
class CInputMIDICCSetting : public CMIDICCSetting
{
public:
    CInputMIDICCSetting() : CMIDICCSetting(true) {}
};

} // namespace Tessik::Audio::Plugin
