// MIDI events as small value objects (up to four message bytes and a sample time) and the receiver
// interface that producers hand them to.
#pragma once

#include "core/Containers.h"

namespace Tessik::Audio::MIDI {

class IConstMIDIEvent
{
public:
    virtual int GetSize() const = 0;
    // The four message bytes, status first.
    virtual const unsigned char* GetData() const = 0;
    // Samples from the start of the current block; may be fractional.
    virtual double GetTime() const = 0;
    virtual ~IConstMIDIEvent() = default;
};

class IMIDIEvent : public virtual IConstMIDIEvent
{
public:
    virtual void SetSize(int size) = 0;
    virtual unsigned char* GetMutableData() = 0;
    virtual void SetTime(double time) = 0;
    ~IMIDIEvent() override = default;
};

// Copies move the three fields only (16 bytes), so buffers and the sort move events cheaply.
class CMIDIEvent : public virtual IMIDIEvent
{
public:
    CMIDIEvent() = default;
    CMIDIEvent(const CMIDIEvent& other) { CopyFields(other); }
    // All four bytes, whatever the size says.
    explicit CMIDIEvent(const IConstMIDIEvent& other)
    {
        const unsigned char* data = other.GetData();
        for (int i = 0; i < 4; ++i)
            m_data[i] = data[i];
        m_size = other.GetSize();
        m_time = other.GetTime();
    }
    CMIDIEvent& operator=(const CMIDIEvent& other)
    {
        CopyFields(other);
        return *this;
    }

    int GetSize() const override { return m_size; }
    const unsigned char* GetData() const override { return m_data; }
    double GetTime() const override { return m_time; }
    void SetSize(int size) override { m_size = size; }
    unsigned char* GetMutableData() override { return m_data; }
    void SetTime(double time) override { m_time = time; }

private:
    void CopyFields(const CMIDIEvent& other)
    {
        for (int i = 0; i < 4; ++i)
            m_data[i] = other.m_data[i];
        m_size = other.m_size;
        m_time = other.m_time;
    }

    unsigned char m_data[4] = {0, 0, 0, 0};
    int m_size = 3;
    double m_time = 0.0;
};

using IConstMIDIEvents = Containers::IConstVector<IConstMIDIEvent>;

class IMIDITarget
{
public:
    // false when the event was not taken.
    virtual bool SendEvent(const IConstMIDIEvent& event) = 0;
    // Takes the events in order; false when not all of them were taken.
    virtual bool SendEvents(const IConstMIDIEvents& events) = 0;
    virtual ~IMIDITarget() = default;
};

} // namespace Tessik::Audio::MIDI
