// Loading a custom property from a file and saving it to one, through the loaders and savers that the
// property's metadata provides for the file's extension ("wav_file_loader"), or for any file
// ("ANY_file_loader").
#pragma once

#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CustomPropertyDelayLoadHandler.h"
#include "datamodel/FileLoaderSaver.h"

#include <memory>

namespace Tessik::DataModel::Objects {

class CCustomPropertyFileLoader : public virtual IFileLoader
{
public:
    // Takes the initialiser (may be null); the property is not owned.
    CCustomPropertyFileLoader(TICaptureCustomProperty* property, ICustomPropertyInit* init,
                              System::IThreadInvoker* loadInvoker);

    // False, without a message, when the property has no metadata, the path no usable extension, no loader
    // is provided or the loader gives no value.
    bool Load(const char* path) override;

    CCustomPropertyDelayLoadHandler<TICaptureCustomProperty>& GetDelayLoadHandler() { return m_handler; }

private:
    TICaptureCustomProperty* m_property;
    std::unique_ptr<ICustomPropertyInit> m_init;
    CCustomPropertyDelayLoadHandler<TICaptureCustomProperty> m_handler;
};

class CCustomPropertyFileSaver : public virtual IFileSaver
{
public:
    explicit CCustomPropertyFileSaver(const TIConstCaptureCustomProperty* property) : m_property(property) {}

    bool Save(const char* path) const override;

private:
    const TIConstCaptureCustomProperty* m_property;
};

} // namespace Tessik::DataModel::Objects
