// Objects on a clipboard: an object's values as compact XML under a format name that carries a category
// and a type, so that a paste finds, tests and re-creates objects of the right kind.
#pragma once

#include "core/CharString.h"
#include "core/Clipboard.h"
#include "serialization/DataStream.h"

namespace Tessik::Serialization {
class IObjectClipboard
{
public:
    virtual bool Clear() = 0;
    // Puts the object under the format of the type name and category; the clipboard is not emptied first.
    virtual bool Copy(const ISerialize& object, const char* typeName, const char* category) = 0;
    // As Copy, storing the object's class identifier too; a null type name stands for that identifier.
    virtual bool CopyObject(const ITypeSerializable& object, const char* typeName, const char* category) = 0;
    // Null type or category: any.
    virtual bool HasData(const char* type, const char* category) const = 0;
    virtual bool CanPaste(const char* interfaceId, const char* category) const = 0;
    virtual bool Paste(IDeSerialize& object, const char* type, const char* category) = 0;
    // A new, empty object of the stored class through the interface (the caller fills it with Paste and
    // owns it), or null.
    virtual void* CreateObject(const char* interfaceId, const char* category) = 0;
    virtual ~IObjectClipboard() = default;
};

class CObjectClipboard : public virtual IObjectClipboard
{
public:
    // Without a clipboard every operation fails.
    explicit CObjectClipboard(System::IClipboard* clipboard) : m_clipboard(clipboard), m_attributes(nullptr) {}
    ~CObjectClipboard() override = default;

    // Handed to the XML streams written and read, so that objects know why they are copied or pasted.
    void SetAttributes(const Containers::IConstNamedAttributes* attributes) { m_attributes = attributes; }

    // "_OstrelAudio_-[" + category + "]-" + type name; a null category counts as empty.
    static void MakeFormatName(const char* typeName, const char* category, Core::CCharString& out);
    // Splits an object format name; false for any other name.
    static bool ParseFormatName(const char* formatName, Core::CCharString& category, Core::CCharString& type);

    bool Clear() override;
    bool Copy(const ISerialize& object, const char* typeName, const char* category) override;
    bool CopyObject(const ITypeSerializable& object, const char* typeName, const char* category) override;
    bool HasData(const char* type, const char* category) const override;
    bool CanPaste(const char* interfaceId, const char* category) const override;
    bool Paste(IDeSerialize& object, const char* type, const char* category) override;
    void* CreateObject(const char* interfaceId, const char* category) override;

private:
    bool Put(const ISerialize& object, const char* classId, const char* typeName, const char* category);
    // The first object format of the category whose type is the given one or a class registered for it
    // as an interface; false when there is none.
    bool FindFormat(const char* type, const char* category, Core::CCharString& formatName,
                    Core::CCharString& formatType) const;
    // The format's data as text, up to its first zero byte and never beyond its size.
    bool ReadText(const char* formatName, Core::CCharString& text) const;
    // The "DataType" stored in the format's XML, or false.
    bool ReadDataType(const char* formatName, Core::CCharString& classId) const;

    System::IClipboard* m_clipboard;
    const Containers::IConstNamedAttributes* m_attributes;
};
} // namespace Tessik::Serialization
