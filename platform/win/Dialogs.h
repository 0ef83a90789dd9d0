// The common dialogs: file open and save, folder selection and colour choice, in the shapes the
// framework calls them, behind one provider. The default provider runs zenity or kdialog (found on PATH)
// out of process while the calling thread keeps handling its messages, and the layer's own simple
// dialogs when neither is installed; tests install a scripted provider.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/win/Com.h"
#include "platform/win/Types.h"

namespace Tessik::Win {

using WCHAR = char16_t;
using LPCWSTR = const WCHAR*;
using LPWSTR = WCHAR*;

constexpr UINT WM_INITDIALOG = 0x0110;

// ---- File dialogs ----

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_DONTADDTORECENT = 0x02000000;

constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Texts are UTF-8 in the A form, UTF-16 in the W form. lpstrFilter is a list of description and pattern
// texts, each with its zero, ended by a further zero (patterns separated by ";").
template <typename Char>
struct TOpenFileName
{
    DWORD lStructSize = sizeof(TOpenFileName);
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    const Char* lpstrFilter = nullptr;
    Char* lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;
    Char* lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    Char* lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    const Char* lpstrInitialDir = nullptr;
    const Char* lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    const Char* lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    LPOFNHOOKPROC lpfnHook = nullptr;
    const Char* lpTemplateName = nullptr;
    void* pvReserved = nullptr;
    DWORD dwReserved = 0;
    DWORD FlagsEx = 0;
};
using OPENFILENAMEA = TOpenFileName<char>;
using OPENFILENAMEW = TOpenFileName<WCHAR>;
// The size without the fields added after Windows NT 4: accepted as well.
constexpr DWORD OPENFILENAME_SIZE_VERSION_400 = 136;
static_assert(sizeof(OPENFILENAMEW) == 152);

// The chosen path goes into lpstrFile (and its name into lpstrFileTitle). The dialog starts in
// lpstrInitialDir, or in the folder an lpstrFile of "folder/." (or "folder\.") names, or in the folder
// part of a file name given in lpstrFile. A name chosen without an extension gets lpstrDefExt.
// FALSE on cancel (CommDlgExtendedError 0) and on failure (CommDlgExtendedError non-zero).
BOOL GetOpenFileNameA(OPENFILENAMEA* description);
BOOL GetOpenFileNameW(OPENFILENAMEW* description);
BOOL GetSaveFileNameA(OPENFILENAMEA* description);
BOOL GetSaveFileNameW(OPENFILENAMEW* description);
DWORD CommDlgExtendedError();

// ---- Colour dialog ----

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
constexpr DWORD CC_ENABLEHOOK = 0x00000010;
constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

template <typename Char>
struct TChooseColor
{
    DWORD lStructSize = sizeof(TChooseColor);
    HWND hwndOwner = nullptr;
    HWND hInstance = nullptr;
    COLORREF rgbResult = 0;
    COLORREF* lpCustColors = nullptr;
    DWORD Flags = 0;
    LPARAM lCustData = 0;
    LPCCHOOKPROC lpfnHook = nullptr;
    const Char* lpTemplateName = nullptr;
};
using CHOOSECOLORA = TChooseColor<char>;
using CHOOSECOLORW = TChooseColor<WCHAR>;
static_assert(sizeof(CHOOSECOLORW) == 72);

// With CC_ENABLEHOOK the hook gets WM_INITDIALOG (lParam the description) and then WM_COMMAND each time
// the colour being chosen changes; GetChooseColorCurrent (or the dialog's property 0xA000, whose record
// holds the colour at byte offset 40) gives that colour. TRUE with rgbResult when confirmed.
BOOL ChooseColorA(CHOOSECOLORA* description);
BOOL ChooseColorW(CHOOSECOLORW* description);
// The colour a running colour dialog's window currently shows.
BOOL GetChooseColorCurrent(HWND dialog, COLORREF* colour);

// ---- Folder selection ----

struct ITEMIDLIST;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;
using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_EDITBOX = 0x0010;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
// Sent to the browser's window: wParam TRUE, lParam the folder's path.
constexpr UINT BFFM_SETSELECTIONA = 0x0400 + 102;
constexpr UINT BFFM_SETSELECTIONW = 0x0400 + 103;

template <typename Char>
struct TBrowseInfo
{
    HWND hwndOwner = nullptr;
    PCIDLIST_ABSOLUTE pidlRoot = nullptr;
    Char* pszDisplayName = nullptr; // 260 characters
    const Char* lpszTitle = nullptr;
    UINT ulFlags = 0;
    BFFCALLBACK lpfn = nullptr;
    LPARAM lParam = 0;
    int iImage = 0;
};
using BROWSEINFOA = TBrowseInfo<char>;
using BROWSEINFOW = TBrowseInfo<WCHAR>;
static_assert(sizeof(BROWSEINFOW) == 64);

constexpr int MAX_PATH = 260;

// The callback gets BFFM_INITIALIZED (lParam the description's lParam) and may answer with
// BFFM_SETSELECTION. The item list (freed with CoTaskMemFree) names the chosen folder; null on cancel.
PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* description);
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* description);
// Into a buffer of MAX_PATH characters; FALSE when the path does not fit.
BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, LPSTR path);
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path);

// ---- The provider ----

enum class DialogAnswer
{
    Chosen,
    Cancelled,
    Failed
};

struct FileDialogRequest
{
    HWND owner = nullptr;
    bool save = false;
    std::string title;                                        // empty: the provider's own
    std::vector<std::pair<std::string, std::string>> filters; // description, patterns ("*.a;*.b")
    int filterIndex = 0;                                      // 0-based
    std::string folder;                                       // empty: the provider's choice
    std::string fileName;                                     // without folder
    std::string defaultExtension;                             // for a name typed without one
    bool mustExist = false;
    bool overwritePrompt = false;
};

// Told of each colour the user looks at before confirming.
class IColourPreview
{
public:
    virtual void Preview(COLORREF colour) = 0;

protected:
    ~IColourPreview() = default;
};

class IDialogProvider
{
public:
    virtual ~IDialogProvider() = default;
    // Modal for the request's owner; the answer's path is absolute, UTF-8.
    virtual DialogAnswer ChooseFile(const FileDialogRequest& request, std::string* path) = 0;
    virtual DialogAnswer ChooseFolder(HWND owner, const std::string& title, const std::string& folder,
                                      std::string* path) = 0;
    virtual DialogAnswer ChooseColour(HWND owner, COLORREF initial, IColourPreview* preview, COLORREF* colour) = 0;
};

// Not owned; null restores the default. Returns the one installed before (null for the default).
IDialogProvider* SetDialogProvider(IDialogProvider* provider);
// The installed provider or the default; never null.
IDialogProvider* GetDialogProvider();

namespace Detail {

// The default provider's programs, looked up on PATH when a dialog opens.
enum class DialogProgram
{
    None,
    Zenity,
    KDialog
};
DialogProgram FindDialogProgram(std::string* path);

// The argument vectors the default provider runs (argument 0 is the program's name).
std::vector<std::string> FileDialogArguments(DialogProgram program, const FileDialogRequest& request,
                                             const std::string& parentId);
std::vector<std::string> FolderDialogArguments(DialogProgram program, const std::string& title,
                                               const std::string& folder, const std::string& parentId);
std::vector<std::string> ColourDialogArguments(DialogProgram program, COLORREF initial, const std::string& parentId);
// "#rrggbb", "#rrrrggggbbbb", "rgb(r,g,b)" or "rgba(r,g,b,a)"; false for anything else.
bool ParseColour(const std::string& text, COLORREF* colour);

// Runs the program with the arguments (no shell; LD_LIBRARY_PATH and LD_PRELOAD removed from its
// environment) while the calling thread keeps dispatching its messages, the owner disabled; its
// standard output is collected. False when it could not be started or did not exit normally.
bool RunDialogProgram(HWND owner, const std::string& program, const std::vector<std::string>& arguments,
                      std::string* output, int* exitCode);

// The display back end names the desktop window of a layer window (for dialogs to stay above it).
void SetNativeWindowIdSource(unsigned long (*source)(HWND window));

bool PathExists(const std::string& path);
bool IsFolderPath(const std::string& path);

// The default provider's fallback when no dialog program is installed: the layer's own dialogs.
IDialogProvider& LayerDialogs();

} // namespace Detail

} // namespace Tessik::Win
