/*
 * Carries a filter's internal state through an XML document that doubles as a write stream and a
 * read stream. Reading the property makes the filter serialize into the kept document, and setting
 * it makes the filter read from the incoming value before that value is stored. The property finds
 * the streams by interface id, so it works with the value through its base interface. Both
 * exchanges with the filter run under the same lock.
 */
#include "plugin/DSPStateProperty.h"

#include "core/CStringUtils.h"
#include "core/ObjectsFactory.h"

namespace Tessik::Audio::Plugin {

using Serialization::CXmlBaseDataObject;

CDSPStatePropertyValue::CDSPStatePropertyValue() : m_document("Root", CXmlBaseDataObject::kAttributeMode)
{
}

// The virtual bases are built by the most derived class and carry nothing over; only the document
// is copied.
CDSPStatePropertyValue::CDSPStatePropertyValue(const CDSPStatePropertyValue& other)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      m_document(other.m_document)
{
}

bool CDSPStatePropertyValue::Serialize(Serialization::IWriteDataStream& stream) const
{
    char* text = nullptr;
    const bool printed = m_document.ToString(text);
    // Takes ownership before the result is looked at, so the text is freed even when printing
    // failed.
    const std::unique_ptr<char[]> held(text);
    return stream.WriteString("data", printed && text != nullptr ? text : "");
}

bool CDSPStatePropertyValue::DeSerialize(Serialization::IReadDataStream& stream)
{
    std::unique_ptr<char[]> text;
    if (Serialization::ReadOwnedString(stream, "data", text) && text != nullptr && m_document.Parse(text.get()))
        return true;
    if (!stream.IsIncremental())
        m_document.Clear();
    // An incremental read counts as successful even when "data" is missing or cannot be parsed.
    return stream.IsIncremental();
}

void* CDSPStatePropertyValue::GetInterface(const char* interfaceId)
{
    // The pointer travels as void*, so it must be cast to exactly the stream type that the caller
    // casts it back to; a plain &m_document could point at another base.
    if (Core::StrEquals(interfaceId, WriteStreamId))
        return static_cast<Serialization::IWriteDataStream*>(&m_document);
    if (Core::StrEquals(interfaceId, ReadStreamId))
        return static_cast<Serialization::IReadDataStream*>(&m_document);
    return nullptr;
}

const void* CDSPStatePropertyValue::GetInterface(const char* interfaceId) const
{
    return const_cast<CDSPStatePropertyValue*>(this)->GetInterface(interfaceId);
}

CDSPStateProperty::CDSPStateProperty(Serialization::ISerializable* dspState, Core::ILock* lock)
    : m_dspState(dspState), m_lock(lock)
{
    CDSPStatePropertyValue initial;
    // Stores a first document for GetValue to write into. The base version is named because this
    // class's own SetValue would make the filter read its state from the empty document.
    CCaptureCustomProperty::SetValue(initial);
}

const DataModel::Objects::IDynamicPropertyValue& CDSPStateProperty::GetValue() const
{
    // Reading is not passive: with a state object, each call takes the lock and has the filter
    // write into the kept value again.
    const DataModel::Objects::IDynamicPropertyValue& value = CCaptureCustomProperty::GetValue();
    if (m_dspState != nullptr) {
        Core::CLockGuard guard(m_lock);
        // The kept value is this property's own object: the filter writes its state into it.
        auto* stream = static_cast<Serialization::IWriteDataStream*>(
            const_cast<DataModel::Objects::IDynamicPropertyValue&>(value).GetInterface(
                CDSPStatePropertyValue::WriteStreamId));
        if (stream != nullptr)
            m_dspState->Serialize(*stream);
    }
    return value;
}

void CDSPStateProperty::SetValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
    if (m_dspState != nullptr) {
        Core::CLockGuard guard(m_lock);
        auto* stream = static_cast<Serialization::IReadDataStream*>(
            const_cast<DataModel::Objects::IDynamicPropertyValue&>(value).GetInterface(
                CDSPStatePropertyValue::ReadStreamId));
        // A value that offers no read stream leaves the filter's state as it is but is still
        // stored below.
        if (stream != nullptr)
            m_dspState->DeSerialize(*stream);
    }
    CCaptureCustomProperty::SetValue(value);
}

} // namespace Tessik::Audio::Plugin

template class Tessik::Runtime::TStaticFactory<Tessik::Audio::Plugin::CDSPStatePropertyValue,
                                               Tessik::DataModel::Objects::IDynamicPropertyValue>;
