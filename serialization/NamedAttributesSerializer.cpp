#include "serialization/NamedAttributesSerializer.h"

#include "core/CharString.h"

#include <algorithm>
#include <list>
#include <memory>
#include <string>

namespace Tessik::Serialization {

namespace {

constexpr const char* ListName = "namedValues";
constexpr const char* ItemPrefix = "item";

// One element of the list: a nested object holding the texts "name" and "value".
struct CNamedText : ISerializable
{
    Core::CCharString name;
    Core::CCharString value;

    bool Serialize(IWriteDataStream& stream) const override
    {
        const bool nameWritten = stream.WriteString("name", name.GetCString());
        const bool valueWritten = stream.WriteString("value", value.GetCString());
        return nameWritten && valueWritten;
    }

    bool DeSerialize(IReadDataStream& stream) override
    {
        char* text = nullptr;
        const bool nameRead = stream.ReadString("name", text);
        if (nameRead)
            name.Adopt(text);
        text = nullptr;
        const bool valueRead = stream.ReadString("value", text);
        if (valueRead)
            value.Adopt(text);
        return (nameRead && valueRead) || stream.IsIncremental();
    }
};

using Pairs = std::list<CNamedText>;

std::string ItemKey(int index)
{
    return ItemPrefix + std::to_string(index);
}

// The dictionary's pairs in ascending byte order of their names; equal names keep their order.
Pairs CollectSorted(const Containers::IConstNamedAttributes* attributes)
{
    Pairs pairs;
    if (attributes == nullptr)
        return pairs;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes->CreateNamesIterator());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> values(attributes->CreateValuesIterator());
    if (!names || !values)
        return pairs;
    names->GoToFirst();
    values->GoToFirst();
    for (; !names->IsEnd() && !values->IsEnd(); names->GoToNext(), values->GoToNext())
    {
        CNamedText pair;
        pair.name.Assign(names->GetValue());
        pair.value.Assign(values->GetValue());
        pairs.push_back(std::move(pair));
    }
    pairs.sort([](const CNamedText& a, const CNamedText& b) { return a.name < b.name; }); // stable
    return pairs;
}

struct CListWriter : ISerialize
{
    explicit CListWriter(const Pairs& pairs) : pairs(pairs) {}
    bool Serialize(IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt((std::string(ItemPrefix) + "Count").c_str(), static_cast<std::int32_t>(pairs.size()));
        int index = 0;
        for (const CNamedText& pair : pairs)
            ok = stream.WriteObject(ItemKey(index++).c_str(), pair) && ok;
        return ok;
    }
    const Pairs& pairs;
};

// Updates the list in place, drops surplus elements and appends new ones. New elements stop at the first one
// that is missing, so a hostile count cannot make the list grow beyond what the stream holds.
struct CListReader : IDeSerialize
{
    explicit CListReader(Pairs& pairs) : pairs(pairs) {}
    bool DeSerialize(IReadDataStream& stream) override
    {
        const bool incremental = stream.IsIncremental();
        std::int32_t count = 0;
        bool ok = stream.ReadInt((std::string(ItemPrefix) + "Count").c_str(), &count);
        if (!ok)
        {
            if (!incremental)
                return false;
            count = static_cast<std::int32_t>(pairs.size());
        }
        count = std::max(count, 0);

        int index = 0;
        auto it = pairs.begin();
        for (; it != pairs.end() && index < count; ++it, ++index)
            ok = stream.ReadObject(ItemKey(index).c_str(), *it) && ok;
        pairs.erase(it, pairs.end());

        // Past a failure nothing more would be kept, so reading stops there.
        for (; index < count && (ok || incremental); ++index)
        {
            CNamedText pair;
            if (!stream.ReadObject(ItemKey(index).c_str(), pair))
            {
                ok = false;
                break;
            }
            pairs.push_back(std::move(pair));
        }
        return ok || incremental;
    }
    Pairs& pairs;
};

} // namespace

bool CNamedAttributesSerializer::Serialize(IWriteDataStream& stream) const
{
    const Pairs pairs = CollectSorted(m_attributes);
    return stream.WriteObject(ListName, CListWriter(pairs));
}

bool CNamedAttributesDeSerializer::DeSerialize(IReadDataStream& stream)
{
    if (m_attributes == nullptr)
        return false;
    const bool incremental = stream.IsIncremental();
    Pairs pairs;
    if (incremental)
        pairs = CollectSorted(m_attributes);
    CListReader reader(pairs);
    const bool read = stream.ReadObject(ListName, reader);
    m_attributes->Clear();
    if (!read && !incremental)
        return false;
    for (const CNamedText& pair : pairs)
        m_attributes->SetValue(pair.name.GetCString(), pair.value.GetCString());
    return true;
}

} // namespace Tessik::Serialization
