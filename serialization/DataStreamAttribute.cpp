/*
 * Passes nested objects to the stream under the holder's name, or runs them directly on the stream
 * when the name is empty.
 */
#include "serialization/DataStreamAttribute.h"

namespace Tessik::Serialization {

bool CReadDataStreamAttribute::ReadObject(IDeSerialize& object)
{
    return m_name.IsEmpty() ? object.DeSerialize(*m_stream) : m_stream->ReadObject(Name(), object);
}

bool CWriteDataStreamAttribute::SetObject(const ISerialize& object)
{
    return m_name.IsEmpty() ? object.Serialize(*m_stream) : m_stream->WriteObject(Name(), object);
}

} // namespace Tessik::Serialization
