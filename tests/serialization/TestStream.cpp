/*
 * Keeps named values in one in-memory map and serves them through the stream interface. A write
 * replaces the map entry of its name; a read looks the name up and succeeds only if the entry
 * holds exactly the requested type, with no conversion between kinds. Objects are stored as child
 * streams, which the object itself fills or reads through the same interface. WriteValuesTo
 * replays the map into another stream, and DeSerialize runs that replay from a source test stream
 * into this one. MakerGuard swaps the maker of nested data objects for its lifetime.
 */
#include "TestStream.h"

#include <cstring>

namespace TestSupport {

// A fresh stream replaces whatever the name held, so asking twice for the same name drops the
// first child's contents. The map entry shares ownership, so the returned reference can dangle
// once the name is written again, removed or cleared.
CTestStream& CTestStream::Child(const std::string& name)
{
    auto child = std::make_shared<CTestStream>(m_incremental, m_attributes);
    values[name] = child;
    return *child;
}

bool CTestStream::operator==(const CTestStream& other) const
{
    // Equal sizes plus a match for each name here prove that both maps have the same names;
    // without this test, extra names in the other stream would go unnoticed.
    if (values.size() != other.values.size())
        return false;
    for (const auto& [name, value] : values) {
        auto it = other.values.find(name);
        // The kinds must agree before std::get runs below, since it throws on a variant that holds
        // another type.
        if (it == other.values.end() || it->second.index() != value.index())
            return false;
        // Children are compared by content. The variant's own comparison would compare the shared
        // pointers, and two equal trees would then differ.
        if (auto* nested = std::get_if<Nested>(&value)) {
            if (!(**nested == *std::get<Nested>(it->second)))
                return false;
        } else if (!(it->second == value))
            return false;
    }
    return true;
}

bool CTestStream::ReadObject(const char* name, IDeSerialize& object)
{
    auto it = values.find(name);
    if (it == values.end() || !std::holds_alternative<Nested>(it->second))
        return false;
    return object.DeSerialize(*std::get<Nested>(it->second));
}

// Hands out a new[] copy that the caller frees with delete[]. An empty block succeeds with a null
// pointer and size 0; a missing name or another kind fails and leaves both outputs alone.
bool CTestStream::ReadData(const char* name, char*& data, std::size_t& size)
{
    auto it = values.find(name);
    if (it == values.end() || !std::holds_alternative<Bytes>(it->second))
        return false;
    const Bytes& bytes = std::get<Bytes>(it->second);
    data = nullptr;
    if (!bytes.empty()) {
        data = new char[bytes.size()];
        std::memcpy(data, bytes.data(), bytes.size());
    }
    size = bytes.size();
    return true;
}

bool CTestStream::ReadData(const char* name, char*& data, int& size)
{
    // Starts at 0, so a failed read sets the caller's size to 0 while the data pointer stays as it
    // was.
    std::size_t full = 0;
    const bool ok = ReadData(name, data, full);
    size = static_cast<int>(full);
    return ok;
}

bool CTestStream::ReadData(const char* name, void* buffer, std::size_t& size)
{
    auto it = values.find(name);
    if (it == values.end() || !std::holds_alternative<Bytes>(it->second))
        return false;
    const Bytes& bytes = std::get<Bytes>(it->second);
    // A null buffer asks for the size alone, so a caller can query, allocate and call again.
    if (buffer == nullptr) {
        size = bytes.size();
        return true;
    }
    // Too small a buffer is left unwritten and the needed size is reported: 5 stored bytes against
    // a size of 4 give false and size 5.
    if (size < bytes.size()) {
        size = bytes.size();
        return false;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    size = bytes.size();
    return true;
}

bool CTestStream::ReadString(const char* name, char*& text)
{
    auto it = values.find(name);
    if (it == values.end() || !std::holds_alternative<Text>(it->second))
        return false;
    const Text& stored = std::get<Text>(it->second);
    // A stored null text is a successful read that yields a null pointer, which keeps it apart
    // from an empty text, a one-byte array holding the terminator.
    text = nullptr;
    if (stored.text) {
        text = new char[stored.text->size() + 1];
        std::memcpy(text, stored.text->c_str(), stored.text->size() + 1);
    }
    return true;
}

bool CTestStream::WriteObject(const char* name, const ISerialize& object)
{
    return object.Serialize(Child(name));
}

bool CTestStream::WriteData(const char* name, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Null data stores an empty block whatever the size says, so the range never runs from a null
    // pointer.
    values[name] = Bytes(bytes, bytes + (data != nullptr ? size : 0));
    return true;
}

bool CTestStream::WriteString(const char* name, const char* text)
{
    values[name] = Text{text != nullptr ? std::optional<std::string>(text) : std::nullopt};
    return true;
}

bool CTestStream::WriteValuesTo(IWriteDataStream& stream) const
{
    // Each write stands before "&& ok", so one failure does not keep the remaining values from
    // being written; the result still reports it. Values go out in the map's sorted name order,
    // not in the order they were written.
    bool ok = true;
    for (const auto& [name, value] : values) {
        const char* n = name.c_str();
        if (auto* nested = std::get_if<Nested>(&value))
            ok = stream.WriteObject(n, CMemDataObjectWriter(nested->get())) && ok;
        else if (auto* b = std::get_if<bool>(&value))
            ok = stream.WriteBool(n, *b) && ok;
        else if (auto* i = std::get_if<std::int32_t>(&value))
            ok = stream.WriteInt(n, *i) && ok;
        else if (auto* f = std::get_if<float>(&value))
            ok = stream.WriteFloat(n, *f) && ok;
        else if (auto* d = std::get_if<double>(&value))
            ok = stream.WriteDouble(n, *d) && ok;
        else if (auto* l = std::get_if<std::int64_t>(&value))
            ok = stream.WriteInt64(n, *l) && ok;
        else if (auto* t = std::get_if<Text>(&value))
            ok = stream.WriteString(n, t->text ? t->text->c_str() : nullptr) && ok;
        else if (auto* bytes = std::get_if<Bytes>(&value))
            ok = stream.WriteData(n, bytes->data(), bytes->size()) && ok;
    }
    return ok;
}

bool CTestStream::DeSerialize(IReadDataStream& stream)
{
    auto* source = dynamic_cast<CTestStream*>(&stream);
    if (source == nullptr)
        return false;
    // Nothing is cleared first: names held by both streams are overwritten, and names held by this
    // one alone stay.
    return source->WriteValuesTo(*this);
}

namespace {
INestedDataObject* MakeTestStream(const Tessik::Containers::IConstNamedAttributes* attributes)
{
    return new CTestStream(false, attributes);
}
} // namespace

// The setter returns the maker it replaces, which the destructor puts back. Nested guards
// therefore have to end in reverse order, as scopes do.
CTestStream::MakerGuard::MakerGuard() : previous(SetNestedDataObjectMaker(&MakeTestStream))
{
}

CTestStream::MakerGuard::~MakerGuard()
{
    SetNestedDataObjectMaker(previous);
}

} // namespace TestSupport
