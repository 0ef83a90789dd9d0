/*
 * Runs a modal system dialog for one file and returns the chosen path as UTF-8. The setters only
 * store settings; Show converts them to UTF-16, fills one dialog description and passes it to the
 * virtual Run, where the open and save classes differ. The description holds bare pointers into
 * Show's local strings and buffers, so these must live until Run returns. One buffer carries the
 * proposed name in and the chosen path out.
 */
#include "gui/FileDialog.h"

#include "core/FilePath.h"
#include "core/WideStringBuffer.h"
#include "gui/DpiContextScope.h"
#include "gui/PlatformShims.h"
#include "gui/Widget.h"
#include "platform/win/Error.h"
#include "platform/win/Version.h"

#include <cstring>
#include <memory>

namespace Tessik::GUI::Dialogs {

namespace {

Core::CCharString Normalized(const char* path)
{
    System::CFilePath file(path);
    file.Normalize();
    return Core::CCharString(file.GetPath());
}

// Null reads as empty, and a failed conversion also gives an empty string, so callers get no
// separate error.
std::u16string ToUtf16(const char* text)
{
    System::CWideStringBuffer buffer;
    const char16_t* wide = buffer.ToWide(text ? text : "");
    return wide ? std::u16string(wide) : std::u16string();
}

std::string ToUtf8(const char16_t* text)
{
    System::CWideStringBuffer buffer;
    const char* narrow = buffer.FromWideBuffered(text);
    return narrow ? std::string(narrow) : std::string();
}

// Copies with the terminator; false (and nothing copied) when it does not fit.
bool CopyInto(char16_t* buffer, int capacity, const std::u16string& text)
{
    // The terminator needs a unit of its own: with a capacity of 4096, a text of 4095 units fits
    // and one of 4096 is refused.
    if (static_cast<int>(text.size()) >= capacity)
        return false;
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return true;
}

// Windows 7 (6.1) or later: the dialog takes its folder from the name box.
bool TakesFolderFromNameBox()
{
    // The lowest byte is the major version and the next one the minor: 0x0106 reads as 6 and 1 and
    // passes, 0x0006 reads as 6.0 and does not.
    const Win::DWORD version = Win::GetVersion();
    const unsigned major = version & 0xFF;
    const unsigned minor = (version >> 8) & 0xFF;
    return major > 6 || (major == 6 && minor > 0);
}

// Each description and pattern with its zero, then two more zeros.
template <class String, class Convert>
String JoinFilters(const std::vector<std::pair<Core::CCharString, Core::CCharString>>& filters, Convert convert)
{
    // The pair ("A", "*.a") becomes A, 0, *.a, 0, 0, 0. The dialog stops reading at an empty
    // string, so the closing zeros must stay.
    String list;
    for (const auto& [description, pattern] : filters) {
        list += convert(description.GetCString());
        list.push_back(0);
        list += convert(pattern.GetCString());
        list.push_back(0);
    }
    list.append(2, 0);
    return list;
}

} // namespace

void CFileDialog::AddFilter(const char* description, const char* pattern)
{
    m_filters.emplace_back(Core::CCharString(description ? description : ""),
                           Core::CCharString(pattern ? pattern : ""));
}

void CFileDialog::SetInitialDirectory(const char* folder)
{
    m_initialFolder = folder ? Normalized(folder) : Core::CCharString("");
}

void CFileDialog::SetFileName(const char* name)
{
    m_fileName = name ? Normalized(name) : Core::CCharString("");
}

// Null and an empty title are kept apart by the flag, since both leave the stored string empty.
void CFileDialog::SetTitle(const char* title)
{
    m_hasTitle = title != nullptr;
    m_title = title ? title : "";
}

void CFileDialog::SetDefaultExtension(const char* extension)
{
    m_defaultExtension = extension ? extension : "";
}

std::string CFileDialog::BuildFilterList(const std::vector<std::pair<Core::CCharString, Core::CCharString>>& filters)
{
    return JoinFilters<std::string>(filters, [](const char* text) { return std::string(text); });
}

// A null widget gives a dialog without an owner window.
bool CFileDialog::Show(const IWidget* owner, char** path)
{
    return Show(owner ? owner->GetWindowHandle() : nullptr, path);
}

bool CFileDialog::Show(Win::HWND owner, char** path)
{
    // Cleared before anything can fail, so a caller may test or delete the pointer after every
    // outcome.
    if (path)
        *path = nullptr;
    if (!path)
        return false;
    auto file = std::make_unique<char16_t[]>(kFileBufferUnits);
    auto fileTitle = std::make_unique<char16_t[]>(kFileBufferUnits);
    const std::u16string defaultExtension = ToUtf16(m_defaultExtension.GetCString());
    const std::u16string title = ToUtf16(m_title.GetCString());

    Win::OPENFILENAMEW description;
    description.lStructSize = Win::OPENFILENAME_SIZE_VERSION_400;
    description.hwndOwner = owner;
    description.lpstrFile = file.get();
    description.nMaxFile = kFileBufferUnits;
    description.lpstrFileTitle = fileTitle.get();
    description.nMaxFileTitle = kFileBufferUnits;
    // The system counts filters from 1, so the stored index 0 selects the first pair.
    description.nFilterIndex = static_cast<Win::DWORD>(m_filterIndex + 1);
    // A null pointer, not an empty string, tells the dialog to append nothing.
    description.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
    description.lpstrTitle = m_hasTitle ? title.c_str() : nullptr;
    if (!m_showReadOnlyBox)
        description.Flags |= Win::OFN_HIDEREADONLY;
    if (!m_addToRecentDocuments)
        description.Flags |= Win::OFN_DONTADDTORECENT;
    if (m_fileMustExist)
        description.Flags |= Win::OFN_FILEMUSTEXIST;

    // Decides how the folder reaches the dialog: inside the name buffer when both conditions hold,
    // otherwise through lpstrInitialDir.
    const bool throughNameBox = m_folderThroughFileName && TakesFolderFromNameBox();
    // Declared outside the block because the description may keep a pointer to its text until the
    // dialog closes; parentFolder and filters follow the same rule.
    std::u16string initialFolder;
    if (m_initialFolder.GetLength() > 0) {
        initialFolder = ToUtf16(m_initialFolder.GetCString());
        description.lpstrInitialDir = initialFolder.c_str();
        if (throughNameBox) {
            // A name that does not fit would start the dialog somewhere else: refuse it instead.
            if (!CopyInto(file.get(), kFileBufferUnits, initialFolder + u"/."))
                return false;
            description.lpstrInitialDir = nullptr;
        }
    }
    std::u16string parentFolder;
    if (m_fileName.GetLength() > 0) {
        const std::string name = m_fileName.GetCString();
        // Overwrites whatever the folder step put in the buffer. A name that is too long ends the
        // call here, with no dialog and no error box.
        if (!CopyInto(file.get(), kFileBufferUnits, ToUtf16(name.c_str())))
            return false;
        const std::size_t separator = name.find_last_of('/');
        // Without the name box route, the name's own folder replaces the initial one:
        // "C:/a/b.preset" gives "C:/a/". A bare name has no separator and leaves the initial
        // folder in force.
        if (separator != std::string::npos && separator > 0 && !throughNameBox) {
            parentFolder = ToUtf16(name.substr(0, separator + 1).c_str());
            description.lpstrInitialDir = parentFolder.c_str();
        }
    }
    std::u16string filters;
    // With no filters the pointer is left alone, so the dialog never gets a list made only of
    // zeros.
    if (!m_filters.empty()) {
        filters = JoinFilters<std::u16string>(m_filters, &ToUtf16);
        description.lpstrFilter = filters.c_str();
    }

    bool chosen = false;
    {
        // The inner block limits the DPI context to the modal run; the scope object has ended
        // before the result is read or an error box is shown.
        CDpiContextScope perMonitor(-4);
        chosen = Run(description);
    }
    if (chosen) {
        // The dialog always terminates what it writes, and fails rather than cut a path.
        file[kFileBufferUnits - 1] = 0;
        const std::string chosenPath = ToUtf8(file.get());
        *path = new char[chosenPath.size() + 1];
        // The extra byte copies the terminator; the caller owns the array from here on.
        std::memcpy(*path, chosenPath.c_str(), chosenPath.size() + 1);
        return true;
    }
    const Win::DWORD lastError = Win::GetLastError();
    const Win::DWORD extendedError = Win::CommDlgExtendedError();
    // Zero means the user cancelled, which is no error and shows nothing. Any other code is
    // reported with the name buffer and folder the dialog was given.
    if (extendedError != 0) {
        file[kFileBufferUnits - 1] = 0;
        std::string text = "Failed to Open File Dialog. Error code:" + std::to_string(extendedError) + " / " +
                           std::to_string(lastError) + ")\nFile:" + ToUtf8(file.get()) + "\nDirectory:" +
                           (description.lpstrInitialDir ? ToUtf8(description.lpstrInitialDir) : std::string("NULL"));
        ShowErrorMessageBox(owner, text.c_str(), "System File Dialog Error");
    }
    return false;
}

bool CFileOpenDialog::Run(Win::OPENFILENAMEW& description)
{
    return Win::GetOpenFileNameW(&description) != Win::FALSE;
}

bool CFileSaveDialog::Run(Win::OPENFILENAMEW& description)
{
    // Added here because only saving can replace a file: the dialog then asks before it accepts an
    // existing name.
    description.Flags |= Win::OFN_OVERWRITEPROMPT;
    return Win::GetSaveFileNameW(&description) != Win::FALSE;
}

} // namespace Tessik::GUI::Dialogs
