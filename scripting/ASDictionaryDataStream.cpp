/*
 * Stores serialized objects as entries of a script dictionary and reads them back. An object
 * inside another becomes a nested dictionary, walked by a temporary stream on the same engine,
 * while binary data travels as Base64 text in a string entry. The scalar readers first ask the
 * dictionary for a typed value and then fall back to parsing a string entry, so values that
 * scripts wrote as text load too. A read that returns false leaves the caller's value as it was,
 * except that the fixed-buffer ReadData reports the size it needs.
 */
#include "scripting/ASDictionaryDataStream.h"

#include "core/CStringUtils.h"
#include "serialization/Base64.h"

#include <angelscript.h>
#include <angelscript/scriptdictionary.h>

#include <locale>
#include <sstream>

namespace Tessik::AngelScriptEngine {

using namespace AngelScript;

// Key of the nested dictionary, looked up in the root stream's dictionary only, whose string
// entries serve as the attributes.
const char kMetadataEntry[] = "[@METADATA]";

namespace {

// A null name becomes the empty key, since building a std::string from a null pointer is
// undefined.
std::string EntryName(const char* name)
{
    return name != nullptr ? name : "";
}

// Leading whitespace is skipped and text after the value ignored, in the "C" convention.
template <class T>
bool ParseText(const std::string& text, T* value)
{
    std::istringstream stream(text);
    // Without this the global locale would apply, and one with a decimal comma would read "1.5" as
    // 1.
    stream.imbue(std::locale::classic());
    // Parsed into a local because a failed extraction can still write to its target. " 12 px"
    // gives 12; "px" or a number out of T's range fails and leaves *value alone.
    T parsed{};
    stream >> parsed;
    if (stream.fail() || stream.bad())
        return false;
    *value = parsed;
    return true;
}

// The nested dictionary of an entry, with one reference for the caller; null when there is none.
CScriptDictionary* GetDictionary(const CScriptDictionary& dictionary, const char* name, int typeId)
{
    CScriptDictionary* nested = nullptr;
    if (!dictionary.Get(EntryName(name), &nested, typeId))
        return nullptr;
    return nested;
}

} // namespace

// A stream given no root is its own root. Nested streams keep a plain pointer to theirs, so the
// root must outlive them. The "@" makes the dictionary type a handle, which is why nested
// dictionaries are passed to Get and Set as the address of a pointer.
CASDictionaryDataStreamBase::CASDictionaryDataStreamBase(asIScriptEngine* engine, CScriptDictionary* dictionary,
                                                         const CASDictionaryDataStreamBase* root)
    : m_engine(engine), m_dictionary(dictionary), m_root(root != nullptr ? root : this),
      m_stringTypeId(engine != nullptr ? engine->GetTypeIdByDecl("string") : 0),
      m_dictionaryTypeId(engine != nullptr ? engine->GetTypeIdByDecl("dictionary@") : 0)
{
}

// The attributes are copied from the metadata entry on the first successful call and kept, so
// later changes to that entry don't show. When the entry is missing nothing is kept, and the next
// call looks again.
const Containers::IConstNamedAttributes* CASDictionaryDataStreamBase::FindAttributes() const
{
    if (m_root != this)
        return m_root->FindAttributes();
    if (m_attributes || m_dictionary == nullptr)
        return m_attributes.get();
    CScriptDictionary* metadata = GetDictionary(*m_dictionary, kMetadataEntry, m_dictionaryTypeId);
    if (metadata == nullptr)
        return nullptr;
    m_attributes = std::make_unique<Containers::CNamedAttributes>();
    for (auto it = metadata->begin(); it != metadata->end(); ++it) {
        std::string value;
        // Entries that can't be read as strings are left out.
        if (it.GetValue(&value, m_stringTypeId))
            m_attributes->SetValue(it.GetKey().c_str(), value.c_str());
    }
    metadata->Release();
    return m_attributes.get();
}

// ---- reading -----------------------------------------------------------------------------------------------

CASDictionaryReadDataStream::CASDictionaryReadDataStream(asIScriptEngine* engine, const CScriptDictionary* dictionary,
                                                         const CASDictionaryDataStreamBase* root)
    : CASDictionaryDataStreamBase(engine, const_cast<CScriptDictionary*>(dictionary), root)
{
}

bool CASDictionaryReadDataStream::GetText(const char* name, std::string& text) const
{
    return m_dictionary != nullptr && m_dictionary->Get(EntryName(name), &text, m_stringTypeId);
}

bool CASDictionaryReadDataStream::ReadObject(const char* name, Serialization::IDeSerialize& object)
{
    if (m_dictionary == nullptr)
        return false;
    CScriptDictionary* nested = GetDictionary(*m_dictionary, name, m_dictionaryTypeId);
    if (nested == nullptr)
        return false;
    bool ok;
    {
        // Passing m_root on lets objects at every depth see the attributes of the outermost
        // dictionary. The inner scope ends the stream before the dictionary's reference is given
        // back.
        CASDictionaryReadDataStream stream(m_engine, nested, m_root);
        ok = object.DeSerialize(stream);
    }
    nested->Release();
    return ok;
}

// Malformed text is a failure: only scripts write these entries, and corrupt data must not pass as empty.
bool CASDictionaryReadDataStream::ReadData(const char* name, char*& data, std::size_t& size)
{
    std::string text;
    if (!GetText(name, text))
        return false;
    // An empty entry is valid empty data: it succeeds with a null pointer and size 0, so callers
    // must not take null for failure.
    if (text.empty()) {
        data = nullptr;
        size = 0;
        return true;
    }
    std::size_t decoded = 0;
    char* buffer = Serialization::DecodeBase64(text.c_str(), decoded);
    if (buffer == nullptr)
        return false;
    // The decoded buffer passes to the caller, who has to free it.
    data = buffer;
    size = decoded;
    return true;
}

bool CASDictionaryReadDataStream::ReadData(const char* name, char*& data, int& size)
{
    std::size_t decoded = 0;
    char* buffer = nullptr;
    if (!ReadData(name, buffer, decoded))
        return false;
    data = buffer;
    size = static_cast<int>(decoded);
    return true;
}

// Fills a buffer the caller owns. A null buffer only asks for the size; a buffer that is too small
// fails but still reports it. For 3 bytes of data, a size of 2 comes back as false with size set
// to 3.
bool CASDictionaryReadDataStream::ReadData(const char* name, void* buffer, std::size_t& size)
{
    std::string text;
    if (!GetText(name, text))
        return false;
    const std::size_t needed = Serialization::GetDecodedBase64Size(text.c_str(), text.size());
    // Size 0 for text that isn't empty means malformed Base64, not empty data.
    if (needed == 0 && !text.empty())
        return false;
    if (buffer == nullptr) {
        size = needed;
        return true;
    }
    if (size < needed) {
        size = needed;
        return false;
    }
    size = needed == 0 ? 0 : Serialization::DecodeBase64Into(buffer, text.c_str());
    return true;
}

bool CASDictionaryReadDataStream::ReadString(const char* name, char*& text)
{
    std::string value;
    if (!GetText(name, value))
        return false;
    // The caller gets its own copy, cut at the first null character if the entry holds one.
    text = Core::StrDuplicate(value.c_str());
    return true;
}

bool CASDictionaryReadDataStream::ReadDouble(const char* name, double* value)
{
    if (m_dictionary == nullptr)
        return false;
    double number = 0;
    if (m_dictionary->Get(EntryName(name), number)) {
        *value = number;
        return true;
    }
    std::string text;
    return GetText(name, text) && ParseText(text, value);
}

bool CASDictionaryReadDataStream::ReadFloat(const char* name, float* value)
{
    double number = *value;
    if (!ReadDouble(name, &number))
        return false;
    *value = static_cast<float>(number);
    return true;
}

// A string entry is parsed only up to the first character that can't belong to an integer, so
// "3.7" reads as 3.
bool CASDictionaryReadDataStream::ReadInt64(const char* name, std::int64_t* value)
{
    if (m_dictionary == nullptr)
        return false;
    asINT64 number = 0;
    if (m_dictionary->Get(EntryName(name), number)) {
        *value = number;
        return true;
    }
    std::string text;
    return GetText(name, text) && ParseText(text, value);
}

// Keeps the low 32 bits instead of failing on large values, so an unsigned value stored as
// 4294967295 comes back as -1 with its bits intact.
bool CASDictionaryReadDataStream::ReadInt(const char* name, std::int32_t* value)
{
    std::int64_t number = *value;
    if (!ReadInt64(name, &number))
        return false;
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(number)));
    return true;
}

bool CASDictionaryReadDataStream::ReadBool(const char* name, bool* value)
{
    if (m_dictionary == nullptr)
        return false;
    bool flag = false;
    if (m_dictionary->Get(EntryName(name), &flag, asTYPEID_BOOL)) {
        *value = flag;
        return true;
    }
    std::string text;
    // The stream parses bool in its numeric form: "1" is true and "0" is false, while "true" or
    // "2" fails.
    return GetText(name, text) && ParseText(text, value);
}

// ---- writing -----------------------------------------------------------------------------------------------

CASDictionaryWriteDataStream::CASDictionaryWriteDataStream(asIScriptEngine* engine, CScriptDictionary* dictionary,
                                                           const CASDictionaryDataStreamBase* root)
    : CASDictionaryDataStreamBase(engine, dictionary, root)
{
}

bool CASDictionaryWriteDataStream::WriteObject(const char* name, const Serialization::ISerialize& object)
{
    if (m_dictionary == nullptr || m_engine == nullptr)
        return false;
    CScriptDictionary* nested = CScriptDictionary::Create(m_engine);
    if (nested == nullptr)
        return false;
    bool ok;
    {
        // Its own root: nested writes see the attributes of their own dictionary.
        CASDictionaryWriteDataStream stream(m_engine, nested, nullptr);
        ok = object.Serialize(stream);
    }
    // The entry is set only after the whole object has serialized, so a failure leaves any earlier
    // entry of that name in place. Set takes its own reference, and the one from Create is
    // released either way.
    if (ok)
        m_dictionary->Set(EntryName(name), &nested, m_dictionaryTypeId);
    nested->Release();
    return ok;
}

bool CASDictionaryWriteDataStream::WriteData(const char* name, const void* data, std::size_t size)
{
    if (m_dictionary == nullptr)
        return false;
    std::unique_ptr<char[]> text(Serialization::EncodeBase64(data, size));
    // When the encoder returns null, an empty string is stored, which ReadData reads back as empty
    // data.
    std::string value = text ? text.get() : "";
    m_dictionary->Set(EntryName(name), &value, m_stringTypeId);
    return true;
}

bool CASDictionaryWriteDataStream::WriteString(const char* name, const char* text)
{
    if (m_dictionary == nullptr)
        return false;
    // Null is stored as an empty string, so it reads back as "" and not as null.
    std::string value = text != nullptr ? text : "";
    m_dictionary->Set(EntryName(name), &value, m_stringTypeId);
    return true;
}

bool CASDictionaryWriteDataStream::WriteDouble(const char* name, double value)
{
    if (m_dictionary == nullptr)
        return false;
    m_dictionary->Set(EntryName(name), value);
    return true;
}

bool CASDictionaryWriteDataStream::WriteInt64(const char* name, std::int64_t value)
{
    if (m_dictionary == nullptr)
        return false;
    // The cast names the dictionary's integer overload exactly; std::int64_t may be a different
    // type of the same width, which would make the call ambiguous with the double overload.
    m_dictionary->Set(EntryName(name), static_cast<asINT64>(value));
    return true;
}

bool CASDictionaryWriteDataStream::WriteBool(const char* name, bool value)
{
    if (m_dictionary == nullptr)
        return false;
    // Passed by address with its type id so that the entry keeps the bool type ReadBool asks for
    // first.
    m_dictionary->Set(EntryName(name), &value, asTYPEID_BOOL);
    return true;
}

} // namespace Tessik::AngelScriptEngine
