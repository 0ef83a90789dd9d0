/*
 * Writes a sub-skin's source and model state to a data stream and reads them back. Both directions
 * use one table of type names, and code that holds only the base interface reaches the data
 * through GetInterface with the class identifier.
 */
#include "skin/bindings/SubSkinPersistentData.h"

#include "core/ObjectsFactory.h"

#include <cstring>

namespace Tessik::AppEngine {

namespace {
// Indexed by ESourceType, kFile 0 and kString 1; the order must match the enum, and the words are
// part of the saved format.
constexpr const char* kSourceTypeNames[] = {"file", "string"};
} // namespace

CSubSkinPersistentData::CSubSkinPersistentData(const CSubSkinPersistentData& other)
    : m_sourceType(other.m_sourceType), m_source(other.m_source), m_state(other.m_state)
{
}

const void* CSubSkinPersistentData::GetInterface(const char* id) const
{
    if (id != nullptr && std::strcmp(id, ClassId) == 0)
        return static_cast<const CSubSkinPersistentData*>(this);
    return nullptr;
}

void* CSubSkinPersistentData::GetInterface(const char* id)
{
    return const_cast<void*>(static_cast<const CSubSkinPersistentData*>(this)->GetInterface(id));
}

bool CSubSkinPersistentData::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool result = false;
    // Any other type would index past the table. It is left out and the result is false, but the
    // source and state are still written.
    if (m_sourceType == kFile || m_sourceType == kString)
        result = stream.WriteString("srcType", kSourceTypeNames[m_sourceType]);
    result = stream.WriteString("src", m_source.GetCString()) && result;
    return stream.WriteObject("state", m_state) && result;
}

bool CSubSkinPersistentData::DeSerialize(Serialization::IReadDataStream& stream)
{
    char* type = nullptr;
    if (stream.ReadString("srcType", type)) {
        const Core::CCharString text = Core::AdoptText(type);
        for (int i = 0; i < 2; ++i)
            if (std::strcmp(text.GetCString(), kSourceTypeNames[i]) == 0)
                m_sourceType = i;
    }
    char* source = nullptr;
    const bool sourceRead = stream.ReadString("src", source);
    if (sourceRead)
        m_source = Core::AdoptText(source);
    const bool stateRead = stream.ReadObject("state", m_state);
    // A missing "srcType" alone does not fail the read.
    return (sourceRead && stateRead) || stream.IsIncremental();
}

} // namespace Tessik::AppEngine

// Restored host states create the value by its class identifier.
template class Tessik::Runtime::TStaticFactory<Tessik::AppEngine::CSubSkinPersistentData,
                                               Tessik::DataModel::Objects::IDynamicPropertyValue>;
