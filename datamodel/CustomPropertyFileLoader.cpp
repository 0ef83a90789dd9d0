/*
 * Loads and saves a property's value through an object that the property's metadata creates for
 * the path's extension, used for one call. A loaded value passes the initialiser, then the
 * delay-load handler, then the property; one that finishes later reaches the property through the
 * handler instead.
 */
#include "datamodel/CustomPropertyFileLoader.h"

#include "core/CharString.h"
#include "core/FilePath.h"
#include "datamodel/MetadataItems.h"

namespace Tessik::DataModel::Objects {

namespace {

// The metadata's object for the extension's item (suffix "_file_loader" or "_file_saver"), else for "ANY";
// null when the path has no extension of at least one character.
template <class T>
T* CreateForExtension(const Runtime::INamedObjectsFactory& metadata, const char* path, const char* suffix)
{
    const std::unique_ptr<char[]> extension(System::CFilePath(path).GetExtension());
    // The extension comes with its dot: "take.WAV" gives ".WAV", and skipping one character leads
    // to "wav_file_loader". A bare dot is refused.
    if (extension == nullptr || extension[0] == '\0' || extension[1] == '\0')
        return nullptr;
    Core::CCharString name(extension.get() + 1);
    name.Append(suffix);
    name.ToLower();
    if (void* object = metadata.CreateObject(name.GetCString(), Runtime::TypeIdOf<T>, 0))
        return static_cast<T*>(object);
    // Not lowered, so the fallback is looked up with "ANY" in capitals.
    Core::CCharString any("ANY");
    any.Append(suffix);
    return static_cast<T*>(metadata.CreateObject(any.GetCString(), Runtime::TypeIdOf<T>, 0));
}

} // namespace

CCustomPropertyFileLoader::CCustomPropertyFileLoader(TICaptureCustomProperty* property, ICustomPropertyInit* init,
                                                     System::IThreadInvoker* loadInvoker)
    : m_property(property), m_init(init), m_handler(property, loadInvoker)
{
}

bool CCustomPropertyFileLoader::Load(const char* path)
{
    const Runtime::INamedObjectsFactory* metadata = m_property->GetInfo().GetMetadata();
    if (metadata == nullptr)
        return false;
    const TMetadataObject<IDynamicPropertyValueLoader> loader(
        CreateForExtension<IDynamicPropertyValueLoader>(*metadata, path, "_file_loader"), {metadata});
    if (loader == nullptr)
        return false;
    const std::unique_ptr<IDynamicPropertyValue> value(loader->Load(path));
    if (m_init != nullptr) {
        // Connect comes first so that the initialiser knows the property before it prepares the
        // value. Execute also receives null when the loader returned nothing.
        m_init->Connect(&m_property->GetInfo());
        m_init->Execute(value.get());
    }
    // Done before the null check, because a null value still ends the registration left by an
    // earlier load.
    m_handler.Watch(value.get());
    if (value == nullptr)
        return false;
    m_property->SetValue(*value);
    return true;
}

bool CCustomPropertyFileSaver::Save(const char* path) const
{
    const Runtime::INamedObjectsFactory* metadata = m_property->GetInfo().GetMetadata();
    if (metadata == nullptr)
        return false;
    const TMetadataObject<IDynamicPropertyValueSaver> saver(
        CreateForExtension<IDynamicPropertyValueSaver>(*metadata, path, "_file_saver"), {metadata});
    return saver != nullptr && saver->Save(m_property->GetValue(), path);
}

} // namespace Tessik::DataModel::Objects
