/*
 * Copies objects to a clipboard as XML text and brings them back, with the format name itself
 * telling the category and type of the data. Writing goes through Put, which builds the name,
 * serializes the object and hands over the finished text in one call. Searching goes through
 * VisitObjectFormats, which parses the format names and lets a callback decide when to stop.
 * Re-creating an object takes two calls with the same type and category: CreateObject makes an
 * empty one from the stored "DataType", then Paste fills it from "Data".
 */
#include "serialization/ObjectClipboard.h"

#include "core/ObjectsFactory.h"
#include "serialization/XmlDataObject.h"

#include <cstring>
#include <memory>

namespace Tessik::Serialization {
namespace {
// Both markers must stay arrays: ParseFormatName takes their lengths as sizeof minus one, which
// for a pointer would give the pointer's size.
const char kPrefix[] = "_OstrelAudio_-[";
const char kSeparator[] = "]-";
const char kRootName[] = "ClipboardData";

bool CategoryMatches(const Core::CCharString& formatCategory, const char* category)
{
    // Null accepts any category, while an empty text accepts just the formats whose category is
    // empty.
    return category == nullptr || formatCategory == category;
}

// The type text is the type itself or a class registered for the type taken as an interface.
bool TypeMatches(const Core::CCharString& formatType, const char* type)
{
    return type == nullptr || formatType == type || Runtime::IsObjectRegistered(formatType.GetCString(), type);
}

// Calls visit(category, type, formatName) for each object format until it returns true.
template <class Visit>
bool VisitObjectFormats(const System::IClipboard* clipboard, Visit visit)
{
    if (clipboard == nullptr)
        return false;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> formats(clipboard->GetFormats());
    if (formats == nullptr)
        return false;
    Core::CCharString category;
    Core::CCharString type;
    for (formats->GoToFirst(); !formats->IsEnd(); formats->GoToNext()) {
        const char* name = formats->GetValue();
        // Names that are not object formats are skipped. The category and type texts are reused
        // for the next format, so a visitor must copy what it wants to keep.
        if (CObjectClipboard::ParseFormatName(name, category, type) && visit(category, type, name))
            return true;
    }
    return false;
}
} // namespace

void CObjectClipboard::MakeFormatName(const char* typeName, const char* category, Core::CCharString& out)
{
    out = kPrefix;
    out.Append(category);
    out.Append(kSeparator);
    out.Append(typeName);
}

bool CObjectClipboard::ParseFormatName(const char* formatName, Core::CCharString& category, Core::CCharString& type)
{
    const size_t prefixLength = sizeof(kPrefix) - 1;
    if (formatName == nullptr || strncmp(formatName, kPrefix, prefixLength) != 0)
        return false;
    const char* rest = formatName + prefixLength;
    // The first separator after the prefix ends the category. With "Curves]-CLine" left after the
    // prefix, it is found at offset 6, so the category is "Curves" and the type starts two
    // characters later, at "CLine".
    const char* separator = strstr(rest, kSeparator);
    if (separator == nullptr)
        return false;
    // Both tests have passed by now, so a name that is refused leaves the caller's texts
    // untouched. Clearing comes first because Append adds to the present content.
    category.Clear(true);
    category.Append(rest, static_cast<int>(separator - rest));
    type = separator + sizeof(kSeparator) - 1;
    return true;
}

bool CObjectClipboard::Clear()
{
    return m_clipboard != nullptr && m_clipboard->Empty();
}

bool CObjectClipboard::Put(const ISerialize& object, const char* classId, const char* typeName, const char* category)
{
    if (m_clipboard == nullptr)
        return false;
    Core::CCharString formatName;
    MakeFormatName(typeName, category, formatName);
    CXmlDataObject xml(kRootName, CXmlBaseDataObject::kAttributeMode);
    xml.SetAttributes(m_attributes);
    // Copy passes no class identifier, so its data can be pasted into an existing object, but
    // CreateObject finds no "DataType" in it and returns null.
    if (classId != nullptr && !xml.WriteString("DataType", classId))
        return false;
    if (!xml.WriteObject("Data", object))
        return false;
    char* text = nullptr;
    if (!xml.ToString(text))
        return false;
    const std::unique_ptr<char[]> owned(text);
    // The terminating zero is stored too: a text of 10 characters goes out as 11 bytes. This is
    // the first and only change to the clipboard, so an object that fails to serialize leaves the
    // old content in place.
    return m_clipboard->SetData(text, static_cast<int>(strlen(text)) + 1, formatName.GetCString());
}

bool CObjectClipboard::Copy(const ISerialize& object, const char* typeName, const char* category)
{
    return Put(object, nullptr, typeName, category);
}

bool CObjectClipboard::CopyObject(const ITypeSerializable& object, const char* typeName, const char* category)
{
    // Without a class identifier the copy could never be created back: it is refused.
    const char* classId = object.GetTypeId();
    if (classId == nullptr || *classId == '\0')
        return false;
    return Put(object, classId, typeName != nullptr ? typeName : classId, category);
}

bool CObjectClipboard::HasData(const char* type, const char* category) const
{
    return VisitObjectFormats(
        m_clipboard, [&](const Core::CCharString& formatCategory, const Core::CCharString& formatType, const char*) {
            return CategoryMatches(formatCategory, category) && TypeMatches(formatType, type);
        });
}

bool CObjectClipboard::CanPaste(const char* interfaceId, const char* category) const
{
    if (interfaceId == nullptr)
        return false;
    bool answer = false;
    // The walk's own result is ignored because stopping does not mean yes: a format typed by the
    // interface ends the walk even when its stored class is not registered. The answer variable
    // carries the real result.
    VisitObjectFormats(m_clipboard, [&](const Core::CCharString& formatCategory, const Core::CCharString& formatType,
                                        const char* formatName) {
        if (!CategoryMatches(formatCategory, category))
            return false;
        if (Runtime::IsObjectRegistered(formatType.GetCString(), interfaceId)) {
            answer = true;
            return true;
        }
        if (formatType != interfaceId)
            return false;
        // A format typed by the interface itself answers through the class it stored; the walk ends.
        Core::CCharString classId;
        answer = ReadDataType(formatName, classId) && Runtime::IsObjectRegistered(classId.GetCString(), interfaceId);
        return true;
    });
    return answer;
}

bool CObjectClipboard::FindFormat(const char* type, const char* category, Core::CCharString& formatName,
                                  Core::CCharString& formatType) const
{
    return VisitObjectFormats(m_clipboard, [&](const Core::CCharString& candidateCategory,
                                               const Core::CCharString& candidateType, const char* name) {
        if (!CategoryMatches(candidateCategory, category) || !TypeMatches(candidateType, type))
            return false;
        // The first match in the clipboard's order wins, so CreateObject and Paste settle on the
        // same format as long as they get the same type and category and the clipboard does not
        // change in between.
        formatName = name;
        formatType = candidateType;
        return true;
    });
}

bool CObjectClipboard::ReadText(const char* formatName, Core::CCharString& text) const
{
    if (m_clipboard == nullptr)
        return false;
    std::unique_ptr<Core::IConstBuffer> buffer(m_clipboard->GetData(formatName));
    if (buffer == nullptr || buffer->GetData() == nullptr)
        return false;
    const char* bytes = static_cast<const char*>(buffer->GetData());
    // The search is bounded by the buffer's size, so data without a terminator is taken whole
    // instead of being read past its end as strlen would do.
    const void* zero = memchr(bytes, 0, buffer->GetSize());
    const size_t length =
        zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : buffer->GetSize();
    text.Clear(true);
    text.Append(bytes, static_cast<int>(length));
    return true;
}

bool CObjectClipboard::ReadDataType(const char* formatName, Core::CCharString& classId) const
{
    Core::CCharString text;
    if (!ReadText(formatName, text))
        return false;
    CXmlDataObject xml(kRootName, CXmlBaseDataObject::kAttributeMode);
    char* stored = nullptr;
    if (!xml.Parse(text.GetCString()) || !xml.ReadString("DataType", stored))
        return false;
    // Adopt takes over the string that ReadString allocated, so it must not be deleted here.
    classId.Adopt(stored);
    return true;
}

bool CObjectClipboard::Paste(IDeSerialize& object, const char* type, const char* category)
{
    Core::CCharString formatName;
    Core::CCharString formatType;
    Core::CCharString text;
    if (!FindFormat(type, category, formatName, formatType) || !ReadText(formatName.GetCString(), text))
        return false;
    CXmlDataObject xml(kRootName, CXmlBaseDataObject::kAttributeMode);
    if (!xml.Parse(text.GetCString()))
        return false;
    // The attributes have to be in place before ReadObject, since the object consults them while
    // it reads itself.
    xml.SetAttributes(m_attributes);
    return xml.ReadObject("Data", object);
}

void* CObjectClipboard::CreateObject(const char* interfaceId, const char* category)
{
    Core::CCharString formatName;
    Core::CCharString formatType;
    Core::CCharString classId;
    if (interfaceId == nullptr || !FindFormat(interfaceId, category, formatName, formatType) ||
        !ReadDataType(formatName.GetCString(), classId))
        return nullptr;
    return Runtime::CreateObject(classId.GetCString(), interfaceId);
}
} // namespace Tessik::Serialization
