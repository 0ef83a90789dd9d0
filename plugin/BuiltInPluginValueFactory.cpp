#include "plugin/BuiltInPluginValueFactory.h"

#include <atomic>

namespace Tessik::Audio::PluginHost {

namespace {
// Every instance of the library reads it, on whatever thread starts its core.
std::atomic<IBuiltInPluginValueFactory*> g_factory{nullptr};
} // namespace

IBuiltInPluginValueFactory* SetBuiltInPluginValueFactory(IBuiltInPluginValueFactory* factory)
{
    return g_factory.exchange(factory);
}

IBuiltInPluginValueFactory* GetBuiltInPluginValueFactory()
{
    return g_factory.load();
}

} // namespace Tessik::Audio::PluginHost
