/*
 * Finds a model object's interface by identifier and reads a plug-in's index out of a property
 * identifier; neither function keeps state, and failure comes back as null or -1.
 */
#include "pluginhost/ObjectLookups.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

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

int MappingIndexFromPropertyId(const char* propertyId)
{
    std::string rest = propertyId != nullptr ? propertyId : "";
    static constexpr char kPrefix[] = "dsp.input_property";
    // The search restarts at the front each time, so a prefix formed by joining the text around an
    // erased one goes too. "dsp.input_property12.x" leaves "12.x", which reads as 12.
    for (std::size_t at = rest.find(kPrefix); at != std::string::npos; at = rest.find(kPrefix))
        rest.erase(at, sizeof(kPrefix) - 1);
    const char* start = rest.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    // ERANGE matters where long has 32 bits: strtol then clamps an oversized number to a value the
    // range checks would let through.
    if (end == start || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return -1;
    return static_cast<int>(value);
}

} // namespace Tessik::Audio::PluginHost
