// The hosted plug-in's own preset files through the system's open and save dialogs, starting on the last
// file chosen.
#pragma once

#include "pluginhost/PluginActionObjects.h"

#include <string>

namespace Tessik::GUI::Dialogs {
class CFileDialog;
} // namespace Tessik::GUI::Dialogs

namespace Tessik::Audio::PluginHost {

class CHostedPresetFiles
{
public:
    // bound outlives the preset files.
    explicit CHostedPresetFiles(const CPluginActionObjects& bound) : m_bound(bound) {}

    // Each does nothing when the plug-in reads or writes no preset files; a failure is reported.
    void LoadPresetFile();
    void SavePresetFile();
    const std::string& GetLastPresetFile() const { return m_lastPresetFile; }
    // Another plug-in starts again from its default folder.
    void Forget() { m_lastPresetFile.clear(); }

private:
    void ReportPresetFileError(const char* text, const char* caption) const;
    template <class TFiles>
    void SetUpPresetDialog(GUI::Dialogs::CFileDialog& dialog, const TFiles& files) const;

    const CPluginActionObjects& m_bound;
    std::string m_lastPresetFile;
};

} // namespace Tessik::Audio::PluginHost
