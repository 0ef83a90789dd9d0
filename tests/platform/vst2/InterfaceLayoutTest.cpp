// Cross-checks our description of the VST 2 interface against fst's independent one: every value
// and field offset fst states must agree, and whole sizes where fst declares whole records.
#include "platform/vst2/AEffectX.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace Ours = Tessik::VST2;

// fst defines kVstVersion (and CCONST) as macros: take ours before it is seen.
namespace {
// The preprocessor replaces a macro's name even behind Ours::, so once fst is included
// Ours::kVstVersion no longer names our constant. The first test compares this copy instead.
constexpr long ourVstVersion = Ours::kVstVersion;
}

#include <pluginterfaces/fst/aeffectx.h>

namespace {

// One row of a comparison. Constants, offsets and sizes are all brought to long, so one table and
// one loop serve both.
struct Same
{
    const char* name;
    long ours;
    long theirs;
};

// Builds a row from one name looked up on both sides: in Tessik::VST2 for ours, in the global
// namespace for fst's. A name that fst defines as a macro for a number cannot be passed, because
// the argument is expanded before it is put behind Ours:: and the result does not compile. A name
// that either side lacks breaks the build too, so a row cannot drop out unnoticed.
#define SAME(name)                                                                                                     \
    Same                                                                                                               \
    {                                                                                                                  \
#name, static_cast < long>(Ours::name), static_cast < long>(::name)                                            \
    }

// The rows share one source line, so the row's name is what tells a failure apart. EXPECT rather
// than ASSERT lets the loop go on, and one run lists all the rows that disagree.
void ExpectAllSame(const std::vector<Same>& table)
{
    for (const Same& row : table)
        EXPECT_EQ(row.ours, row.theirs) << row.name;
}

} // namespace

// Host and plug-in share these numbers only by value across a binary boundary, so a wrong one
// would compile and load and then be taken for another request or flag. The mask at the end checks
// seven flags as a set: 0xFE00 is bits 9 to 15, so together the flags must cover exactly these and
// leave the lower bits clear.
TEST(VST2InterfaceTest, ConstantsMatchFst)
{
    EXPECT_EQ(ourVstVersion, static_cast<long>(kVstVersion));
    // effGetMidiKeyName is spelled out as a Same with the number 66, since SAME would look for a
    // global constant of that name.
    ExpectAllSame({
        SAME(kEffectMagic),
        // dispatcher opcodes
        SAME(effOpen),
        SAME(effClose),
        SAME(effSetProgram),
        SAME(effGetProgram),
        SAME(effSetProgramName),
        SAME(effGetProgramName),
        SAME(effGetParamLabel),
        SAME(effGetParamDisplay),
        SAME(effGetParamName),
        SAME(effSetSampleRate),
        SAME(effSetBlockSize),
        SAME(effMainsChanged),
        SAME(effEditGetRect),
        SAME(effEditOpen),
        SAME(effEditClose),
        SAME(effEditIdle),
        SAME(effIdentify),
        SAME(effGetChunk),
        SAME(effSetChunk),
        SAME(effProcessEvents),
        SAME(effCanBeAutomated),
        SAME(effString2Parameter),
        SAME(effGetProgramNameIndexed),
        SAME(effGetInputProperties),
        SAME(effGetOutputProperties),
        SAME(effGetPlugCategory),
        SAME(effSetSpeakerArrangement),
        SAME(effGetEffectName),
        SAME(effGetVendorString),
        SAME(effGetProductString),
        SAME(effGetVendorVersion),
        SAME(effVendorSpecific),
        SAME(effCanDo),
        SAME(effGetVstVersion),
        SAME(effGetCurrentMidiProgram),
        SAME(effGetSpeakerArrangement),
        SAME(effShellGetNextPlugin),
        SAME(effStartProcess),
        SAME(effStopProcess),
        SAME(effSetTotalSampleToProcess),
        SAME(effSetProcessPrecision),
        Same{"effGetMidiKeyName", Ours::effGetMidiKeyName, 66}, // fst knows the opcode, not its name
        // host opcodes
        SAME(audioMasterAutomate),
        SAME(audioMasterVersion),
        SAME(audioMasterCurrentId),
        SAME(audioMasterWantMidi),
        SAME(audioMasterGetTime),
        SAME(audioMasterProcessEvents),
        SAME(audioMasterSizeWindow),
        SAME(audioMasterGetSampleRate),
        SAME(audioMasterGetBlockSize),
        SAME(audioMasterGetCurrentProcessLevel),
        SAME(audioMasterGetVendorString),
        SAME(audioMasterGetProductString),
        SAME(audioMasterGetVendorVersion),
        SAME(audioMasterCanDo),
        SAME(audioMasterBeginEdit),
        SAME(audioMasterEndEdit),
        // flags of the effect record
        SAME(effFlagsHasEditor),
        SAME(effFlagsCanReplacing),
        SAME(effFlagsProgramChunks),
        SAME(effFlagsIsSynth),
        SAME(effFlagsNoSoundInStop),
        SAME(effFlagsCanDoubleReplacing),
        // categories
        SAME(kPlugCategUnknown),
        SAME(kPlugCategEffect),
        SAME(kPlugCategSynth),
        SAME(kPlugCategAnalysis),
        SAME(kPlugCategMastering),
        SAME(kPlugCategSpacializer),
        SAME(kPlugCategRoomFx),
        SAME(kPlugSurroundFx),
        SAME(kPlugCategRestoration),
        SAME(kPlugCategOfflineProcess),
        SAME(kPlugCategShell),
        SAME(kPlugCategGenerator),
        SAME(kPlugCategMaxCount),
        // speakers
        SAME(kSpeakerArrUserDefined),
        SAME(kSpeakerArrEmpty),
        SAME(kSpeakerArrMono),
        SAME(kSpeakerArrStereo),
        SAME(kSpeakerM),
        SAME(kSpeakerL),
        SAME(kSpeakerR),
        // time information flags
        SAME(kVstTransportChanged),
        SAME(kVstTransportPlaying),
        SAME(kVstTransportCycleActive),
        SAME(kVstTransportRecording),
        SAME(kVstNanosValid),
        SAME(kVstPpqPosValid),
        SAME(kVstTempoValid),
        SAME(kVstBarsValid),
        SAME(kVstCyclePosValid),
        SAME(kVstTimeSigValid),
        SAME(kVstSmpteValid),
        SAME(kVstClockValid),
        // events, process levels and precision, text sizes
        SAME(kVstMidiType),
        SAME(kVstSysExType),
        SAME(kVstProcessLevelUnknown),
        SAME(kVstProcessLevelRealtime),
        SAME(kVstProcessLevelOffline),
        SAME(kVstProcessPrecision32),
        SAME(kVstProcessPrecision64),
        SAME(kVstMaxParamStrLen),
        SAME(kVstMaxLabelLen),
        SAME(kVstMaxShortLabelLen),
    });
    // The transport mask the plug-in asks the host with.
    EXPECT_EQ(Ours::kVstPpqPosValid | Ours::kVstTempoValid | Ours::kVstBarsValid | Ours::kVstCyclePosValid |
                  Ours::kVstTimeSigValid | Ours::kVstSmpteValid | Ours::kVstClockValid,
              0xFE00);
}

// Compares where a field of the same name starts in both records; AT(AEffect, AEffect, flags)
// gives a row named "AEffect::flags". The second argument is used unqualified and finds fst's
// global type, which a using-directive for Tessik::VST2 in this file would make ambiguous.
#define AT(ours, theirs, field)                                                                                        \
    Same                                                                                                               \
    {                                                                                                                  \
#ours "::" #field, long(offsetof(Ours::ours, field)), long(offsetof(theirs, field))                            \
    }
// For a field that the two sides name differently. The failure message carries our name: the row
// for reserved against _pad reads "VstEvents::reserved".
#define AT2(ours, theirs, field, theirField)                                                                           \
    Same                                                                                                               \
    {                                                                                                                  \
#ours "::" #field, long(offsetof(Ours::ours, field)), long(offsetof(theirs, theirField))                       \
    }
// Offsets show where fields start but not where the last one ends or what padding follows, so a
// record's whole size needs a row of its own.
#define SIZE(ours, theirs)                                                                                             \
    Same                                                                                                               \
    {                                                                                                                  \
        "sizeof " #ours, long(sizeof(Ours::ours)), long(sizeof(theirs))                                                \
    }

// A field's offset depends on the order, sizes and alignment of the fields before it, so a missing
// field or one of the wrong width tends to show in the rows after it. The end of a record without
// a SIZE row is not checked here; the next test holds numbers for AEffect, VstEvent, VstTimeInfo,
// VstPinProperties and VstSpeakerArrangement.
TEST(VST2InterfaceTest, LayoutsMatchFst)
{
    // The VstMidiEvent rows skip noteOffset, detune, noteOffVelocity and the reserved fields, and
    // the VstTimeInfo rows skip the SMPTE fields: these do not agree and are pinned in the next
    // test. The size of VstMidiEvent still agrees, because its differences lie inside the record.
    ExpectAllSame({
        AT(AEffect, AEffect, magic),
        AT(AEffect, AEffect, dispatcher),
        AT(AEffect, AEffect, process),
        AT(AEffect, AEffect, setParameter),
        AT(AEffect, AEffect, getParameter),
        AT(AEffect, AEffect, numPrograms),
        AT(AEffect, AEffect, numParams),
        AT(AEffect, AEffect, numInputs),
        AT(AEffect, AEffect, numOutputs),
        AT(AEffect, AEffect, flags),
        AT(AEffect, AEffect, resvd1),
        AT(AEffect, AEffect, resvd2),
        AT(AEffect, AEffect, initialDelay),
        AT2(AEffect, AEffect, realQualities, _pad2),
        AT2(AEffect, AEffect, ioRatio, float1),
        AT(AEffect, AEffect, object),
        AT(AEffect, AEffect, user),
        AT(AEffect, AEffect, uniqueID),
        AT(AEffect, AEffect, version),
        AT(AEffect, AEffect, processReplacing),
        AT(AEffect, AEffect, processDoubleReplacing),

        AT(VstEvent, VstEvent, type),
        AT(VstEvent, VstEvent, byteSize),
        AT(VstEvent, VstEvent, deltaFrames),
        AT(VstEvent, VstEvent, flags),
        AT(VstEvents, VstEvents, numEvents),
        AT2(VstEvents, VstEvents, reserved, _pad),
        AT(VstEvents, VstEvents, events),

        AT(VstMidiEvent, VstMidiEvent, type),
        AT(VstMidiEvent, VstMidiEvent, byteSize),
        AT(VstMidiEvent, VstMidiEvent, deltaFrames),
        AT(VstMidiEvent, VstMidiEvent, flags),
        AT(VstMidiEvent, VstMidiEvent, noteLength),
        AT(VstMidiEvent, VstMidiEvent, midiData),
        SIZE(VstMidiEvent, VstMidiEvent),

        AT(VstMidiSysexEvent, VstMidiSysexEvent, type),
        AT(VstMidiSysexEvent, VstMidiSysexEvent, byteSize),
        AT(VstMidiSysexEvent, VstMidiSysexEvent, deltaFrames),
        AT(VstMidiSysexEvent, VstMidiSysexEvent, flags),
        AT(VstMidiSysexEvent, VstMidiSysexEvent, dumpBytes),
        AT(VstMidiSysexEvent, VstMidiSysexEvent, resvd1),
        AT(VstMidiSysexEvent, VstMidiSysexEvent, sysexDump),
        AT(VstMidiSysexEvent, VstMidiSysexEvent, resvd2),
        SIZE(VstMidiSysexEvent, VstMidiSysexEvent),

        AT(VstTimeInfo, VstTimeInfo, samplePos),
        AT(VstTimeInfo, VstTimeInfo, sampleRate),
        AT(VstTimeInfo, VstTimeInfo, nanoSeconds),
        AT(VstTimeInfo, VstTimeInfo, ppqPos),
        AT(VstTimeInfo, VstTimeInfo, tempo),
        AT(VstTimeInfo, VstTimeInfo, barStartPos),
        AT(VstTimeInfo, VstTimeInfo, cycleStartPos),
        AT(VstTimeInfo, VstTimeInfo, cycleEndPos),
        AT(VstTimeInfo, VstTimeInfo, timeSigNumerator),
        AT(VstTimeInfo, VstTimeInfo, timeSigDenominator),
        AT(VstTimeInfo, VstTimeInfo, samplesToNextClock),
        AT(VstTimeInfo, VstTimeInfo, flags),

        AT(VstPinProperties, VstPinProperties, label),
        AT(VstPinProperties, VstPinProperties, flags),
        AT(VstPinProperties, VstPinProperties, arrangementType),
        AT(VstPinProperties, VstPinProperties, shortLabel),

        AT(VstSpeakerProperties, VstSpeakerProperties, azimuth),
        AT(VstSpeakerProperties, VstSpeakerProperties, elevation),
        AT(VstSpeakerProperties, VstSpeakerProperties, radius),
        AT(VstSpeakerProperties, VstSpeakerProperties, reserved),
        AT(VstSpeakerProperties, VstSpeakerProperties, name),
        AT(VstSpeakerProperties, VstSpeakerProperties, type),
        AT2(VstSpeakerProperties, VstSpeakerProperties, future, _padding2),
        SIZE(VstSpeakerProperties, VstSpeakerProperties),
        AT(VstSpeakerArrangement, VstSpeakerArrangement, type),
        AT(VstSpeakerArrangement, VstSpeakerArrangement, numChannels),
        AT(VstSpeakerArrangement, VstSpeakerArrangement, speakers),

        AT(ERect, ERect, top),
        AT(ERect, ERect, left),
        AT(ERect, ERect, bottom),
        AT(ERect, ERect, right),
        SIZE(ERect, ERect),
    });
}

// Where fst marks a layout as its guess and hosts use another, ours keeps the hosts' layout. Both
// sides are pinned so that a change of either shows here.
TEST(VST2InterfaceTest, WhereFstGuessesDifferently)
{
    struct Differs
    {
        const char* name;
        // In the order of the initialisers: the value measured on our side, the number it must
        // have, then the same pair for fst. All four are long, so the compiler would not notice a
        // swap.
        long ours, expectedOurs, theirs, expectedTheirs;
    };
    // In our VstMidiEvent the offsets 28, 29, 30 and 31 make detune, noteOffVelocity and reserved1
    // one byte each. In fst's, noteOffset, detune and noteOffVelocity are two bytes apart at 18,
    // 20 and 22. Our VstTimeInfo ends at 88, just where fst's smpteFrameRate starts.
    const Differs table[] = {
        {"VstMidiEvent::noteOffset", long(offsetof(Ours::VstMidiEvent, noteOffset)), 20,
         long(offsetof(VstMidiEvent, noteOffset)), 18},
        {"VstMidiEvent::detune", long(offsetof(Ours::VstMidiEvent, detune)), 28, long(offsetof(VstMidiEvent, detune)),
         20},
        {"VstMidiEvent::noteOffVelocity", long(offsetof(Ours::VstMidiEvent, noteOffVelocity)), 29,
         long(offsetof(VstMidiEvent, noteOffVelocity)), 22},
        {"VstMidiEvent::reserved1", long(offsetof(Ours::VstMidiEvent, reserved1)), 30,
         long(offsetof(VstMidiEvent, reserved1)), 28},
        {"VstMidiEvent::reserved2", long(offsetof(Ours::VstMidiEvent, reserved2)), 31,
         long(offsetof(VstMidiEvent, reserved2)), 30},
        // fst's fields 72 and 76 are named currentBar and magic "made up"; hosts put the SMPTE offset
        // and frame rate there, and fst's own SMPTE fields lie past the end of the hosts' record.
        {"VstTimeInfo::smpteOffset", long(offsetof(Ours::VstTimeInfo, smpteOffset)), 72,
         long(offsetof(VstTimeInfo, smpteOffset)), 92},
        {"VstTimeInfo::smpteFrameRate", long(offsetof(Ours::VstTimeInfo, smpteFrameRate)), 76,
         long(offsetof(VstTimeInfo, smpteFrameRate)), 88},
        {"sizeof VstTimeInfo", long(sizeof(Ours::VstTimeInfo)), 88, long(sizeof(VstTimeInfo)), 96},
        // fst's guesses at text sizes (it marks them uncertain); the interface's are 64.
        {"kVstMaxVendorStrLen", Ours::kVstMaxVendorStrLen, 64, kVstMaxVendorStrLen, 128},
        {"kVstMaxProductStrLen", Ours::kVstMaxProductStrLen, 64, kVstMaxProductStrLen, 128},
    };
    for (const Differs& row : table) {
        // Checked apart from fst's side, so a failure tells whether our header moved or theirs
        // did.
        EXPECT_EQ(row.ours, row.expectedOurs) << row.name;
        EXPECT_EQ(row.theirs, row.expectedTheirs) << row.name;
    }
    // Records fst leaves open at the end: the whole sizes hosts allocate.
    EXPECT_EQ(sizeof(Ours::AEffect), 192u);
    // The offset rows for this record end at shortLabel, so whatever follows it counts only in
    // this size.
    EXPECT_EQ(sizeof(Ours::VstPinProperties), 128u);
    // The four fields compared above take the first 16 bytes; this fixes the length of the data
    // behind them.
    EXPECT_EQ(sizeof(Ours::VstEvent), 32u);
    // type and numChannels take the first 8 bytes and room for eight speakers follows, with no
    // padding between or behind.
    EXPECT_EQ(sizeof(Ours::VstSpeakerArrangement), 8u + 8u * sizeof(Ours::VstSpeakerProperties));
    // A block with room for 2048 events can be handed over as a VstEvents only if its event list
    // starts at the same place, so a larger capacity must add to the end and move nothing before
    // it.
    EXPECT_EQ(offsetof(Ours::TVstEventsBlock<2048>, events), offsetof(Ours::VstEvents, events));
}
