// A filter's internal state that is not made of parameters (trained data, measurements), exposed to the model
// as one custom property whose value is an XML document: reading the property lets the filter write its state
// into the value, setting it lets the filter read its state from the new value.
#pragma once

#include "core/Lock.h"
#include "datamodel/CaptureCustomProperty.h"
#include "serialization/XmlDataObject.h"

namespace Tessik::Audio::Plugin {

class CDSPStatePropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr char ClassId[] = "{05F50BE1-02C8-48A6-9340-CF3D48BBF570}";
    static constexpr char WriteStreamId[] = "{CD005E7F-EAE4-446C-9C58-0792258FEE3A}";
    static constexpr char ReadStreamId[] = "{1DADCCFF-B8D2-4C7D-9AAD-952FAAA2269E}";

    CDSPStatePropertyValue();
    CDSPStatePropertyValue(const CDSPStatePropertyValue& other);
    CDSPStatePropertyValue& operator=(const CDSPStatePropertyValue&) = delete;

    // "data": the document printed compactly (empty when printing fails).
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // A full read without a parsable "data" clears the document and fails; an incremental one keeps it.
    bool DeSerialize(Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return ClassId; }
    IDynamicPropertyValue* Clone() const override { return new CDSPStatePropertyValue(*this); }
    // A state is never taken as unchanged.
    bool Equals(const IDynamicPropertyValue&) const override { return false; }
    // The document as a stream to write into or to read from.
    void* GetInterface(const char* interfaceId) override;
    const void* GetInterface(const char* interfaceId) const override;

    Serialization::CXmlDataObject& GetDocument() { return m_document; }

private:
    Serialization::CXmlDataObject m_document;
};

// The internals' DSP-state lock keeps the filter's own use of its state out while it is copied.
class CDSPStateProperty : public DataModel::Objects::CCaptureCustomProperty
{
public:
    // The state object may be null (a filter without one): the property then only carries its value.
    CDSPStateProperty(Serialization::ISerializable* dspState, Core::ILock* lock);

    const DataModel::Objects::IDynamicPropertyValue& GetValue() const override;
    void SetValue(const DataModel::Objects::IDynamicPropertyValue& value) override;

private:
    Serialization::ISerializable* m_dspState;
    Core::ILock* m_lock;
};

} // namespace Tessik::Audio::Plugin

template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::Plugin::CDSPStatePropertyValue>
{
    static constexpr const char* Id = Tessik::Audio::Plugin::CDSPStatePropertyValue::ClassId;
};
