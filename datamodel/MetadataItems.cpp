/*
 * Reads single metadata values by creating the named item under a read-only interface, copying its
 * value out and releasing it. When a read returns false, the caller's value is left untouched.
 */
#include "datamodel/MetadataItems.h"

#include "datamodel/CaptureObjectIds.h"

namespace Tessik::DataModel {

namespace {

template <class I, class F>
bool ReadItem(const Runtime::INamedObjectsFactory* metadata, const char* name, F read)
{
    if (metadata == nullptr || name == nullptr)
        return false;
    const char* const id = Runtime::TypeIdOf<I>;
    void* object = metadata->CreateObject(name, id, 0);
    if (object == nullptr)
        return false;
    // The callback has to take what it needs now, since the object is released right after it;
    // release uses the same identifier as creation.
    read(*static_cast<I*>(object));
    metadata->ReleaseObject(object, id);
    return true;
}

} // namespace

bool ReadMetadataNumber(const Runtime::INamedObjectsFactory* metadata, const char* name, double& value)
{
    return ReadItem<Objects::TIConstCaptureParam>(
        metadata, name, [&](const Objects::TIConstCaptureParam& item) { value = item.GetValue(); });
}

bool ReadMetadataText(const Runtime::INamedObjectsFactory* metadata, const char* name, Core::CCharString& value)
{
    return ReadItem<Objects::TIConstCaptureString>(
        metadata, name, [&](const Objects::TIConstCaptureString& item) { value = item.GetValue(); });
}

} // namespace Tessik::DataModel
