// Element definitions: a new element name for an existing element type with default attribute values.
#pragma once

#include "core/HashMap.h"
#include "core/MessageLog.h"
#include "serialization/DataStream.h"
#include "serialization/NamedAttributes.h"

#include <memory>

namespace Tessik::AppEngine {

class CDefineParser : public virtual Serialization::ISerializable
{
public:
    // The log may be null: then nothing is reported.
    explicit CDefineParser(Core::IMessageLog* log);
    CDefineParser(const CDefineParser&) = delete;
    CDefineParser& operator=(const CDefineParser&) = delete;
    ~CDefineParser() override;

    // Makes or replaces the definition of the name.
    virtual void Define(const char* name, const Containers::IConstNamedAttributes& attributes);
    // Checks "base_type" and stores a copy of the attributes.
    virtual void AddDefinition(const char* name, const Containers::IConstNamedAttributes& attributes);

    // Adds the definition's defaults the set lacks; returns the base type (kept by the definition) or null.
    const char* ApplyDefinition(const char* name, Containers::INamedAttributes& attributes) const;
    const char* GetBaseType(const char* name) const;
    bool IsDefined(const char* name) const;
    bool Undefine(const char* name);
    void Clear();
    // Copies the other's definitions whose names are not defined here.
    void MergeDefinitions(const CDefineParser& other);
    int GetCount() const { return static_cast<int>(m_definitions.size()); }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    void Store(const char* name, const Containers::IConstNamedAttributes& attributes);

    Core::IMessageLog* m_log;
    Containers::THashMap<std::unique_ptr<Containers::CNamedAttributes>> m_definitions;
};

} // namespace Tessik::AppEngine
