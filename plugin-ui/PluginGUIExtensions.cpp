/*
 * Holds the installed extension record as one atomic pointer, null until set, kept inside a
 * function so that static initialisers elsewhere can already use it.
 */
#include "plugin-ui/PluginGUIExtensions.h"

#include <atomic>

namespace Tessik::Audio::Plugin {

namespace {

std::atomic<const CPluginGUIExtensions*>& Extensions()
{
    static std::atomic<const CPluginGUIExtensions*> extensions{nullptr};
    return extensions;
}

} // namespace

void SetPluginGUIExtensions(const CPluginGUIExtensions* extensions)
{
    Extensions().store(extensions);
}

const CPluginGUIExtensions* GetPluginGUIExtensions()
{
    return Extensions().load();
}

} // namespace Tessik::Audio::Plugin
