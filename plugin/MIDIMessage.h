// Reading and writing the fields of a raw MIDI message (kind, channel, data bytes) in place, so the MIDI
// mapping never decodes status bytes itself.
#pragma once

#include "dsp/MIDIEvent.h"

namespace Tessik::Audio::MIDI {

enum EMIDIMessageKind
{
    kNoteOff = 0,
    kNoteOn = 1,
    kControlChange = 2,
    kProgramChange = 3,
    kPitchBend = 4,
    kPolyPressure = 5,
    kChannelPressure = 6,
    kOtherMessage = 7,
};

// System messages, running-status data and empty messages are all kOtherMessage.
int GetMessageKind(const IConstMIDIEvent& message);
// 1 to 16; 0 when the message has no bytes.
int GetMessageChannel(const IConstMIDIEvent& message);
// -1 when the message is too short to carry the byte.
int GetMessageData1(const IConstMIDIEvent& message);
int GetMessageData2(const IConstMIDIEvent& message);
// The two data bytes as one value centred on 0 (-8192 to 8191), as pitch bend sends it; 0 when too short.
int GetMessage14BitValue(const IConstMIDIEvent& message);

// The setters change only bytes the message already has; the other nibble of the status byte is kept.
void SetMessageChannel(IMIDIEvent& message, int channel);
void SetMessageData1(IMIDIEvent& message, int value);
void SetMessageData2(IMIDIEvent& message, int value);
// Kinds outside kNoteOff..kChannelPressure leave the message unchanged.
void SetMessageKind(IMIDIEvent& message, int kind);

// A three-byte control change at time 0.
void MakeControlChange(IMIDIEvent& message, int channel, int controller, int value);

} // namespace Tessik::Audio::MIDI
