// The saved form of a persistent sub-skin: which source it was loaded from (a file path or inline skin text)
// and the state of its model. Created by class identifier when a host's saved state is read back.
#pragma once

#include "core/CharString.h"
#include "datamodel/ModelState.h"
#include "math/DynamicPropertyValue.h"

namespace Tessik::AppEngine {

class CSubSkinPersistentData : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr char ClassId[] = "{C01F507E-1AD7-494C-819F-CD269B04257B}";
    enum ESourceType : int
    {
        kFile = 0,
        kString = 1
    };

    CSubSkinPersistentData() = default;
    CSubSkinPersistentData(const CSubSkinPersistentData& other);
    CSubSkinPersistentData& operator=(const CSubSkinPersistentData&) = delete;

    void* GetInterface(const char* id) override;
    const void* GetInterface(const char* id) const override;
    // "srcType" ("file" or "string"), "src", then "state".
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // An unknown "srcType" keeps the current one; an incremental stream may leave values out.
    bool DeSerialize(Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return ClassId; }
    IDynamicPropertyValue* Clone() const override { return new CSubSkinPersistentData(*this); }
    // A saved sub-skin never equals another value, so that setting one always applies it.
    bool Equals(const IDynamicPropertyValue&) const override { return false; }

    int GetSourceType() const { return m_sourceType; }
    void SetSourceType(int type) { m_sourceType = type; }
    const Core::CCharString& GetSource() const { return m_source; }
    void SetSource(const char* source) { m_source = Core::CCharString(source != nullptr ? source : ""); }
    CModelState& GetState() { return m_state; }
    const CModelState& GetState() const { return m_state; }

private:
    int m_sourceType = kFile;
    Core::CCharString m_source;
    CModelState m_state;
};

} // namespace Tessik::AppEngine

template <>
struct Tessik::Runtime::TTypeId<Tessik::AppEngine::CSubSkinPersistentData>
{
    static constexpr const char* Id = Tessik::AppEngine::CSubSkinPersistentData::ClassId;
};
