/*
 * Decodes and edits raw MIDI messages byte by byte: the status byte holds the kind in its high
 * nibble and the channel in its low one, and data bytes carry 7 bits. Reads and writes go through
 * small helpers that check the size first, so a short message yields a fallback value or stays
 * unchanged. Nothing is kept between calls.
 */
#include "plugin/MIDIMessage.h"

namespace Tessik::Audio::MIDI {

namespace {

const unsigned char* Bytes(const IConstMIDIEvent& message)
{
    return message.GetSize() > 0 ? message.GetData() : nullptr;
}

unsigned char* MutableBytes(IMIDIEvent& message)
{
    return message.GetSize() > 0 ? message.GetMutableData() : nullptr;
}

int DataByte(const IConstMIDIEvent& message, int index)
{
    const unsigned char* bytes = Bytes(message);
    // The mask keeps real values within 0 to 127, so -1 can only mean a missing byte.
    return bytes != nullptr && message.GetSize() > index ? bytes[index] & 0x7F : -1;
}

void SetDataByte(IMIDIEvent& message, int index, int value)
{
    unsigned char* bytes = MutableBytes(message);
    if (bytes != nullptr && message.GetSize() > index)
        bytes[index] = static_cast<unsigned char>(value & 0x7F);
}

} // namespace

int GetMessageKind(const IConstMIDIEvent& message)
{
    const unsigned char* bytes = Bytes(message);
    if (bytes == nullptr || bytes[0] < 0x80 || bytes[0] >= 0xF0)
        return kOtherMessage;
    // Only 0x80 to 0xEF get here, which leaves 0xE0 for the default case.
    switch (bytes[0] & 0xF0) {
    case 0x80:
        return kNoteOff;
    case 0x90:
        return kNoteOn;
    case 0xA0:
        return kPolyPressure;
    case 0xB0:
        return kControlChange;
    case 0xC0:
        return kProgramChange;
    case 0xD0:
        return kChannelPressure;
    default:
        return kPitchBend;
    }
}

int GetMessageChannel(const IConstMIDIEvent& message)
{
    const unsigned char* bytes = Bytes(message);
    // The kind isn't checked: 0xF8 gives 9, so rule out kOtherMessage first.
    return bytes != nullptr ? (bytes[0] & 0x0F) + 1 : 0;
}

int GetMessageData1(const IConstMIDIEvent& message)
{
    return DataByte(message, 1);
}
int GetMessageData2(const IConstMIDIEvent& message)
{
    return DataByte(message, 2);
}

int GetMessage14BitValue(const IConstMIDIEvent& message)
{
    if (DataByte(message, 2) < 0)
        return 0;
    // The first data byte is the low part: 0 and 64 give 0, 127 and 127 give 127 + 63 * 128 =
    // 8191.
    return DataByte(message, 1) + (DataByte(message, 2) - 64) * 128;
}

void SetMessageChannel(IMIDIEvent& message, int channel)
{
    unsigned char* bytes = MutableBytes(message);
    if (bytes != nullptr && channel > 0)
        bytes[0] = static_cast<unsigned char>((bytes[0] & 0xF0) | ((channel - 1) & 0x0F));
}

void SetMessageData1(IMIDIEvent& message, int value)
{
    SetDataByte(message, 1, value);
}
void SetMessageData2(IMIDIEvent& message, int value)
{
    SetDataByte(message, 2, value);
}

void SetMessageKind(IMIDIEvent& message, int kind)
{
    // Indexed by EMIDIMessageKind, so the order must follow the enum: kind 2 turns 0x93 into 0xB3.
    static const unsigned char kStatus[] = {0x80, 0x90, 0xB0, 0xC0, 0xE0, 0xA0, 0xD0};
    unsigned char* bytes = MutableBytes(message);
    if (bytes != nullptr && kind >= 0 && kind < 7)
        bytes[0] = static_cast<unsigned char>(kStatus[kind] | (bytes[0] & 0x0F));
}

void MakeControlChange(IMIDIEvent& message, int channel, int controller, int value)
{
    // The size comes first because the setters below skip bytes beyond it.
    message.SetSize(3);
    message.SetTime(0.0);
    unsigned char* bytes = message.GetMutableData();
    bytes[0] = 0xB0;
    bytes[3] = 0;
    // A channel of 0 or less leaves the 0xB0 status as it is, which is channel 1.
    SetMessageChannel(message, channel);
    SetMessageData1(message, controller);
    SetMessageData2(message, value);
}

} // namespace Tessik::Audio::MIDI
