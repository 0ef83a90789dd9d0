/*
 * Carries a hosted VST 2 plug-in's settings to and from preset bytes, as one program or a bank,
 * each either as plain parameter values or as a chunk in the plug-in's own format. Load reads the
 * whole file and Interpret picks the reader by the format identifier; Save picks the kind by file
 * name and writes what Build collects. Both directions act on the live plug-in through m_effect,
 * which must outlast this object. Banks of plain values are handled by switching programs, so the
 * current program is noted first and selected again at the end.
 */
#include "pluginhost/vst2/VSTPresetFile.h"

#include "core/CharString.h"
#include "core/FileSystem.h"
#include "pluginhost/vst2/VSTModule.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace Tessik::Audio::VSTHost {

namespace {

// Seven 4-byte fields make 28, a 28-byte name brings a program to 56, and 128 filler bytes bring a
// bank to 156. The chunk forms add a 4-byte length, giving 60 and 160. PutHeader, PutName and
// Build must write exactly these amounts, or Interpret will not read them back.
constexpr std::size_t kCommonHeader = 28;
constexpr std::size_t kProgramHeader = 56;
constexpr std::size_t kProgramChunkHeader = 60;
constexpr std::size_t kBankHeader = 156;
constexpr std::size_t kBankChunkHeader = 160;
constexpr std::size_t kNameSize = 28;

// Most significant byte first, whatever the processor's own order. There is no bounds check: the
// caller must know that offset + 4 lies within the data.
std::uint32_t ReadBE(const unsigned char* data, std::size_t offset)
{
    return (std::uint32_t(data[offset]) << 24) | (std::uint32_t(data[offset + 1]) << 16) |
           (std::uint32_t(data[offset + 2]) << 8) | std::uint32_t(data[offset + 3]);
}

std::int32_t ReadInt(const unsigned char* data, std::size_t offset)
{
    return static_cast<std::int32_t>(ReadBE(data, offset));
}

// Identifiers are accepted in file order or reversed.
bool IsId(const unsigned char* data, std::size_t offset, const char* id)
{
    bool forward = true;
    bool reversed = true;
    for (int i = 0; i < 4; ++i) {
        forward = forward && data[offset + i] == static_cast<unsigned char>(id[i]);
        reversed = reversed && data[offset + i] == static_cast<unsigned char>(id[3 - i]);
    }
    return forward || reversed;
}

void PutInt(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void PutId(std::vector<unsigned char>& out, const char* id)
{
    out.insert(out.end(), id, id + 4);
}

void PutFloat(std::vector<unsigned char>& out, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutInt(out, bits);
}

float ReadFloat(const unsigned char* data, std::size_t offset)
{
    const std::uint32_t bits = ReadBE(data, offset);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The common header: magic, size 0, format, version 1, id, version, count.
void PutHeader(std::vector<unsigned char>& out, const char* format, VST2::AEffect* effect, std::int32_t count)
{
    PutId(out, "CcnK");
    PutInt(out, 0);
    PutId(out, format);
    PutInt(out, 1);
    PutInt(out, static_cast<std::uint32_t>(effect->uniqueID));
    PutInt(out, static_cast<std::uint32_t>(effect->version));
    PutInt(out, static_cast<std::uint32_t>(count));
}

void PutName(std::vector<unsigned char>& out, VST2::AEffect* effect)
{
    // The buffer is larger than the 28-byte field because a plug-in may write a longer name than
    // the format holds. Cutting at index 27 keeps at most 27 characters and a final zero; "Lead"
    // becomes 4 characters and 24 zeros, so the field fills 28 bytes either way.
    char name[96] = {};
    effect->dispatcher(effect, VST2::effGetProgramName, 0, 0, name, 0.0f);
    name[kNameSize - 1] = 0;
    const std::size_t length = std::strlen(name);
    out.insert(out.end(), name, name + length);
    out.insert(out.end(), kNameSize - length, 0);
}

void SetProgramName(VST2::AEffect* effect, const unsigned char* data, std::size_t offset)
{
    // The name field need not end with a zero: the plug-in gets a terminated copy.
    char name[kNameSize + 4] = {};
    std::memcpy(name, data + offset, kNameSize);
    effect->dispatcher(effect, VST2::effSetProgramName, 0, 0, name, 0.0f);
}

// The chunk the plug-in hands out; empty when it answers a negative size or no data.
std::pair<const unsigned char*, std::uint32_t> GetChunk(VST2::AEffect* effect, int index)
{
    void* data = nullptr;
    const VST2::VstIntPtr size = effect->dispatcher(effect, VST2::effGetChunk, index, 0, &data, 0.0f);
    if (data == nullptr || size <= 0 || size > 0x7FFFFFFF)
        return {nullptr, 0};
    return {static_cast<const unsigned char*>(data), static_cast<std::uint32_t>(size)};
}

} // namespace

CVSTPresetFile::CVSTPresetFile(VST2::AEffect* effect) : m_effect(effect)
{
    char* folder = nullptr;
    System::GetDocumentsFolder(folder);
    if (folder != nullptr) {
        std::string path(Core::AdoptText(folder).GetCString());
        if (!System::FileExists(path.c_str())) {
            const std::size_t slash = path.find_last_of('/');
            if (slash != std::string::npos && slash > 0)
                path.resize(slash);
        }
        m_defaultFolder = path.c_str();
    }
}

bool CVSTPresetFile::Load(const char* path)
{
    if (path == nullptr)
        return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    std::vector<unsigned char> data;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size > 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        data.resize(static_cast<std::size_t>(size));
        ok = std::fread(data.data(), 1, data.size(), file) == data.size();
    }
    std::fclose(file);
    return ok && Interpret(data.data(), data.size());
}

bool CVSTPresetFile::Interpret(const unsigned char* data, std::size_t size)
{
    // The length test comes first because the identifier and version reads after it have no checks
    // of their own; 28 bytes also cover the format at 8 and the count at 24.
    if (data == nullptr || size < kCommonHeader || !IsId(data, 0, "CcnK") || ReadInt(data, 12) > 1)
        return false;
    if (IsId(data, 8, "FxBk"))
        return ApplyBank(data, size);
    if (IsId(data, 8, "FxCk"))
        return ApplyProgram(data, size, 0, true);
    const bool bankChunk = IsId(data, 8, "FBCh");
    if (bankChunk || IsId(data, 8, "FPCh")) {
        const std::size_t header = bankChunk ? kBankChunkHeader : kProgramChunkHeader;
        if (size < header)
            return false;
        // The chunk length is the last field of its header, at 56 for a program and 156 for a
        // bank. A negative length or one past the end of the file is refused, and the sum is made
        // in 64 bits so that a length near the 32-bit limit cannot wrap. Bytes after the chunk are
        // ignored.
        const std::int32_t n = ReadInt(data, header - 4);
        if (n < 0 || static_cast<std::uint64_t>(n) + header > size)
            return false;
        // Index 0 hands over a whole bank and 1 the current program, matching what Build asks
        // GetChunk for. The header's name is set after the chunk, so it stands even if the chunk
        // brought its own.
        m_effect->dispatcher(m_effect, VST2::effSetChunk, bankChunk ? 0 : 1, n,
                             const_cast<unsigned char*>(data + header), 0.0f);
        if (!bankChunk)
            SetProgramName(m_effect, data, kCommonHeader);
        return true;
    }
    return false;
}

bool CVSTPresetFile::ApplyProgram(const unsigned char* data, std::size_t size, std::size_t offset, bool apply)
{
    // Checks one program record and, with apply false, stops there, which lets ApplyBank test a
    // record before it selects the program to be overwritten.
    if (offset + kProgramHeader > size || !IsId(data, offset, "CcnK") || !IsId(data, offset + 8, "FxCk"))
        return false;
    if (!apply)
        return true;
    SetProgramName(m_effect, data, offset + kCommonHeader);
    // The plug-in's own count bounds the indexes: many plug-ins do not range-check setParameter.
    const std::int64_t fileCount = NonNegative(ReadInt(data, offset + 24));
    // Cannot wrap below zero, as the first check guarantees a full header after offset. With 10
    // values claimed, 8 parameters in the plug-in and bytes for 6, the count below is 6.
    const std::int64_t fitting = static_cast<std::int64_t>((size - offset - kProgramHeader) / 4);
    const std::int64_t count =
        std::min({fileCount, static_cast<std::int64_t>(NonNegative(m_effect->numParams)), fitting});
    for (std::int64_t i = 0; i < count; ++i)
        m_effect->setParameter(m_effect, static_cast<VST2::VstInt32>(i),
                               ReadFloat(data, offset + kProgramHeader + static_cast<std::size_t>(i) * 4));
    return true;
}

bool CVSTPresetFile::ApplyBank(const unsigned char* data, std::size_t size)
{
    const std::int32_t programs = ReadInt(data, 24);
    if (programs < 0 || size < kBankHeader)
        return false;
    if (programs == 0)
        return true;
    if (size < kBankHeader + 28)
        return false;
    // The first record's parameter count sets the step for the whole bank. With 10 parameters a
    // record takes 56 + 40 = 96 bytes, so program 2 starts at 156 + 192 = 348.
    const std::int32_t parameters = ReadInt(data, kBankHeader + 24);
    if (parameters < 0)
        return false;
    const std::uint64_t recordSize = kProgramHeader + 4 * static_cast<std::uint64_t>(parameters);
    const auto offsetOf = [&](std::int32_t k) { return kBankHeader + static_cast<std::uint64_t>(k) * recordSize; };
    const auto usable = [&](std::int32_t k) {
        return offsetOf(k) + recordSize <= size &&
               ApplyProgram(data, size, static_cast<std::size_t>(offsetOf(k)), false);
    };

    // Programs the plug-in does not have are not selected.
    const std::int32_t count = std::min(programs, static_cast<std::int32_t>(NonNegative(m_effect->numPrograms)));
    // The current program is left out of the loop and applied last. The plug-in thus ends on the
    // program the user had selected, and a bank that fails inside the loop leaves that program's
    // values alone.
    const VST2::VstIntPtr current = m_effect->dispatcher(m_effect, VST2::effGetProgram, 0, 0, nullptr, 0.0f);
    bool selected = false;
    // A truncated or damaged bank keeps the programs applied before the first record that does not fit.
    for (std::int32_t k = 0; k < programs; ++k) {
        if (k == current)
            continue;
        if (!usable(k)) {
            // Back on the program the user was on, which the bank has not touched.
            if (selected && current >= 0)
                m_effect->dispatcher(m_effect, VST2::effSetProgram, 0, current, nullptr, 0.0f);
            return false;
        }
        // Stands after the record check, so a bank of 128 programs with a damaged record 100 fails
        // even on a plug-in that has only 16.
        if (k >= count)
            continue;
        m_effect->dispatcher(m_effect, VST2::effSetProgram, 0, k, nullptr, 0.0f);
        ApplyProgram(data, size, static_cast<std::size_t>(offsetOf(k)), true);
        selected = true;
    }
    if (current >= 0 && current < count && usable(static_cast<std::int32_t>(current))) {
        m_effect->dispatcher(m_effect, VST2::effSetProgram, 0, current, nullptr, 0.0f);
        ApplyProgram(data, size, static_cast<std::size_t>(offsetOf(static_cast<std::int32_t>(current))), true);
    } else if (selected && current >= 0) {
        // Reached when the bank has nothing to apply to the current program, for instance 2
        // programs while program 5 is current: only the selection goes back.
        m_effect->dispatcher(m_effect, VST2::effSetProgram, 0, current, nullptr, 0.0f);
    }
    return true;
}

void CVSTPresetFile::CaptureProgram(std::vector<unsigned char>& out)
{
    // Appends whichever program is selected at the moment, so Build selects it first. The length
    // is 56 + 4 * numParams each time, which is the fixed step ApplyBank relies on.
    const int count = NonNegative(m_effect->numParams);
    PutHeader(out, "FxCk", m_effect, count);
    PutName(out, m_effect);
    for (int i = 0; i < count; ++i)
        PutFloat(out, m_effect->getParameter(m_effect, i));
}

std::vector<unsigned char> CVSTPresetFile::Build(bool bank)
{
    std::vector<unsigned char> out;
    if ((m_effect->flags & VST2::effFlagsProgramChunks) != 0) {
        const auto chunk = GetChunk(m_effect, bank ? 0 : 1);
        if (bank) {
            PutHeader(out, "FBCh", m_effect, m_effect->numPrograms);
            out.insert(out.end(), 128, 0);
        } else {
            PutHeader(out, "FPCh", m_effect, m_effect->numParams);
            PutName(out, m_effect);
        }
        PutInt(out, chunk.second);
        if (chunk.first != nullptr)
            out.insert(out.end(), chunk.first, chunk.first + chunk.second);
        return out;
    }
    if (!bank) {
        CaptureProgram(out);
        return out;
    }
    const int programs = NonNegative(m_effect->numPrograms);
    PutHeader(out, "FxBk", m_effect, programs);
    out.insert(out.end(), 128, 0);
    std::vector<unsigned char> current;
    // Taken before the first switch, because selecting a program again may bring back its stored
    // values rather than the user's edits. The copy serves as the current program's record in the
    // bank and is applied to the plug-in once the others have been captured.
    CaptureProgram(current);
    const VST2::VstIntPtr noted = m_effect->dispatcher(m_effect, VST2::effGetProgram, 0, 0, nullptr, 0.0f);
    for (int k = 0; k < programs; ++k) {
        if (k == noted) {
            out.insert(out.end(), current.begin(), current.end());
            continue;
        }
        m_effect->dispatcher(m_effect, VST2::effSetProgram, 0, k, nullptr, 0.0f);
        CaptureProgram(out);
    }
    if (noted >= 0) {
        m_effect->dispatcher(m_effect, VST2::effSetProgram, 0, noted, nullptr, 0.0f);
        ApplyProgram(current.data(), current.size(), 0, true);
    }
    return out;
}

bool CVSTPresetFile::Save(const char* path)
{
    if (path == nullptr || *path == 0)
        return false;
    const char* dot = std::strrchr(path, '.');
    const bool bank = dot != nullptr && std::strcmp(dot, ".fxb") == 0;
    // Written beside the target and renamed over it, so that a failed write leaves an existing preset whole.
    // Only a regular file is replaced: the rename must never take the place of a device or a folder.
    struct stat target
    {};
    if (::stat(path, &target) == 0 && !S_ISREG(target.st_mode))
        return false;
    const std::string temporary = std::string(path) + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    const std::vector<unsigned char> bytes = Build(bank);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The calls stand before "&& ok" so that flush and close happen even after a failed write; a
    // full disk may only show up here. The rename is reached only when each step succeeded.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path) == 0;
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}

} // namespace Tessik::Audio::VSTHost
