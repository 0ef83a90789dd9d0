/*
 * Keeps named element definitions, each a set of attributes with a base_type, and fills them into
 * elements that use the name. Define checks and stores a definition, ApplyDefinition merges it
 * into an element's attributes, and MergeDefinitions and the serialization methods move whole
 * collections. The map's keys are raw strings it owns, so entries must be added through Store and
 * removed through the helpers that also free the key.
 */
#include "skin/parser/DefineParser.h"

#include "core/CStringUtils.h"
#include "core/CharString.h"
#include "serialization/NamedAttributesSerializer.h"

#include <memory>

namespace Tessik::AppEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;

namespace {

// The item object: the defined name and its attribute set.
class CDefinitionItem : public virtual Serialization::ISerializable
{
public:
    // Holds references, so reading fills the caller's own name and attributes, which must outlive
    // the item.
    CDefinitionItem(Core::CCharString& name, CNamedAttributes& attributes) : m_name(name), m_attributes(attributes) {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        const bool nameWritten = stream.WriteString("name", m_name.GetCString());
        Serialization::CNamedAttributesSerializer value(&m_attributes);
        // The value is written even if the name failed; success needs both.
        return stream.WriteObject("value", value) && nameWritten;
    }

    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        char* name = nullptr;
        if (!stream.ReadString("name", name))
            return false;
        m_name.Adopt(name);
        Serialization::CNamedAttributesDeSerializer value(&m_attributes);
        return stream.ReadObject("value", value);
    }

private:
    Core::CCharString& m_name;
    CNamedAttributes& m_attributes;
};

// Writer and reader must build the same names: index 0 gives "item0".
Core::CCharString ItemName(int index)
{
    Core::CCharString name;
    name.FormatInPlace("item%d", index);
    return name;
}

} // namespace

CDefineParser::CDefineParser(Core::IMessageLog* log) : m_log(log)
{
    Containers::PrepareHashMap(m_definitions, 16);
}

CDefineParser::~CDefineParser()
{
    // The map's own destructor would free the attribute sets but not the raw key strings.
    Clear();
}

void CDefineParser::Define(const char* name, const IConstNamedAttributes& attributes)
{
    if (!IsDefined(name)) {
        AddDefinition(name, attributes);
        return;
    }
    // Removing the old entry first matters when the new base_type is empty: AddDefinition then
    // stores nothing, and the name ends up undefined.
    Undefine(name);
    AddDefinition(name, attributes);
    if (m_log != nullptr) {
        Core::CCharString text(name);
        text.Append(": this element has already been defined. The new definition overrides the previous one.");
        m_log->LogMessage(Core::IMessageLog::Warning, text.GetCString(), 0);
    }
}

void CDefineParser::AddDefinition(const char* name, const IConstNamedAttributes& attributes)
{
    const char* baseType = attributes.GetValue("base_type");
    const char* problem = nullptr;
    if (baseType == nullptr)
        problem = ": invalid definition, the mandatory 'base_type' attribute is not defined";
    else if (Core::StrEquals(baseType, name))
        problem = ": base_type cannot be the same as the defined element name.";
    if (problem != nullptr) {
        if (m_log != nullptr) {
            Core::CCharString text(name);
            text.Append(problem);
            m_log->LogMessage(Core::IMessageLog::Error, text.GetCString(), 0);
        }
        return;
    }
    // An empty base_type is no error, but nothing is stored.
    if (*baseType == 0)
        return;
    Store(name, attributes);
}

// Does not check base_type; that is left to AddDefinition. Merging and loading come straight here,
// and an existing name gets the new set while keeping its key.
void CDefineParser::Store(const char* name, const IConstNamedAttributes& attributes)
{
    if (Core::StrIsEmpty(name))
        return;
    auto copy = std::make_unique<CNamedAttributes>(attributes);
    auto it = m_definitions.find(name);
    if (it != m_definitions.end()) {
        it->second = std::move(copy);
        return;
    }
    // The key is duplicated because the caller's string may not live as long as the entry.
    m_definitions.emplace(Core::StrDuplicate(name), std::move(copy));
}

// The element's own values win. A definition with base_type "KNOB" and size "10", applied to an
// element with size "20", leaves size at "20", adds base_type and returns "KNOB". Only one level
// is resolved, and null means there is no definition.
const char* CDefineParser::ApplyDefinition(const char* name, Containers::INamedAttributes& attributes) const
{
    if (name == nullptr)
        return nullptr;
    auto it = m_definitions.find(name);
    if (it == m_definitions.end())
        return nullptr;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(it->second->CreateNamesIterator());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> values(it->second->CreateValuesIterator());
    // Names and values are walked in step, which relies on both iterators using the same order.
    for (names->GoToFirst(), values->GoToFirst(); !names->IsEnd() && !values->IsEnd();
         names->GoToNext(), values->GoToNext())
        if (attributes.GetValue(names->GetValue()) == nullptr)
            attributes.SetValue(names->GetValue(), values->GetValue());
    return it->second->GetValue("base_type");
}

const char* CDefineParser::GetBaseType(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    auto it = m_definitions.find(name);
    return it == m_definitions.end() ? nullptr : it->second->GetValue("base_type");
}

bool CDefineParser::IsDefined(const char* name) const
{
    return name != nullptr && m_definitions.find(name) != m_definitions.end();
}

bool CDefineParser::Undefine(const char* name)
{
    if (name == nullptr)
        return false;
    auto it = m_definitions.find(name);
    if (it == m_definitions.end())
        return false;
    CoreUtilities::EraseWithKey(m_definitions, it);
    return true;
}

void CDefineParser::Clear()
{
    CoreUtilities::DeleteKeysAndClear(m_definitions);
}

// Definitions already present here win, and the others are copied, so the other parser keeps its
// own.
void CDefineParser::MergeDefinitions(const CDefineParser& other)
{
    if (&other == this)
        return;
    for (const auto& entry : other.m_definitions)
        if (!IsDefined(entry.first))
            Store(entry.first, *entry.second);
}

bool CDefineParser::Serialize(Serialization::IWriteDataStream& stream) const
{
    const bool countWritten = stream.WriteInt("itemsCount", GetCount());
    int index = 0;
    // The map's order is arbitrary, so the item number carries no meaning; the name inside the
    // item identifies the definition.
    for (const auto& entry : m_definitions) {
        Core::CCharString name(entry.first);
        CDefinitionItem item(name, *entry.second);
        if (!stream.WriteObject(ItemName(index++).GetCString(), item))
            return false;
    }
    return countWritten;
}

// Adds to the present definitions without clearing them, replacing those of the same name. If an
// item cannot be read, the ones before it stay stored.
bool CDefineParser::DeSerialize(Serialization::IReadDataStream& stream)
{
    std::int32_t count = 0;
    if (!stream.ReadInt("itemsCount", &count))
        return false;
    for (int i = 0; i < count; ++i) {
        Core::CCharString name;
        CNamedAttributes attributes;
        CDefinitionItem item(name, attributes);
        if (!stream.ReadObject(ItemName(i).GetCString(), item))
            return false;
        Store(name.GetCString(), attributes);
    }
    return true;
}

} // namespace Tessik::AppEngine
