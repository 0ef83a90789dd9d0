// The system file dialogs asking for one file to open or to save: the settings, the dialog description
// built from them, the modal run and the chosen path as UTF-8. A caller makes one on the stack, sets what
// it needs, calls Show once and reads the result.
#pragma once

#include "core/CharString.h"
#include "platform/win/Dialogs.h"

#include <string>
#include <utility>
#include <vector>

namespace Tessik::GUI {
class IWidget;
} // namespace Tessik::GUI

namespace Tessik::GUI::Dialogs {

class CFileDialog
{
public:
    // In UTF-16 units: room for any full path of the file system with its terminator.
    static constexpr int kFileBufferUnits = 4096;

    virtual ~CFileDialog() = default;
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // e.g. ("Presets Files (*.preset)", "*.preset").
    void AddFilter(const char* description, const char* pattern);
    // Null clears; otherwise normalised, without a trailing separator.
    void SetInitialDirectory(const char* folder);
    // Null clears; otherwise normalised. May hold a folder part.
    void SetFileName(const char* name);
    // Null clears the title (the dialog's own shows).
    void SetTitle(const char* title);
    // Appended by the dialog to a name typed without one ("preset"); null gives none.
    void SetDefaultExtension(const char* extension);
    void SetFileMustExist(bool mustExist) { m_fileMustExist = mustExist; }

    // *path is null first; on success a new[] copy of the chosen full path (UTF-8), freed with
    // delete[]. False on cancel (no message) and on failure (after an error box owned by the owner).
    bool Show(Win::HWND owner, char** path);
    bool Show(const IWidget* owner, char** path);

    // The filter list of the description: each description and pattern with its zero, then two more zeros.
    static std::string BuildFilterList(const std::vector<std::pair<Core::CCharString, Core::CCharString>>& filters);

protected:
    CFileDialog() = default;
    // The dialog itself: open or save.
    virtual bool Run(Win::OPENFILENAMEW& description) = 0;

private:
    int m_folderThroughFileName = 1;
    int m_filterIndex = 0;
    Core::CCharString m_initialFolder;
    Core::CCharString m_fileName;
    Core::CCharString m_title;
    Core::CCharString m_defaultExtension;
    bool m_hasTitle = false;
    bool m_addToRecentDocuments = true;
    bool m_showReadOnlyBox = false;
    bool m_fileMustExist = true;
    std::vector<std::pair<Core::CCharString, Core::CCharString>> m_filters;
};

class CFileOpenDialog : public CFileDialog
{
public:
    CFileOpenDialog() = default;

protected:
    bool Run(Win::OPENFILENAMEW& description) override;
};

class CFileSaveDialog : public CFileDialog
{
public:
    CFileSaveDialog() = default;

protected:
    bool Run(Win::OPENFILENAMEW& description) override;
};

} // namespace Tessik::GUI::Dialogs
