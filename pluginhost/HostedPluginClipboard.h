// A hosted plug-in through the clipboard: the plug-in value, its custom name, the indices of its mapped
// parameters and the skin's extra object go as one copy, and come back as a new value, a name and a new
// mapping.
#pragma once

namespace Tessik::System {
class IClipboard;
}

namespace Tessik::Audio::PluginHost {

class CHostedParameterMapping;
class CPluginObjectFiles;
class CPluginReplacement;
class CPluginValueEdits;
struct CPluginActionObjects;

class CHostedPluginClipboard
{
public:
    // Every argument outlives the part.
    CHostedPluginClipboard(const CPluginActionObjects& bound, CPluginObjectFiles& objectFiles,
                           CPluginValueEdits& values, CHostedParameterMapping& mapping,
                           CPluginReplacement& replacement);
    CHostedPluginClipboard(const CHostedPluginClipboard&) = delete;
    CHostedPluginClipboard& operator=(const CHostedPluginClipboard&) = delete;

    // Each does nothing when what it needs is not bound or the clipboard holds no plug-in.
    void CopyPlugin();
    void CutPlugin();
    void PastePlugin();
    // PastePlugin, then the copied parameter indices mapped onto the free controls.
    void PastePluginWithMap();
    bool CanPaste() const;
    bool CanPasteWithMap() const;
    // Null: the system clipboard.
    void SetClipboard(System::IClipboard* clipboard) { m_clipboard = clipboard; }

private:
    System::IClipboard* Clipboard() const;

    const CPluginActionObjects& m_bound;
    CPluginObjectFiles& m_objectFiles;
    CPluginValueEdits& m_values;
    CHostedParameterMapping& m_mapping;
    CPluginReplacement& m_replacement;
    System::IClipboard* m_clipboard = nullptr;
};

} // namespace Tessik::Audio::PluginHost
