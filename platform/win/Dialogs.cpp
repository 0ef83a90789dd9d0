// The common-dialog entries translate the Win32 descriptions into provider requests and back; the
// default provider runs a dialog program out of process and keeps the thread's messages flowing.
#include "platform/win/Dialogs.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/win/Focus.h"
#include "platform/win/GdiObjects.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Modal.h"
#include "platform/win/ShellWindow.h"
#include "platform/win/Window.h"

extern char** environ;

namespace Tessik::Win {

namespace {

// Null selects the built-in provider. The pointer is borrowed and not deleted here, so an
// installed provider must outlive its use.
std::atomic<IDialogProvider*> g_dialogProvider{nullptr};
// Optional; without a source, or when it answers 0, the dialog program is started without
// --attach.
std::atomic<unsigned long (*)(HWND)> g_windowIds{nullptr};
// File and colour dialogs reset this on entry, so after a FALSE the value 0 means a cancel and
// anything else a failure. Folder dialogs leave it alone.
thread_local DWORD t_dialogError = 0;

std::string Narrow(const char* text)
{
    return text ? text : "";
}
std::string Narrow(const WCHAR* text)
{
    return text ? Detail::ToUtf8(text, -1) : "";
}

// Copies with a terminating zero when it fits in capacity characters.
bool Store(const std::string& text, char* buffer, std::size_t capacity)
{
    // The capacity includes the terminator: "abc" fits in 4 characters, "abcd" does not. On
    // failure the buffer is left as it was.
    if (!buffer || text.size() + 1 > capacity)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

bool Store(const std::string& text, WCHAR* buffer, std::size_t capacity)
{
    // The length is checked after conversion because UTF-16 units and UTF-8 bytes differ: "é" is
    // two bytes but one unit.
    const std::u16string wide = Detail::ToUtf16(text.c_str(), static_cast<int>(text.size()));
    if (!buffer || wide.size() + 1 > capacity)
        return false;
    std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    return true;
}

// Turns a byte offset in UTF-8 text into the caller's units. The unnamed pointer only picks the
// overload by buffer type; char callers count bytes, so nothing changes.
std::size_t UnitsBefore(const std::string&, std::size_t bytes, const char*)
{
    return bytes;
}
std::size_t UnitsBefore(const std::string& text, std::size_t bytes, const WCHAR*)
{
    // Converts just the prefix and counts its units, so the offset must not split a character. In
    // "/é/a.txt" the name starts at byte 4, which is unit 3.
    return Detail::ToUtf16(text.c_str(), static_cast<int>(bytes)).size();
}

// Reads the double-terminated Win32 list: "Text\0*.txt\0\0" gives the one pair ("Text", "*.txt").
// A null list gives no pairs.
template <typename Char>
std::vector<std::pair<std::string, std::string>> Filters(const Char* list)
{
    std::vector<std::pair<std::string, std::string>> filters;
    if (!list)
        return filters;
    // Pairs of texts up to an empty one.
    while (*list) {
        const Char* description = list;
        while (*list)
            ++list;
        ++list;
        // A description with no pattern after it ends the list and is dropped. Reading on would
        // step past the final terminator.
        if (!*list)
            break;
        const Char* pattern = list;
        while (*list)
            ++list;
        ++list;
        filters.emplace_back(Narrow(description), Narrow(pattern));
    }
    return filters;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Where the file part of a path starts.
std::size_t NameStart(const std::string& path)
{
    // "/a/b.txt" gives 3; a path without a separator gives 0, and one ending in a separator gives
    // its size, so the name is empty.
    std::size_t at = path.size();
    while (at > 0 && !IsSeparator(path[at - 1]))
        --at;
    return at;
}

// Fills a FileDialogRequest, asks the provider, then completes the extension and writes path and
// offsets back. The path is stored before the offsets, so a buffer that is too small leaves the
// offset fields untouched.
template <typename Char>
BOOL FileDialog(TOpenFileName<Char>* description, bool save)
{
    t_dialogError = 0;
    // The shorter version 400 size is accepted too, since the fields it lacks at the end of the
    // structure are not read here.
    if (!description || (description->lStructSize != sizeof(TOpenFileName<Char>) &&
                         description->lStructSize != OPENFILENAME_SIZE_VERSION_400)) {
        t_dialogError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!description->lpstrFile || description->nMaxFile == 0) {
        t_dialogError = CDERR_INITIALIZATION;
        return FALSE;
    }
    FileDialogRequest request;
    request.owner = description->hwndOwner;
    request.save = save;
    request.title = Narrow(description->lpstrTitle);
    request.filters = Filters(description->lpstrFilter);
    // The Win32 index counts from 1 and the request's from 0: 3 becomes 2, and both 0 and 1 select
    // the first filter.
    request.filterIndex = description->nFilterIndex > 0 ? static_cast<int>(description->nFilterIndex) - 1 : 0;
    request.mustExist = (description->Flags & OFN_FILEMUSTEXIST) != 0;
    request.overwritePrompt = save && (description->Flags & OFN_OVERWRITEPROMPT);
    request.folder = Narrow(description->lpstrInitialDir);
    // The file box may hold a name, a path, or a folder followed by "/." (or "\.").
    std::string file = Narrow(description->lpstrFile);
    // This must come before the split below, which would otherwise take "." as the file name.
    // "/home/a/." becomes the folder "/home/a" with no name.
    if (file.size() >= 2 && file.back() == '.' && IsSeparator(file[file.size() - 2])) {
        request.folder = file.substr(0, file.size() - 2);
        // With the text cleared, the split finds no separator and keeps the folder just set.
        file.clear();
    }
    const std::size_t nameStart = NameStart(file);
    // A folder inside the file box wins over lpstrInitialDir. The separator itself is cut off, so
    // "/a.txt" leaves an empty folder, which is put back as "/".
    if (nameStart > 0) {
        request.folder = file.substr(0, nameStart - 1);
        if (request.folder.empty())
            request.folder = "/";
    }
    request.fileName = file.substr(nameStart);
    request.defaultExtension = Narrow(description->lpstrDefExt);

    std::string path;
    const DialogAnswer answer = GetDialogProvider()->ChooseFile(request, &path);
    if (answer != DialogAnswer::Chosen) {
        t_dialogError = answer == DialogAnswer::Failed ? CDERR_INITIALIZATION : 0;
        return FALSE;
    }
    const std::string& extension = request.defaultExtension;
    const std::size_t start = NameStart(path);
    // The search starts at the name so that a dot in a folder does not count: "/a.b/report" with
    // "txt" becomes "/a.b/report.txt", while "report.v1" stays as it is. A file that had to exist
    // and does exist under its bare name also keeps it.
    if (!extension.empty() && path.find('.', start) == std::string::npos &&
        !(request.mustExist && Detail::PathExists(path))) {
        path += "." + extension;
        // The dialog asked about the name it was given; the file now meant may exist as well.
        if (request.overwritePrompt && Detail::PathExists(path)) {
            const std::string text = path.substr(NameStart(path)) + " already exists.\nDo you want to replace it?";
            const int replace = GetMessageBoxProvider()->ShowCustomMessageBox(
                request.owner, text.c_str(), request.title.empty() ? "Save" : request.title.c_str(),
                MB_ICONWARNING | MB_CUSTOMBUTTONS, "Replace\nCancel", 2);
            // Either button value counts as consent. Any other result leaves the error at 0, so
            // the caller sees a cancel and its structure is not changed.
            if (replace != IDCUSTOM1 && replace != IDOK)
                return FALSE; // a cancel
        }
    }
    if (!Store(path, description->lpstrFile, description->nMaxFile)) {
        // As Win32 reports it: the size needed, in the first units of the buffer.
        if (description->nMaxFile >= 2) {
            // Counted in the caller's units with the terminator: "/a/b.txt" needs 9.
            const std::size_t needed = UnitsBefore(path, path.size(), description->lpstrFile) + 1;
            description->lpstrFile[0] = static_cast<Char>(needed & 0xFFFF);
            description->lpstrFile[1] = 0;
        }
        t_dialogError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    const std::size_t nameAt = NameStart(path);
    // The last dot counts only inside the name. "/a/b.txt" gives name offset 3 and extension
    // offset 5; "/a.b/c" has no extension, so the offset is 6, the position of the terminator.
    const std::size_t dot = path.rfind('.');
    description->nFileOffset = static_cast<WORD>(UnitsBefore(path, nameAt, description->lpstrFile));
    description->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= nameAt
                                                        ? UnitsBefore(path, dot + 1, description->lpstrFile)
                                                        : UnitsBefore(path, path.size(), description->lpstrFile));
    // The title is optional: when it does not fit, its buffer is left alone and the call still
    // succeeds.
    if (description->lpstrFileTitle && description->nMaxFileTitle > 0)
        Store(path.substr(nameAt), description->lpstrFileTitle, description->nMaxFileTitle);
    return TRUE;
}

// The stand-in window of a running colour or folder dialog: what the hook and the callback talk to.
constexpr const char* kStandInClass = "Tessik::Win::CommonDialog";
// Values below 0xC000 are integer atoms, which can name a property without being registered first.
constexpr ATOM kColourProperty = 0xA000;

// The record behind the colour property: the current colour at byte offset 40, as callers expect it.
struct ColourRecord
{
    BYTE reserved[40] = {};
    COLORREF current = 0;
};
// Turns a change of layout into a build error; code reading at the raw offset would otherwise get
// other bytes without notice.
static_assert(offsetof(ColourRecord, current) == 40);

// Lives on the stack of the running dialog function while the window holds bare pointers into it,
// so DestroyStandIn must run before it goes out of scope.
struct StandIn
{
    std::string selection; // BFFM_SETSELECTION's folder
    ColourRecord colour;
};

LRESULT StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = reinterpret_cast<StandIn*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // A non-zero wParam says that lParam is a text path; the item-list form falls through to the
    // default handling. The text is copied, so the sender may release its buffer once the message
    // returns.
    if (state && lParam && wParam && (message == BFFM_SETSELECTIONA || message == BFFM_SETSELECTIONW)) {
        state->selection = message == BFFM_SETSELECTIONW ? Narrow(reinterpret_cast<const WCHAR*>(lParam))
                                                         : Narrow(reinterpret_cast<const char*>(lParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// May return null, and the dialog functions carry on with that handle; the hook preview and
// DestroyStandIn both check it with IsWindow.
HWND CreateDialogStandIn(HWND owner, StandIn* state)
{
    Detail::RegisterShellClass(kStandInClass, StandInProc);
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, kStandInClass, "", WS_POPUP, 0, 0, 0, 0,
                                  IsWindow(owner) ? owner : nullptr, nullptr, nullptr, nullptr);
    if (window) {
        // Attached only after creation, so messages handled during CreateWindowExA find no state
        // and take the default path.
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
        SetPropA(window, MAKEINTATOM(kColourProperty), &state->colour);
    }
    return window;
}

// A hook or callback may already have destroyed the window, in which case there is nothing to
// undo. Otherwise the links to the state go first, so messages sent during destruction cannot
// reach it.
void DestroyStandIn(HWND window)
{
    if (!IsWindow(window))
        return;
    RemovePropA(window, MAKEINTATOM(kColourProperty));
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
}

// Passes the colours a provider reports while its dialog is open on to the caller's hook. It owns
// none of its pointers and must not outlive the ColourDialog call that made it.
template <typename Char>
class CHookPreview final : public IColourPreview
{
public:
    CHookPreview(TChooseColor<Char>* description, HWND dialog, StandIn* state)
        : m_description(description), m_dialog(dialog), m_state(state)
    {
    }
    void Preview(COLORREF colour) override
    {
        // The record is updated before the hook runs, so a hook that calls GetChooseColorCurrent
        // on its dialog gets the new colour and not the previous one.
        m_state->colour.current = colour;
        if ((m_description->Flags & CC_ENABLEHOOK) && m_description->lpfnHook && IsWindow(m_dialog))
            m_description->lpfnHook(m_dialog, WM_COMMAND, 0, 0);
    }

private:
    TChooseColor<Char>* m_description;
    HWND m_dialog;
    StandIn* m_state;
};

template <typename Char>
BOOL ColourDialog(TChooseColor<Char>* description)
{
    t_dialogError = 0;
    if (!description || description->lStructSize != sizeof(TChooseColor<Char>)) {
        t_dialogError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    StandIn state;
    // Without CC_RGBINIT the dialog starts from 0, which is black, whatever rgbResult holds.
    const COLORREF initial = (description->Flags & CC_RGBINIT) ? description->rgbResult : 0;
    state.colour.current = initial;
    HWND dialog = CreateDialogStandIn(description->hwndOwner, &state);
    // The hook gets the description in lParam, as a Win32 colour hook expects, and runs before the
    // provider so that it can prepare its own state.
    if ((description->Flags & CC_ENABLEHOOK) && description->lpfnHook)
        description->lpfnHook(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(description));
    CHookPreview<Char> preview(description, dialog, &state);
    COLORREF chosen = initial;
    const DialogAnswer answer = GetDialogProvider()->ChooseColour(description->hwndOwner, initial, &preview, &chosen);
    // Done before the answer is looked at, so cancel, failure and success all release the window.
    DestroyStandIn(dialog);
    if (answer != DialogAnswer::Chosen) {
        t_dialogError = answer == DialogAnswer::Failed ? CDERR_INITIALIZATION : 0;
        return FALSE;
    }
    // Keeps the three colour bytes and clears the top byte of the COLORREF.
    description->rgbResult = chosen & 0xFFFFFF;
    return TRUE;
}

// An item list of the layer: the path in UTF-8 after a tag, in task memory.
constexpr char kItemTag[8] = {'T', 's', 'k', 'P', 'a', 't', 'h', 0};

// "/tmp" takes 13 bytes: 8 for the tag, 4 for the text and 1 for the terminator. The caller owns
// the block and releases it with CoTaskMemFree. Null means the allocation failed.
PIDLIST_ABSOLUTE MakeItemList(const std::string& path)
{
    auto* bytes = static_cast<char*>(CoTaskMemAlloc(sizeof kItemTag + path.size() + 1));
    if (!bytes)
        return nullptr;
    std::memcpy(bytes, kItemTag, sizeof kItemTag);
    std::memcpy(bytes + sizeof kItemTag, path.c_str(), path.size() + 1);
    return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

// Accepts only lists that start with all eight tag bytes, so a null list or one from elsewhere is
// refused and the output stays untouched.
bool PathOfItemList(PCIDLIST_ABSOLUTE list, std::string* path)
{
    const auto* bytes = reinterpret_cast<const char*>(list);
    if (!bytes || std::memcmp(bytes, kItemTag, sizeof kItemTag) != 0)
        return false;
    *path = bytes + sizeof kItemTag;
    return true;
}

// Returns null for a cancel and for a failure alike, and records no dialog error. On success the
// caller owns the returned list.
template <typename Char>
PIDLIST_ABSOLUTE FolderDialog(TBrowseInfo<Char>* description)
{
    if (!description)
        return nullptr;
    StandIn state;
    HWND dialog = CreateDialogStandIn(description->hwndOwner, &state);
    if (description->lpfn)
        description->lpfn(dialog, BFFM_INITIALIZED, 0, description->lParam);
    std::string path;
    const DialogAnswer answer = GetDialogProvider()->ChooseFolder(
        description->hwndOwner, Narrow(description->lpszTitle), state.selection, &path);
    DestroyStandIn(dialog);
    if (answer != DialogAnswer::Chosen)
        return nullptr;
    // Gives the last part of the path, so "/home/a" shows as "a". The buffer has no size field; it
    // must hold MAX_PATH characters.
    if (description->pszDisplayName)
        Store(path.substr(NameStart(path)), description->pszDisplayName, MAX_PATH);
    return MakeItemList(path);
}

// The buffer must hold MAX_PATH characters. A longer path gives FALSE and leaves it unchanged.
template <typename Char>
BOOL PathFromItemList(PCIDLIST_ABSOLUTE list, Char* buffer)
{
    std::string path;
    return PathOfItemList(list, &path) && Store(path, buffer, MAX_PATH) ? TRUE : FALSE;
}

} // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* description)
{
    return FileDialog(description, false);
}
BOOL GetOpenFileNameW(OPENFILENAMEW* description)
{
    return FileDialog(description, false);
}
BOOL GetSaveFileNameA(OPENFILENAMEA* description)
{
    return FileDialog(description, true);
}
BOOL GetSaveFileNameW(OPENFILENAMEW* description)
{
    return FileDialog(description, true);
}
// Reading the value does not clear it; it stays until the next file or colour dialog on the same
// thread.
DWORD CommDlgExtendedError()
{
    return t_dialogError;
}

BOOL ChooseColorA(CHOOSECOLORA* description)
{
    return ColourDialog(description);
}
BOOL ChooseColorW(CHOOSECOLORW* description)
{
    return ColourDialog(description);
}

BOOL GetChooseColorCurrent(HWND dialog, COLORREF* colour)
{
    const auto* record = static_cast<const ColourRecord*>(GetPropA(dialog, MAKEINTATOM(kColourProperty)));
    if (!record || !colour)
        return FALSE;
    *colour = record->current;
    return TRUE;
}

PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* description)
{
    return FolderDialog(description);
}
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* description)
{
    return FolderDialog(description);
}
BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, LPSTR path)
{
    return PathFromItemList(list, path);
}
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path)
{
    return PathFromItemList(list, path);
}

// ---- The default provider ----

namespace Detail {

// Any stat failure reads as absent, including a folder that may not be searched. Links are
// followed, so one with a missing target does not exist here.
bool PathExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

bool IsFolderPath(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// The regular-file test is needed because folders usually carry execute permission too and would
// pass access() alone.
bool Executable(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The first match in PATH order wins; an empty result means the program was not found.
std::string OnPath(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "";
    std::size_t start = 0;
    // The bound includes the size so that the last entry is handled like the others: "/a:/b"
    // starts entries at 0 and 3, then 6 ends the loop.
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string folder = all.substr(start, end - start);
        // An empty entry is the working folder, which is no place to take a program from.
        if (!folder.empty() && folder[0] == '/') {
            const std::string candidate = folder + "/" + name;
            if (Executable(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

// A folder, or a file in it, handed over as an option's value: the value is in the same argument, so
// nothing in it is read as an option.
std::string FolderForStart(const std::string& folder, const std::string& name)
{
    std::string start = folder;
    // "/home/a" and "b.txt" give "/home/a/b.txt". With an empty name the trailing slash stays,
    // marking the value as a folder to open, and an empty folder gives the name alone.
    if (!start.empty() && start.back() != '/')
        start += '/';
    return start + name;
}

// A positional argument that could be taken for an option.
std::string Positional(const std::string& text)
{
    // "-x" becomes "./-x", which names the same file but no longer starts with a dash.
    return !text.empty() && text[0] == '-' ? "./" + text : text;
}

// Splits at semicolons, trims blanks and drops empty parts: "*.txt; *.md;" with a space as
// separator becomes "*.txt *.md".
std::string Patterns(const std::string& patterns, char separator)
{
    std::string out;
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        if (end == std::string::npos)
            end = patterns.size();
        std::string one = patterns.substr(start, end - start);
        while (!one.empty() && one.front() == ' ')
            one.erase(0, 1);
        while (!one.empty() && one.back() == ' ')
            one.pop_back();
        if (!one.empty()) {
            if (!out.empty())
                out += separator;
            out += one;
        }
        start = end + 1;
    }
    return out;
}

std::string HexColour(COLORREF colour)
{
    // Exactly "#rrggbb" and its terminator. A COLORREF keeps red in its lowest byte, so 0x0000FF
    // is written as "#ff0000".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

// Asks about the top-level ancestor, so a control passed as owner still attaches the dialog to its
// main window. Empty text means there is no parent to name.
std::string ParentId(HWND owner)
{
    unsigned long (*source)(HWND) = g_windowIds.load();
    const unsigned long id = source && owner ? source(GetAncestor(owner, GA_ROOT)) : 0;
    return id ? std::to_string(id) : std::string();
}

// Without a line break, find() returns npos and the whole output is taken.
std::string FirstLine(const std::string& output)
{
    std::string line = output.substr(0, output.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Looks for the program on each call, so one installed while the process runs is picked up by the
// next dialog. Only the LayerDialogs() fallback receives the colour preview; a dialog program
// reports just its final colour.
class CExternalDialogs final : public IDialogProvider
{
public:
    DialogAnswer ChooseFile(const FileDialogRequest& request, std::string* path) override
    {
        std::string program;
        const DialogProgram kind = FindDialogProgram(&program);
        if (kind == DialogProgram::None)
            return LayerDialogs().ChooseFile(request, path);
        return Run(request.owner, program, FileDialogArguments(kind, request, ParentId(request.owner)), path);
    }
    DialogAnswer ChooseFolder(HWND owner, const std::string& title, const std::string& folder,
                              std::string* path) override
    {
        std::string program;
        const DialogProgram kind = FindDialogProgram(&program);
        if (kind == DialogProgram::None)
            return LayerDialogs().ChooseFolder(owner, title, folder, path);
        return Run(owner, program, FolderDialogArguments(kind, title, folder, ParentId(owner)), path);
    }
    DialogAnswer ChooseColour(HWND owner, COLORREF initial, IColourPreview* preview, COLORREF* colour) override
    {
        std::string program;
        const DialogProgram kind = FindDialogProgram(&program);
        if (kind == DialogProgram::None)
            return LayerDialogs().ChooseColour(owner, initial, preview, colour);
        std::string text;
        const DialogAnswer answer = Run(owner, program, ColourDialogArguments(kind, initial, ParentId(owner)), &text);
        if (answer != DialogAnswer::Chosen)
            return answer;
        // Output that is no colour counts as a failure, not a cancel, so the caller gets an error
        // code.
        return ParseColour(text, colour) ? DialogAnswer::Chosen : DialogAnswer::Failed;
    }

private:
    static DialogAnswer Run(HWND owner, const std::string& program, const std::vector<std::string>& arguments,
                            std::string* answer)
    {
        std::string output;
        int exitCode = -1;
        // False covers a program that could not be started, was stopped early or died from a
        // signal, so there is no exit code to judge.
        if (!RunDialogProgram(owner, program, arguments, &output, &exitCode))
            return DialogAnswer::Failed;
        // Both programs answer 1 for a cancel; anything else but 0 is a failure.
        if (exitCode == 1)
            return DialogAnswer::Cancelled;
        if (exitCode != 0)
            return DialogAnswer::Failed;
        *answer = FirstLine(output);
        // A clean exit with an empty first line is treated as a cancel, so Chosen comes with text
        // in the answer.
        return answer->empty() ? DialogAnswer::Cancelled : DialogAnswer::Chosen;
    }
};

} // namespace

// Prefers zenity and falls back to kdialog. The path is written only when one is found and may be
// null if just the kind matters.
DialogProgram FindDialogProgram(std::string* path)
{
    std::string found = OnPath("zenity");
    DialogProgram kind = DialogProgram::Zenity;
    if (found.empty()) {
        found = OnPath("kdialog");
        kind = DialogProgram::KDialog;
    }
    if (found.empty())
        return DialogProgram::None;
    if (path)
        *path = found;
    return kind;
}

std::vector<std::string> FileDialogArguments(DialogProgram program, const FileDialogRequest& request,
                                             const std::string& parentId)
{
    // The chosen filter goes first: both programs start with the first one.
    std::vector<std::pair<std::string, std::string>> filters = request.filters;
    // Moves one filter to the front and keeps the others in order: index 2 of A, B, C, D gives C,
    // A, B, D. Index 0 or one past the list changes nothing.
    if (request.filterIndex > 0 && static_cast<std::size_t>(request.filterIndex) < filters.size())
        std::rotate(filters.begin(), filters.begin() + request.filterIndex, filters.begin() + request.filterIndex + 1);
    const std::string start = FolderForStart(request.folder, request.fileName);
    if (program == DialogProgram::KDialog) {
        // This is argv[0]; the full path of the program is passed to the spawn call separately.
        std::vector<std::string> arguments{"kdialog"};
        if (!parentId.empty())
            arguments.push_back("--attach=" + parentId);
        if (!request.title.empty())
            arguments.push_back("--title=" + request.title);
        arguments.push_back(request.save ? "--getsavefilename" : "--getopenfilename");
        // kdialog takes the start path as a positional argument, hence the guard against a leading
        // dash and "." when there is none.
        arguments.push_back(Positional(start.empty() ? "." : start));
        // kdialog takes all filters in a single argument, one per line with the patterns first,
        // such as "*.txt *.md|Text".
        std::string filter;
        for (const auto& [description, patterns] : filters) {
            if (!filter.empty())
                filter += '\n';
            filter += Patterns(patterns, ' ') + "|" + description;
        }
        if (!filter.empty())
            arguments.push_back(filter);
        return arguments;
    }
    std::vector<std::string> arguments{"zenity", "--file-selection"};
    if (!parentId.empty())
        arguments.push_back("--attach=" + parentId);
    if (request.save) {
        arguments.push_back("--save");
        if (request.overwritePrompt)
            arguments.push_back("--confirm-overwrite");
    }
    if (!request.title.empty())
        arguments.push_back("--title=" + request.title);
    if (!start.empty())
        arguments.push_back("--filename=" + start);
    // zenity wants one option per filter with the description first, such as "--file-filter=Text |
    // *.txt *.md".
    for (const auto& [description, patterns] : filters)
        arguments.push_back("--file-filter=" + description + " | " + Patterns(patterns, ' '));
    return arguments;
}

std::vector<std::string> FolderDialogArguments(DialogProgram program, const std::string& title,
                                               const std::string& folder, const std::string& parentId)
{
    // The empty name keeps the slash at the end, so the dialog opens inside the folder. An empty
    // folder stays empty and is handled separately below.
    const std::string start = FolderForStart(folder, "");
    if (program == DialogProgram::KDialog) {
        std::vector<std::string> arguments{"kdialog"};
        if (!parentId.empty())
            arguments.push_back("--attach=" + parentId);
        if (!title.empty())
            arguments.push_back("--title=" + title);
        arguments.push_back("--getexistingdirectory");
        arguments.push_back(Positional(start.empty() ? "." : start));
        return arguments;
    }
    std::vector<std::string> arguments{"zenity", "--file-selection", "--directory"};
    if (!parentId.empty())
        arguments.push_back("--attach=" + parentId);
    if (!title.empty())
        arguments.push_back("--title=" + title);
    if (!start.empty())
        arguments.push_back("--filename=" + start);
    return arguments;
}

std::vector<std::string> ColourDialogArguments(DialogProgram program, COLORREF initial, const std::string& parentId)
{
    if (program == DialogProgram::KDialog) {
        std::vector<std::string> arguments{"kdialog"};
        if (!parentId.empty())
            arguments.push_back("--attach=" + parentId);
        arguments.push_back("--getcolor");
        arguments.push_back("--default=" + HexColour(initial));
        return arguments;
    }
    std::vector<std::string> arguments{"zenity", "--color-selection", "--show-palette",
                                       "--color=" + HexColour(initial)};
    if (!parentId.empty())
        arguments.push_back("--attach=" + parentId);
    return arguments;
}

// Accepts "#rrggbb", "#rrrrggggbbbb", "rgb(r,g,b)" and "rgba(r,g,b,a)", which must fill the whole
// text. On failure the output is untouched.
bool ParseColour(const std::string& text, COLORREF* colour)
{
    unsigned r = 0, g = 0, b = 0;
    char end = 0;
    // The final %c catches leftovers: a result of 4 means a character remained after the digits.
    // Two hex digits cannot exceed 255, so this form needs no further work.
    if (text.size() == 7 && text[0] == '#' && std::sscanf(text.c_str() + 1, "%2x%2x%2x%c", &r, &g, &b, &end) == 3) {
    } else if (text.size() == 13 && text[0] == '#' &&
               std::sscanf(text.c_str() + 1, "%4x%4x%4x%c", &r, &g, &b, &end) == 3) {
        // Keeps the high byte of each 16-bit channel: ffff becomes ff and 8080 becomes 80.
        r >>= 8;
        g >>= 8;
        b >>= 8;
    } else {
        double a = 0;
        int used = 0;
        // %n stores how much was read and does not add to the result. "rgb(1,2,3" still returns 3
        // but leaves used at 0, so the size comparison refuses a missing bracket as well as
        // trailing text.
        const bool rgb = std::sscanf(text.c_str(), "rgb(%u,%u,%u)%n", &r, &g, &b, &used) == 3 &&
                         static_cast<std::size_t>(used) == text.size();
        const bool rgba = !rgb && std::sscanf(text.c_str(), "rgba(%u,%u,%u,%lf)%n", &r, &g, &b, &a, &used) == 4 &&
                          static_cast<std::size_t>(used) == text.size();
        // Channels above 255 are refused, not clamped. The alpha value is read only to recognise
        // the form and is then dropped.
        if ((!rgb && !rgba) || r > 255 || g > 255 || b > 255)
            return false;
    }
    if (colour)
        *colour = RGB(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
    return true;
}

// Blocks the caller but dispatches its thread's messages until the program closes its output.
// Output is appended to the string; exitCode is set only when true is returned.
bool RunDialogProgram(HWND owner, const std::string& program, const std::vector<std::string>& arguments,
                      std::string* output, int* exitCode)
{
    if (arguments.empty())
        return false;
    std::vector<char*> argv;
    // The pointers lead into the argument strings, which must stay unchanged until the spawn call
    // is done.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The host's preloads and library paths are not the dialog's.
    std::vector<char*> envp;
    // The lengths 16 and 11 include the "=", so only variables with exactly these names are left
    // out. The child gets a filtered list and this process keeps its own environment.
    for (char** variable = environ; variable && *variable; ++variable)
        if (std::strncmp(*variable, "LD_LIBRARY_PATH=", 16) != 0 && std::strncmp(*variable, "LD_PRELOAD=", 11) != 0)
            envp.push_back(*variable);
    envp.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec keeps both original descriptors out of the child; the copy that dup2 makes as
    // its standard output does not inherit the flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // Returns an error number directly instead of setting errno, so the result itself is tested.
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // The child has its own copy by now, so the write end is closed here as well. Left open, it
    // would keep read() from reporting the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return false;
    }
    // Non-blocking, so that a read with nothing to fetch returns at once and the loop can go back
    // to the messages.
    const int fd = pipeFds[0];
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    // Modal for the owner as any dialog: disabled while the program runs, focus given back after.
    const HWND root = owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
    // Remembered so that an owner that was already disabled is not enabled by closing this dialog.
    const bool wasEnabled = root && IsWindowEnabled(root);
    if (root)
        EnableWindow(root, FALSE);
    bool killed = false;
    MSG msg;
    // Each round takes one message if there is one, and only with an empty queue checks the owner
    // and reads the pipe. It ends at the end of the output, on a read error, on WM_QUIT or when
    // the owner is gone.
    for (;;) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The quit message has been removed from the queue, so it is posted again with its
                // exit code for the caller's own message loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                ::kill(child, SIGTERM);
                killed = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        if (root && !IsWindow(root)) { // the owner went away: so does its dialog
            ::kill(child, SIGTERM);
            killed = true;
            break;
        }
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            output->append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        // Zero means that no write end is left open, which is the usual end once the program
        // exits.
        if (got == 0)
            break;
        if (errno == EINTR)
            continue;
        // EAGAIN only means there is no output yet and leads to the wait below; other errors end
        // the reading.
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            break;
        // Reached only when both the queue and the pipe had nothing, so the thread sleeps here and
        // does not spin.
        MsgWaitForMultipleDescriptors(1, &fd, INFINITE);
    }
    ::close(fd);
    int status = 0;
    // Collects the exit status, so no zombie remains, and repeats the call when a signal
    // interrupts it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Checked again because a handler run by the loop may have destroyed the owner.
    if (root && IsWindow(root)) {
        EnableWindow(root, wasEnabled ? TRUE : FALSE);
        SetFocus(root);
    }
    // A child ended by a signal has no exit code, so it is reported as a failed run.
    if (killed || !WIFEXITED(status))
        return false;
    *exitCode = WEXITSTATUS(status);
    return true;
}

// The function is called on the thread that opens a dialog; null turns attaching off again.
void SetNativeWindowIdSource(unsigned long (*source)(HWND window))
{
    g_windowIds.store(source);
}

} // namespace Detail

// Returns the previous provider so that a caller can put it back later; null, in either direction,
// stands for the default one.
IDialogProvider* SetDialogProvider(IDialogProvider* provider)
{
    return g_dialogProvider.exchange(provider);
}

IDialogProvider* GetDialogProvider()
{
    // Built on first use and kept until the process exits, so the returned pointer stays valid
    // between calls.
    static Detail::CExternalDialogs external;
    IDialogProvider* provider = g_dialogProvider.load();
    return provider ? provider : &external;
}

} // namespace Tessik::Win
