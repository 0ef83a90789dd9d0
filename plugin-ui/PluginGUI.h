// The plug-in editor as a host adapter sees it, and the record through which it reaches the plug-in. Only
// what the plug-in core calls so far; the skin-based editor completes it.
#pragma once

namespace Tessik::Audio::Plugin {

class IPluginGUIConnections
{
public:
    virtual ~IPluginGUIConnections() = default;
};

class IPluginGUI
{
public:
    // Null disconnects.
    virtual void Connect(IPluginGUIConnections* connections) = 0;
    virtual ~IPluginGUI() = default;
};

} // namespace Tessik::Audio::Plugin
