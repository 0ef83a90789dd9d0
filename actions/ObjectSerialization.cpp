// Object values with metadata, and the clipboard's text and file-list formats.
#include "actions/ObjectSerialization.h"

#include "core/WideStringBuffer.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/EmptyDataObject.h"
#include "datamodel/MetadataItems.h"
#include "datamodel/ObjectsGroup.h"
#include "datamodel/ObjectsValues.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace Tessik::Serialization {

namespace {

// Reads and writes model objects through named-value streams, asking each object which interfaces
// it answers rather than knowing its class. A save puts out the metadata first and the value
// second, a load takes them in the same order, and the policy is asked about the two separately.
// The same interface tests give the type identifier and drive the reset to defaults. The clipboard
// half builds and parses raw little-endian blocks byte by byte, and its readers check sizes and
// offsets before they touch the contents.
template <class T>
bool Answers(const Runtime::IDynamicObject& object)
{
    return Runtime::GetInterfaceOf<T>(object) != nullptr;
}

// Absent covers both a missing description and a missing item. A present value must be strictly
// positive, so 0 gives false even where absent is true.
bool MetadataAbove0(const DataModel::IConstObjectInfo* description, const char* name, bool absent)
{
    double value = 0;
    if (description == nullptr || !DataModel::ReadMetadataNumber(description->GetMetadata(), name, value))
        return absent;
    return value > 0;
}

// Four bytes of offset, eight of drop point and two four-byte flags make 4 + 8 + 4 + 4 = 20, which
// puts the wide flag at byte 16.
constexpr std::size_t kDropFilesHeader = 20;

// Assembling the value from single bytes keeps it independent of the block's alignment and the
// host's byte order. The caller must have checked that four bytes are there.
std::uint32_t ReadU32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Lowest byte first, the inverse of ReadU32: 20 becomes 14 00 00 00 in hex.
void WriteU32(unsigned char* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// UTF-16 units up to the first zero or the end of the block, as a new UTF-8 text (null when empty).
char* FromWideUnits(const unsigned char* bytes, std::size_t size)
{
    std::u16string units;
    // The bound i + 1 < size needs a whole unit, so a size of 0 reads nothing and bytes may then
    // be null.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const auto unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        // In a file list this zero ends the first path, so later paths are left unread.
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    if (units.empty())
        return nullptr;
    System::CWideStringBuffer buffer;
    return buffer.FromWide(units.c_str());
}

char* FromNarrowBytes(const unsigned char* bytes, std::size_t size)
{
    // The search is bounded by size, so a text without a terminator ends with the block instead of
    // running past it.
    const auto* end = static_cast<const unsigned char*>(std::memchr(bytes, 0, size));
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - bytes) : size;
    if (length == 0)
        return nullptr;
    char* text = new char[length + 1];
    std::memcpy(text, bytes, length);
    text[length] = '\0';
    return text;
}

std::u16string WideOf(const char* text)
{
    // The result is copied into a string while the converter still exists. A null conversion
    // becomes an empty string.
    System::CWideStringBuffer buffer;
    const char16_t* wide = buffer.ToWide(text);
    return wide != nullptr ? std::u16string(wide) : std::u16string();
}

bool PutBlock(System::IClipboard& clipboard, const std::string& block, const char* format)
{
    // SetData takes an int, so the size is tested before the cast; a larger block fails without
    // reaching the clipboard.
    return block.size() <= static_cast<std::size_t>(INT32_MAX) &&
           clipboard.SetData(block.data(), static_cast<int>(block.size()), format);
}

void AppendUnits(std::string& block, const std::u16string& units)
{
    // Each unit goes out low byte first: "A" becomes 41 00, followed by the two-byte zero added
    // below.
    for (const char16_t unit : units) {
        block.push_back(static_cast<char>(unit & 0xFF));
        block.push_back(static_cast<char>(unit >> 8));
    }
    block.append(2, '\0');
}

} // namespace

bool SerializeObject(IWriteDataStream& stream, const char* name, const Runtime::IDynamicObject& object,
                     const DataModel::IDataModelPersistencyPolicy* policy)
{
    // Tested before anything is written, so an object that cannot serialize leaves no metadata in
    // the stream.
    const auto* serializer = Runtime::GetInterfaceOf<IValueSerialize>(object);
    if (serializer == nullptr)
        return false;
    const DataModel::IConstObjectInfo* description = Detail::DescriptionOf(object);
    const DataModel::CMetadataItems items(description);
    if (items.GetMetadata() != nullptr) {
        const Detail::CMetadataValues meta(*items.GetMetadata(), policy, stream.GetAttributes());
        // No empty metadata object when the policy keeps none of the values.
        if (!meta.Names<IValueSerialize>().empty())
            stream.WriteObject(Detail::MetaName(name).GetCString(), meta);
    }
    // Only the value is skipped here; the metadata above has already been written under its own
    // name.
    if (policy != nullptr && !policy->IsPersistent(stream.GetAttributes(), description))
        return true;
    CWriteDataStreamAttribute holder(&stream, name);
    return serializer->Serialize(holder);
}

bool DeSerializeObject(IReadDataStream& stream, const char* name, Runtime::IDynamicObject& object,
                       const DataModel::IDataModelPersistencyPolicy* policy)
{
    auto* deserializer = Runtime::GetInterfaceOf<IValueDeSerialize>(object);
    if (deserializer == nullptr)
        return false;
    const DataModel::IConstObjectInfo* description = Detail::DescriptionOf(object);
    const DataModel::CMetadataItems items(description);
    if (items.GetMetadata() != nullptr) {
        Detail::CMetadataValues meta(*items.GetMetadata(), policy, stream.GetAttributes());
        ReadObjectOrEmpty(stream, Detail::MetaName(name).GetCString(), meta);
    }
    // Asked after the metadata has been read, so an object whose value is not restorable still
    // gets its metadata back.
    if (policy != nullptr && !policy->IsRestorable(stream.GetAttributes(), description))
        return true;
    CReadDataStreamAttribute holder(&stream, name);
    return deserializer->DeSerialize(holder);
}

// An object may answer several of these interfaces, and the order of the tests then picks the
// identifier. Reordering them would change the tag of such objects.
const char* GetDataTypeName(const Runtime::IDynamicObject* object)
{
    using namespace DataModel::Objects;
    if (object == nullptr)
        return nullptr;
    if (Answers<TIConstCaptureParam>(*object))
        return Runtime::TypeIdOf<TIConstCaptureParam>;
    if (Answers<TIConstCaptureString>(*object))
        return Runtime::TypeIdOf<TIConstCaptureString>;
    if (Answers<TIConstCaptureCurve>(*object))
        return Runtime::TypeIdOf<TIConstCaptureCurve>;
    if (Answers<TIConstCaptureSurface>(*object))
        return Runtime::TypeIdOf<TIConstCaptureSurface>;
    if (Answers<TIConstCaptureCustomProperty>(*object))
        return Runtime::TypeIdOf<TIConstCaptureCustomProperty>;
    if (Answers<IConstObjectsGroup>(*object))
        return Runtime::TypeIdOf<IConstObjectsGroup>;
    return nullptr;
}

bool ResetToDefault(Runtime::IDynamicObject& object)
{
    using namespace DataModel::Objects;
    bool reset = false;
    // Each kind is tried independently, with no early exit, so an object answering two writable
    // kinds has both reset.
    auto apply = [&reset](auto* capture, auto defaultValue) {
        if (capture == nullptr)
            return;
        capture->SetValue(defaultValue(*capture));
        reset = true;
    };
    apply(Runtime::GetInterfaceOf<TICaptureParam>(object),
          [](const TICaptureParam& param) { return param.GetInfo().GetDefault(); });
    apply(Runtime::GetInterfaceOf<TICaptureString>(object),
          [](const TICaptureString& text) { return text.GetInfo().GetDefault(); });
    // The explicit reference return type matters: a deduced one would return the default by value,
    // as a copy.
    apply(Runtime::GetInterfaceOf<TICaptureCurve>(object),
          [](const TICaptureCurve& curve) -> const Math::IFunction& { return curve.GetInfo().GetDefault(); });
    apply(
        Runtime::GetInterfaceOf<TICaptureSurface>(object),
        [](const TICaptureSurface& surface) -> const Math::IBinaryFunction& { return surface.GetInfo().GetDefault(); });
    apply(Runtime::GetInterfaceOf<TICaptureCustomProperty>(object),
          [](const TICaptureCustomProperty& property) -> const IDynamicPropertyValue& {
              return property.GetInfo().GetDefaultValue();
          });
    // Members are reset recursively, nested groups included. Their results are dropped, so a
    // writable group reports true even when it is empty.
    if (auto* group = Runtime::GetInterfaceOf<IObjectsGroup>(object)) {
        Runtime::ForEachEntry(group->GetObjects(),
                              [](const char*, Runtime::IDynamicObject& member) { ResetToDefault(member); });
        return true;
    }
    return reset;
}

// Persistence is on unless the metadata says otherwise: no item means true, an item of 0 means
// false.
bool IsPersistent(const DataModel::IConstObjectInfo* description)
{
    return MetadataAbove0(description, "persistent", true);
}

// The opposite default of IsPersistent: without an item the object counts as writable.
bool IsReadOnly(const DataModel::IConstObjectInfo* description)
{
    return MetadataAbove0(description, "read_only", false);
}

bool HasPersistencePriority(const Runtime::IDynamicObject& object)
{
    return MetadataAbove0(Detail::DescriptionOf(object), "persistence_priority", false);
}

TLockedParam GetLockedParam(const Runtime::INamedObjectsFactory* metadata)
{
    using DataModel::Objects::TICaptureParam;
    if (metadata == nullptr)
        return TLockedParam(nullptr, {metadata});
    // The item comes back as a void pointer to the requested interface, so the identifier here and
    // the type of the cast below must stay the same.
    void* item = metadata->CreateObject("locked", Runtime::TypeIdOf<TICaptureParam>, 0);
    return TLockedParam(static_cast<TICaptureParam*>(item), {metadata});
}

// Tells only that the format is offered; GetClipboardText can still refuse the block itself.
bool IsUnicodeTextOnClipboard(const System::IClipboard& clipboard)
{
    return clipboard.IsFormatAvailable(System::CClipboard::kUnicodeTextFormat);
}

bool IsFileDropOnClipboard(const System::IClipboard& clipboard)
{
    return clipboard.IsFormatAvailable(System::CClipboard::kFileDropFormat);
}

bool SetClipboardText(System::IClipboard& clipboard, const char* text)
{
    // Null is refused and leaves the clipboard alone, while an empty text is stored as a lone
    // two-byte zero.
    if (text == nullptr)
        return false;
    std::string block;
    AppendUnits(block, WideOf(text));
    return PutBlock(clipboard, block, System::CClipboard::kUnicodeTextFormat);
}

// The path "C:\a" gives 20 header bytes, 8 for its four units, 2 for its zero and 2 for the end of
// the list: 32 in all.
bool SetClipboardFilePath(System::IClipboard& clipboard, const char* path)
{
    if (path == nullptr)
        return false;
    // Header (offset, drop point, non-client flag, wide flag), the path and its zero, and the zero that
    // ends the list.
    std::string block(kDropFilesHeader, '\0');
    // Valid only until the block grows, since appending may move its storage. Both header fields
    // are therefore written first; the drop point and non-client flag keep their zero fill.
    auto* head = reinterpret_cast<unsigned char*>(block.data());
    WriteU32(head, kDropFilesHeader);
    WriteU32(head + 16, 1);
    AppendUnits(block, WideOf(path));
    block.append(2, '\0');
    return PutBlock(clipboard, block, System::CClipboard::kFileDropFormat);
}

// The caller owns the text and frees it with delete[]. It is set to null first, so a failed call
// leaves no stale pointer behind.
bool GetClipboardText(const System::IClipboard& clipboard, char*& text)
{
    text = nullptr;
    const std::unique_ptr<Core::IConstBuffer> buffer(clipboard.GetData(System::CClipboard::kUnicodeTextFormat));
    // A null data pointer is accepted only with size 0, which reads as an empty text. An odd size
    // cannot be whole UTF-16 units.
    if (buffer == nullptr || (buffer->GetSize() > 0 && buffer->GetData() == nullptr) || buffer->GetSize() % 2 != 0)
        return false;
    text = FromWideUnits(static_cast<const unsigned char*>(buffer->GetData()), buffer->GetSize());
    return true;
}

bool GetClipboardFilePath(const System::IClipboard& clipboard, char*& path)
{
    path = nullptr;
    const std::unique_ptr<Core::IConstBuffer> buffer(clipboard.GetData(System::CClipboard::kFileDropFormat));
    // The full header must be present before the offset at byte 0 and the flag at byte 16 are
    // read.
    if (buffer == nullptr || buffer->GetData() == nullptr || buffer->GetSize() < kDropFilesHeader)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(buffer->GetData());
    const std::size_t size = buffer->GetSize();
    const std::uint32_t offset = ReadU32(bytes);
    // The list must start after the header and inside the block, which also keeps size - offset
    // from wrapping. With 32 bytes, offsets 20 to 31 pass.
    if (offset < kDropFilesHeader || offset >= size)
        return false;
    const bool wide = ReadU32(bytes + 16) != 0;
    // Parity is counted from the start of the list, not of the block: offset 21 in 32 bytes leaves
    // 11, which is refused.
    if (wide && (size - offset) % 2 != 0)
        return false;
    path = wide ? FromWideUnits(bytes + offset, size - offset) : FromNarrowBytes(bytes + offset, size - offset);
    return true;
}

} // namespace Tessik::Serialization
