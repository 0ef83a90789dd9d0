/*
 * Stores a dictionary in a stream as one list object of name and value items, and restores it from
 * there. Both directions go through a temporary list: the writer sorts it so that the output does
 * not depend on the hash map's order, and the reader fills it before the dictionary is touched.
 */
#include "serialization/NamedAttributesSerializer.h"

#include "serialization/ContainerSerializers.h"
#include "serialization/SerializableNamedValue.h"

#include <list>
#include <memory>

namespace Tessik::Serialization {

namespace {

// Writer and reader share these names; changing one makes lists in earlier streams unreadable.
constexpr const char* ListName = "namedValues";
constexpr const char* ItemPrefix = "item";

using CNamedText = TSerializableNamedValue<char*>;
using Pairs = std::list<CNamedText>;

// The dictionary's pairs in ascending byte order of their names; equal names keep their order.
Pairs CollectSorted(const Containers::IConstNamedAttributes* attributes)
{
    Pairs pairs;
    // A null dictionary gives an empty list, so Serialize still writes the list object.
    if (attributes == nullptr)
        return pairs;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes->CreateNamesIterator());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> values(attributes->CreateValuesIterator());
    if (!names || !values)
        return pairs;
    names->GoToFirst();
    values->GoToFirst();
    for (; !names->IsEnd() && !values->IsEnd(); names->GoToNext(), values->GoToNext()) {
        CNamedText pair;
        pair.name.Assign(names->GetValue());
        pair.value.Assign(values->GetValue());
        pairs.push_back(pair);
    }
    // Byte order puts "B" before "a".
    pairs.sort([](const CNamedText& a, const CNamedText& b) { return a.name < b.name; }); // stable
    return pairs;
}

} // namespace

bool CNamedAttributesSerializer::Serialize(IWriteDataStream& stream) const
{
    const Pairs pairs = CollectSorted(m_attributes);
    return stream.WriteObject(ListName, TStdContainerSerializer<CNamedText>(pairs, ItemPrefix));
}

bool CNamedAttributesDeSerializer::DeSerialize(IReadDataStream& stream)
{
    if (m_attributes == nullptr)
        return false;
    const bool incremental = stream.IsIncremental();
    // An incremental read updates the current pairs.
    Pairs pairs;
    if (incremental)
        pairs = CollectSorted(m_attributes);
    TStdContainerDeSerializer<CNamedText> reader(pairs, ItemPrefix);
    const bool read = stream.ReadObject(ListName, reader);
    // The old pairs go whatever the read returned: a failed full read leaves the dictionary empty,
    // while an incremental one refills it from the list that began as its current pairs.
    m_attributes->Clear();
    if (!read && !incremental)
        return false;
    // When a name occurs twice in the list, the later item wins, since SetValue replaces.
    for (const CNamedText& pair : pairs)
        m_attributes->SetValue(pair.name.GetCString(), pair.value.GetCString());
    return true;
}

} // namespace Tessik::Serialization
