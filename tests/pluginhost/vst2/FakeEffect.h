// A VST 2 plug-in inside the test: an AEffect whose dispatcher records what the host sends and answers from
// fields the test sets, with parameters, programs, an optional chunk and an editor rectangle.
#pragma once

#include "platform/vst2/AEffectX.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Tessik::Tests {

// The callbacks are static functions that find their way back to this object through the effect's
// object pointer. Tests set the fields to choose the answers and read the recorded ones
// afterwards.
struct CFakeEffect
{
    // One dispatcher call. The pointer argument is left out, since what it points to may be gone
    // by the time a test looks.
    struct Call
    {
        VST2::VstInt32 opcode;
        VST2::VstInt32 index;
        VST2::VstIntPtr value;
        float opt;
    };

    // Value-initialised, so the fields that the constructor does not set are zero or null.
    VST2::AEffect effect{};
    std::vector<Call> calls;
    std::vector<float> params;
    // Every index the host sent, including those outside the parameter range.
    std::vector<int> setParameterIndexes;
    std::vector<std::string> programNames;
    int program = 0;
    std::string name = "Fake Effect";
    std::string paramName = "Gain";
    std::string label = "dB";
    std::string display;
    std::vector<unsigned char> chunk;
    std::vector<unsigned char> setChunk;
    // Stays -1 until the host sends a chunk, which tells "never sent" from index 0.
    int setChunkIndex = -1;
    VST2::VstIntPtr category = VST2::kPlugCategEffect;
    VST2::VstIntPtr tail = 0;
    VST2::VstIntPtr speakerAnswer = 1;
    bool canBypass = false;
    // Neither is a value the test would send, so -99 means that no arrangement has arrived.
    int arrangementIn = -99;
    int arrangementOut = -99;
    // What effEditGetRect points to: empty until effEditOpen copies openRect into it, like a
    // plug-in that knows its size only once its editor is open.
    VST2::ERect rect{0, 0, 0, 0};
    VST2::ERect openRect{0, 0, 300, 400};
    std::vector<int> processLengths;
    // One entry for each effProcessEvents call, holding the frame offsets of its events in order.
    std::vector<std::vector<int>> eventDeltas;
    // Called inside effOpen with the host callback; lets a test see what the host answers then.
    std::function<void(CFakeEffect&)> onOpen;
    // The struct itself never sets this or the rate below; they are there for the test and its
    // onOpen function.
    VST2::audioMasterCallback host = nullptr;
    VST2::VstIntPtr sampleRateDuringOpen = -1;

    explicit CFakeEffect(int parameters = 3, int programs = 2, int inputs = 2, int outputs = 2)
        : params(static_cast<std::size_t>(parameters), 0.0f)
    {
        for (int i = 0; i < programs; ++i)
            programNames.push_back("Program " + std::to_string(i));
        effect.magic = VST2::kEffectMagic;
        effect.dispatcher = &Dispatch;
        effect.setParameter = &SetParameter;
        effect.getParameter = &GetParameter;
        effect.processReplacing = &Process;
        effect.numParams = parameters;
        effect.numPrograms = programs;
        effect.numInputs = inputs;
        effect.numOutputs = outputs;
        effect.uniqueID = 0x46616B65;
        effect.version = 7;
        // Ties the effect to this address. A copied or moved object would still send its callbacks
        // to the old one, so a fake has to stay where it was built.
        effect.object = this;
    }

    static CFakeEffect& Of(VST2::AEffect* e) { return *static_cast<CFakeEffect*>(e->object); }

    int Count(VST2::VstInt32 opcode) const
    {
        int n = 0;
        for (const Call& call : calls)
            n += call.opcode == opcode ? 1 : 0;
        return n;
    }
    std::vector<VST2::VstInt32> Opcodes() const
    {
        std::vector<VST2::VstInt32> out;
        for (const Call& call : calls)
            out.push_back(call.opcode);
        return out;
    }

    // Records the index before checking it, so a test can see a bad one; only an index within
    // range changes a value.
    static void SetParameter(VST2::AEffect* e, VST2::VstInt32 index, float value)
    {
        CFakeEffect& self = Of(e);
        self.setParameterIndexes.push_back(index);
        if (index >= 0 && index < static_cast<int>(self.params.size()))
            self.params[static_cast<std::size_t>(index)] = value;
    }
    static float GetParameter(VST2::AEffect* e, VST2::VstInt32 index)
    {
        CFakeEffect& self = Of(e);
        return index >= 0 && index < static_cast<int>(self.params.size()) ? self.params[static_cast<std::size_t>(index)]
                                                                          : 0.0f;
    }
    // Output = input + 1 on every channel.
    static void Process(VST2::AEffect* e, float** inputs, float** outputs, VST2::VstInt32 n)
    {
        CFakeEffect& self = Of(e);
        // Keeps the length of each call, which shows how the host cut up a longer block.
        self.processLengths.push_back(n);
        // An output without a matching input counts as silence. With one input at 0.25 and two
        // outputs, the first gives 1.25 and the second 1.0.
        for (int c = 0; c < e->numOutputs; ++c)
            for (int i = 0; i < n; ++i)
                outputs[c][i] = (c < e->numInputs ? inputs[c][i] : 0.0f) + 1.0f;
    }

    static VST2::VstIntPtr Dispatch(VST2::AEffect* e, VST2::VstInt32 opcode, VST2::VstInt32 index,
                                    VST2::VstIntPtr value, void* ptr, float opt)
    {
        CFakeEffect& self = Of(e);
        // Recorded before the switch, so opcodes without a case show up as well, and onOpen
        // already finds effOpen in the list.
        self.calls.push_back(Call{opcode, index, value, opt});
        // Copies without a length, so the host's buffer must have room for the whole text and its
        // terminator.
        auto write = [ptr](const std::string& text) { std::strcpy(static_cast<char*>(ptr), text.c_str()); };
        switch (opcode) {
        case VST2::effOpen:
            if (self.onOpen)
                self.onOpen(self);
            return 0;
        case VST2::effGetEffectName:
            write(self.name);
            return 1;
        case VST2::effGetVendorString:
            write("Maker");
            return 1;
        case VST2::effGetProductString:
            write("Product");
            return 1;
        case VST2::effGetPlugCategory:
            return self.category;
        // The index is ignored: every parameter has the same name, label and display text.
        case VST2::effGetParamName:
            write(self.paramName);
            return 0;
        case VST2::effGetParamLabel:
            write(self.label);
            return 0;
        case VST2::effGetParamDisplay:
            write(self.display);
            return 0;
        case VST2::effGetProgram:
            return self.program;
        case VST2::effSetProgram:
            // Stored unchecked. The name cases below test the range themselves, so a bad program
            // number reads as an empty name and renaming it does nothing.
            self.program = static_cast<int>(value);
            return 0;
        case VST2::effGetProgramName:
            write(self.program >= 0 && self.program < static_cast<int>(self.programNames.size())
                      ? self.programNames[static_cast<std::size_t>(self.program)]
                      : "");
            return 0;
        case VST2::effSetProgramName:
            if (self.program >= 0 && self.program < static_cast<int>(self.programNames.size()))
                self.programNames[static_cast<std::size_t>(self.program)] = static_cast<const char*>(ptr);
            return 0;
        case VST2::effGetProgramNameIndexed:
            write(index >= 0 && index < static_cast<int>(self.programNames.size())
                      ? self.programNames[static_cast<std::size_t>(index)]
                      : "");
            // Answers 1 for an index out of range too, with an empty text.
            return 1;
        // Hands out the vector's own storage, as a plug-in does: the host must not free it, and
        // the pointer holds only until the test changes the chunk. An empty chunk gives size 0.
        case VST2::effGetChunk:
            *static_cast<void**>(ptr) = self.chunk.data();
            return static_cast<VST2::VstIntPtr>(self.chunk.size());
        case VST2::effSetChunk:
            self.setChunkIndex = index;
            // The value is the length in bytes. The data is copied, because the host's buffer need
            // not outlast the call.
            self.setChunk.assign(static_cast<unsigned char*>(ptr), static_cast<unsigned char*>(ptr) + value);
            return 1;
        case VST2::effCanDo:
            // Says yes to "bypass" alone, and only when the test allows it; any other question
            // gets 0.
            return self.canBypass && std::strcmp(static_cast<const char*>(ptr), "bypass") == 0 ? 1 : 0;
        case VST2::effGetTailSize:
            return self.tail;
        case VST2::effSetSpeakerArrangement:
            // The input arrangement travels as a pointer inside the integer value and the output
            // arrangement in ptr. Both are noted even when speakerAnswer refuses them.
            self.arrangementIn = reinterpret_cast<VST2::VstSpeakerArrangement*>(value)->type;
            self.arrangementOut = static_cast<VST2::VstSpeakerArrangement*>(ptr)->type;
            return self.speakerAnswer;
        case VST2::effProcessEvents: {
            const auto* events = static_cast<const VST2::VstEvents*>(ptr);
            std::vector<int> deltas;
            // Offsets are copied out, since the event list belongs to the host.
            for (int i = 0; i < events->numEvents; ++i)
                deltas.push_back(events->events[i]->deltaFrames);
            self.eventDeltas.push_back(deltas);
            return 1;
        }
        case VST2::effEditGetRect:
            *static_cast<VST2::ERect**>(ptr) = &self.rect;
            return 1;
        case VST2::effEditOpen:
            // From here on effEditGetRect answers with the real size.
            self.rect = self.openRect;
            return 1;
        default:
            return 0;
        }
    }
};

} // namespace Tessik::Tests
