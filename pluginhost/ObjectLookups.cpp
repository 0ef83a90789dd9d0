#include "pluginhost/ObjectLookups.h"

namespace Tessik::Audio::PluginHost {

void* FindObjectInterface(AppEngine::IAppModelConnect& model, const char* identifier, Core::IMessageLog* log,
                          const char* typeName, const char* interfaceId)
{
    Runtime::IDynamicObject* object = model.GetObject(identifier);
    if (object == nullptr) {
        Runtime::LogUnknownObject(log, identifier);
        return nullptr;
    }
    // The const form, as every lookup of the model asks; the object itself is writable.
    const Runtime::IDynamicObject& view = *object;
    void* result = const_cast<void*>(view.GetInterface(interfaceId));
    if (result == nullptr)
        Runtime::LogWrongObjectType(log, identifier, typeName);
    return result;
}

} // namespace Tessik::Audio::PluginHost
