// The layer's own dialogs, for machines without a dialog program: a file and folder chooser (a folder
// list, a name field, the filter) and a colour picker (a palette with a live preview), drawn and run by
// the layer as modal windows of the caller's window.
#include "platform/win/Dialogs.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <vector>

#include "platform/win/Focus.h"
#include "platform/win/Gdi.h"
#include "platform/win/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Modal.h"
#include "platform/win/Mouse.h"
#include "platform/win/Paint.h"
#include "platform/win/ShellDrawing.h"
#include "platform/win/ShellWindow.h"
#include "platform/win/Window.h"

namespace Tessik::Win::Detail {

namespace {

constexpr const char* kDialogClass = "Tessik::Win::OwnDialog";
constexpr int kRow = 22;
constexpr int kMargin = 12;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;

enum class Mode
{
    Open,
    Save,
    Folder,
    Colour
};

struct Entry
{
    std::string name;
    bool folder = false;
};

// The root already ends in a slash, so "/" and "etc" give "/etc" and not "//etc".
std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// "/srv/data" gives "/srv"; "/srv" and "/" both give "/", so going up stops at the root.
std::string Parent(const std::string& folder)
{
    const std::size_t slash = folder.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? "/" : folder.substr(0, slash);
}

// Changes ASCII letters only. The bytes of other UTF-8 characters pass unchanged, so the text
// stays valid but those letters still compare by case.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return text;
}

// "*.*" stands for every file, as the filter lists are written.
bool Matches(const std::string& name, const std::string& patterns)
{
    // No pattern means no filter; List passes an empty string when the request has no filters.
    if (patterns.empty())
        return true;
    std::size_t start = 0;
    // Runs up to and including the end, so the last pattern needs no semicolon: "*.png; *.jpg" is
    // cut at 5, then read from 6 to its end at 12, and start becomes 13.
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        if (end == std::string::npos)
            end = patterns.size();
        std::string pattern = patterns.substr(start, end - start);
        // Drops the blanks after a semicolon. A pattern of blanks alone becomes empty and matches
        // nothing.
        pattern.erase(0, pattern.find_first_not_of(' '));
        // Taken before fnmatch, which would want a dot in the name for "*.*" and so hide a file
        // such as README.
        if (pattern == "*.*" || pattern == "*" ||
            (!pattern.empty() && ::fnmatch(Lower(pattern).c_str(), Lower(name).c_str(), 0) == 0))
            return true;
        start = end + 1;
    }
    return false;
}

// All the state of one open dialog. It lives on the stack of the Choose call that runs it, and the
// window reaches it through GWLP_USERDATA, so it must outlive the modal loop. Input handlers
// change it and Paint draws from it.
struct Dialog
{
    Mode mode = Mode::Open;
    FileDialogRequest request;
    std::string folder;
    std::vector<Entry> entries; // ".." first when there is a parent
    // Index into entries, -1 when the list is empty.
    int selected = 0;
    // Index of the entry drawn in the first row; KeepVisible moves it after a key.
    int top = 0;
    std::string name;
    // The first half of a surrogate pair, kept until WM_CHAR brings the second.
    char16_t highSurrogate = 0;
    // Index into the request's filters, meaningful only when there are any.
    int filter = 0;
    // The colour picker.
    std::vector<COLORREF> palette;
    // Index into the palette, -1 while the colour is not one of its swatches.
    int swatch = -1;
    COLORREF colour = 0;
    // Belongs to the caller and may be null; Pick checks it before the call.
    IColourPreview* preview = nullptr;
    // The outcome.
    bool running = true;
    // Tells the two endings apart: set with running cleared it is OK, otherwise the dialog was
    // cancelled.
    bool chosen = false;
    std::string path;
    // Layout, client coordinates.
    RECT list, nameField, filterLine, ok, cancel, grid;
    // Whole rows that fit the list, worked out once by Run.
    int visibleRows = 0;
};

// The palette, the drawing, the arrow keys and the click test all count in this width, and
// MakePalette's hue table must have as many entries.
constexpr int kColumns = 8;
constexpr int kSwatch = 26;

// Gives 48 colours row by row, index = row * kColumns + column, the order Paint and OnClick rely
// on. Run sizes the grid for exactly six rows.
std::vector<COLORREF> MakePalette()
{
    std::vector<COLORREF> palette;
    // Six rows: greys, then hues at four strengths and a dark row.
    for (int i = 0; i < kColumns; ++i) {
        // Spreads the greys evenly from black to white: 0, 36, 72 and so on, with the last at 7 *
        // 255 / 7 = 255.
        const int v = i * 255 / (kColumns - 1);
        palette.push_back(RGB(v, v, v));
    }
    const int hues[kColumns][3] = {{255, 0, 0},   {255, 128, 0}, {255, 230, 0}, {0, 190, 0},
                                   {0, 200, 200}, {0, 90, 255},  {130, 0, 255}, {230, 0, 160}};
    // Two tints towards white, the pure hues, two shades towards black.
    const double tints[5] = {0.3, 0.65, 1.0, 0.7, 0.45};
    for (int row = 0; row < 5; ++row)
        for (const auto& hue : hues) {
            const double t = tints[row];
            // The first two rows mix with white, the others scale towards black. A channel of 0
            // becomes 255 - 255 * 0.3 = 178 in the first row, and one of 255 becomes 114 in the
            // last.
            auto channel = [&](int c) { return static_cast<int>(row < 2 ? 255 - (255 - c) * t : c * t); };
            palette.push_back(RGB(std::clamp(channel(hue[0]), 0, 255), std::clamp(channel(hue[1]), 0, 255),
                                  std::clamp(channel(hue[2]), 0, 255)));
        }
    return palette;
}

// Reads the folder again from scratch, so pointers and references into entries are invalid
// afterwards. Mode, request, filter and folder must be set before the call.
void List(Dialog& dialog)
{
    dialog.entries.clear();
    if (dialog.folder != "/")
        dialog.entries.push_back(Entry{"..", true});
    std::vector<Entry> folders, files;
    // A folder that cannot be opened still shows "..", so the user can go back up.
    if (DIR* dir = ::opendir(dialog.folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.empty() || name[0] == '.') // hidden entries and the folder itself
                continue;
            const bool folder = IsFolderPath(Join(dialog.folder, name));
            // When folders are being chosen the filter does not apply, and files are left out
            // altogether below.
            const std::string patterns = dialog.request.filters.empty() || dialog.mode == Mode::Folder
                                             ? std::string()
                                             : dialog.request.filters[static_cast<std::size_t>(dialog.filter)].second;
            if (folder)
                folders.push_back(Entry{name, true});
            else if (dialog.mode != Mode::Folder && Matches(name, patterns))
                files.push_back(Entry{name, false});
        }
        ::closedir(dir);
    }
    // Ignores case for ASCII letters, so "alpha" comes before "Beta". Folders and files are sorted
    // apart to keep the folders on top.
    auto byName = [](const Entry& a, const Entry& b) { return Lower(a.name) < Lower(b.name); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    dialog.entries.insert(dialog.entries.end(), folders.begin(), folders.end());
    dialog.entries.insert(dialog.entries.end(), files.begin(), files.end());
    dialog.selected = dialog.entries.empty() ? -1 : 0;
    dialog.top = 0;
}

// The typed name is left alone, so a name for saving survives browsing through folders.
void Enter(Dialog& dialog, const std::string& folder)
{
    dialog.folder = folder;
    List(dialog);
}

// Clearing running is what ends the modal loop in Run; path and chosen are read after it.
void Finish(Dialog& dialog, const std::string& path)
{
    dialog.path = path;
    dialog.chosen = true;
    dialog.running = false;
}

std::string Shown(const std::string& path)
{
    // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole text is returned.
    return path.substr(path.find_last_of('/') + 1);
}

// OK: the typed name (or the selected entry) is checked as the request asks.
void Accept(HWND window, Dialog& dialog)
{
    // The colour has been kept up to date by Pick, so there is nothing to check.
    if (dialog.mode == Mode::Colour) {
        dialog.chosen = true;
        dialog.running = false;
        return;
    }
    const Entry* entry = dialog.selected >= 0 ? &dialog.entries[static_cast<std::size_t>(dialog.selected)] : nullptr;
    // A selected subfolder is the answer; with ".." or nothing selected it is the folder being
    // shown.
    if (dialog.mode == Mode::Folder) {
        Finish(dialog,
               entry && entry->folder && entry->name != ".." ? Join(dialog.folder, entry->name) : dialog.folder);
        return;
    }
    std::string name = dialog.name;
    // With nothing typed the selected entry is used; ".." stands for no name, and OK then does
    // nothing.
    if (name.empty() && entry)
        name = entry->name == ".." ? std::string() : entry->name;
    if (name.empty())
        return;
    // A leading slash means a full path. The name field refuses typed slashes, so such a name
    // comes from the request's fileName.
    std::string path = name[0] == '/' ? name : name == ".." ? Parent(dialog.folder) : Join(dialog.folder, name);
    // A name typed without an extension means the default one, unless it names something as it is.
    const std::string& extension = dialog.request.defaultExtension;
    // With the default "txt", "report" becomes "report.txt" unless something called "report"
    // exists, such as a folder to open. "v1.2" has a dot and stays as it is.
    if (!extension.empty() && name.find('.') == std::string::npos && !PathExists(path))
        path += "." + extension;
    // A folder is opened rather than returned. The name is cleared so that the next OK goes by the
    // selection in the new list.
    if (IsFolderPath(path)) {
        dialog.name.clear();
        Enter(dialog, path);
        return;
    }
    // Returning without Finish keeps the dialog open with the name still in the field.
    if (dialog.mode == Mode::Open && dialog.request.mustExist && !PathExists(path)) {
        MessageBoxA(window, (Shown(path) + "\nThe file was not found. Check the name and try again.").c_str(),
                    dialog.request.title.empty() ? "Open" : dialog.request.title.c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    if (dialog.mode == Mode::Save && dialog.request.overwritePrompt && PathExists(path)) {
        const int answer = GetMessageBoxProvider()->ShowCustomMessageBox(
            window, (Shown(path) + " already exists.\nDo you want to replace it?").c_str(),
            dialog.request.title.empty() ? "Save" : dialog.request.title.c_str(), MB_ICONWARNING | MB_CUSTOMBUTTONS,
            "Replace\nCancel", 2);
        // Any answer other than Replace or a plain OK leaves the file alone and returns to the
        // dialog.
        if (answer != IDCUSTOM1 && answer != IDOK)
            return;
    }
    Finish(dialog, path);
}

// Shared by keys and clicks. An index outside the palette is ignored.
void Pick(Dialog& dialog, int swatch)
{
    if (swatch < 0 || swatch >= static_cast<int>(dialog.palette.size()))
        return;
    dialog.swatch = swatch;
    const COLORREF colour = dialog.palette[static_cast<std::size_t>(swatch)];
    // The mark has moved already, but the preview hears only of a colour that really changes.
    if (colour == dialog.colour)
        return;
    dialog.colour = colour;
    if (dialog.preview)
        dialog.preview->Preview(colour);
}

// Scrolls just as far as needed: with 11 rows and top 0, selecting entry 11 moves top to 1.
void KeepVisible(Dialog& dialog)
{
    if (dialog.selected < dialog.top)
        dialog.top = dialog.selected;
    if (dialog.visibleRows > 0 && dialog.selected >= dialog.top + dialog.visibleRows)
        dialog.top = dialog.selected - dialog.visibleRows + 1;
    // An empty list has selected -1, which the first test would copy into top.
    dialog.top = std::max(0, dialog.top);
}

bool Inside(const RECT& rect, POINT point)
{
    // Right and bottom edges are outside, so neighbouring areas share no point and a point in the
    // grid always divides into a valid row and column.
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Handles Escape and Return for every mode, then splits into the palette and the list. The caller
// redraws afterwards.
void OnKey(HWND window, Dialog& dialog, WPARAM key)
{
    if (key == VK_ESCAPE) {
        // chosen stays false, so this ends as cancelled.
        dialog.running = false;
        return;
    }
    if (key == VK_RETURN) {
        Accept(window, dialog);
        return;
    }
    if (dialog.mode == Mode::Colour) {
        const int count = static_cast<int>(dialog.palette.size());
        // While no swatch is marked, the first arrow key marks swatch 0 instead of moving.
        int at = dialog.swatch < 0 ? 0 : dialog.swatch;
        if (dialog.swatch >= 0) {
            if (key == VK_LEFT)
                at = (at + count - 1) % count;
            else if (key == VK_RIGHT)
                at = (at + 1) % count;
            else if (key == VK_UP)
                at = (at + count - kColumns) % count;
            else if (key == VK_DOWN)
                at = (at + kColumns) % count;
        }
        // Moves wrap round the 48 swatches: up from 3 is (3 + 48 - 8) % 48 = 43, and down from 43
        // comes back to 3. Adding count first keeps the remainder from going negative.
        if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN)
            Pick(dialog, at);
        return;
    }
    const int count = static_cast<int>(dialog.entries.size());
    if (key == VK_UP && dialog.selected > 0)
        --dialog.selected;
    else if (key == VK_DOWN && dialog.selected + 1 < count)
        ++dialog.selected;
    else if (key == VK_HOME && count > 0)
        dialog.selected = 0;
    else if (key == VK_END && count > 0)
        dialog.selected = count - 1;
    else if (key == VK_BACK && !dialog.name.empty()) {
        // One character, not one byte, of the UTF-8 name.
        do
            dialog.name.pop_back();
        while (!dialog.name.empty() && (static_cast<unsigned char>(dialog.name.back()) & 0xC0) == 0x80);
    } else if (key == VK_F4 && !dialog.request.filters.empty() && dialog.mode != Mode::Folder) {
        // Goes round the filters and starts again after the last. List then puts the selection
        // back on the first entry.
        dialog.filter = (dialog.filter + 1) % static_cast<int>(dialog.request.filters.size());
        List(dialog);
    } else
        return;
    // A file chosen in the list is the name to take.
    if ((key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END) && dialog.mode == Mode::Save &&
        dialog.selected >= 0 && !dialog.entries[static_cast<std::size_t>(dialog.selected)].folder)
        dialog.name = dialog.entries[static_cast<std::size_t>(dialog.selected)].name;
    KeepVisible(dialog);
}

void OnClick(HWND window, Dialog& dialog, POINT point)
{
    if (Inside(dialog.ok, point)) {
        Accept(window, dialog);
        return;
    }
    if (Inside(dialog.cancel, point)) {
        dialog.running = false;
        return;
    }
    if (dialog.mode == Mode::Colour) {
        // Whole rows are counted before multiplying: a point 60 right and 30 down is 30 / 26 = 1
        // row and 60 / 26 = 2 columns, swatch 1 * 8 + 2 = 10.
        if (Inside(dialog.grid, point))
            Pick(dialog, (point.y - dialog.grid.top) / kSwatch * kColumns + (point.x - dialog.grid.left) / kSwatch);
        return;
    }
    if (Inside(dialog.filterLine, point) && !dialog.request.filters.empty() && dialog.mode != Mode::Folder) {
        // Uses the key's own path, so clicking the line and pressing F4 do the same.
        OnKey(window, dialog, VK_F4);
        return;
    }
    if (Inside(dialog.list, point)) {
        // The 2 is the gap Paint leaves above the first row. With top 3, a click 50 below the
        // list's edge is 3 + 48 / 22 = entry 5.
        const int row = dialog.top + (point.y - dialog.list.top - 2) / kRow;
        if (row < 0 || row >= static_cast<int>(dialog.entries.size()))
            return;
        const Entry& entry = dialog.entries[static_cast<std::size_t>(row)];
        // A second click on a folder opens it.
        if (row == dialog.selected && entry.folder) {
            // The new path is built as a separate string before Enter empties the entries, so it
            // does not depend on entry, which is invalid after the call.
            Enter(dialog, entry.name == ".." ? Parent(dialog.folder) : Join(dialog.folder, entry.name));
            return;
        }
        dialog.selected = row;
        if (!entry.folder)
            dialog.name = entry.name;
    }
}

// Draws the whole client area from the dialog's state each time. The positions must agree with the
// arithmetic in OnClick, or clicks would hit something other than what is shown.
void Paint(HWND window, Dialog& dialog)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (!dc)
        return;
    RECT client;
    GetClientRect(window, &client);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT), face = GetSysColor(COLOR_BTNFACE);
    const COLORREF frame = GetSysColor(COLOR_BTNSHADOW), window_ = GetSysColor(COLOR_WINDOW);
    FillColour(dc, client, face);
    FrameColour(dc, client, frame);
    // The old font is put back before EndPaint, as GDI expects of a borrowed device context.
    HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    char title[256];
    GetWindowTextA(window, title, sizeof title);
    DrawUtf8(dc, title, RECT{kMargin, 8, client.right - kMargin, 8 + kRow}, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
             text);
    if (dialog.mode == Mode::Colour) {
        for (std::size_t i = 0; i < dialog.palette.size(); ++i) {
            const int x = dialog.grid.left + static_cast<int>(i % kColumns) * kSwatch;
            const int y = dialog.grid.top + static_cast<int>(i / kColumns) * kSwatch;
            // Two pixels are left free around each colour, which gives the marked swatch room for
            // its highlight frame.
            const RECT cell{x + 2, y + 2, x + kSwatch - 2, y + kSwatch - 2};
            FillColour(dc, cell, dialog.palette[i]);
            FrameColour(dc, cell, frame);
            if (static_cast<int>(i) == dialog.swatch)
                FrameColour(dc, RECT{x, y, x + kSwatch, y + kSwatch}, GetSysColor(COLOR_HIGHLIGHT));
        }
        const RECT sample{dialog.grid.right + 16, dialog.grid.top + 2, client.right - kMargin, dialog.grid.top + 80};
        FillColour(dc, sample, dialog.colour);
        FrameColour(dc, sample, frame);
        char hex[16];
        // A COLORREF keeps red in its lowest byte, so the channels are taken out one by one:
        // 0x0000FF is shown as #FF0000.
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", GetRValue(dialog.colour), GetGValue(dialog.colour),
                      GetBValue(dialog.colour));
        DrawUtf8(dc, hex, RECT{sample.left, sample.bottom + 6, sample.right, sample.bottom + 6 + kRow},
                 DT_SINGLELINE | DT_CENTER | DT_NOPREFIX, text);
    } else {
        DrawUtf8(dc, dialog.folder, RECT{kMargin, 8 + kRow, client.right - kMargin, 8 + 2 * kRow},
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, GetSysColor(COLOR_GRAYTEXT));
        FillColour(dc, dialog.list, window_);
        FrameColour(dc, dialog.list, frame);
        for (int row = 0; row < dialog.visibleRows; ++row) {
            const int index = dialog.top + row;
            // The list may be shorter than the space for it; the rest stays blank.
            if (index >= static_cast<int>(dialog.entries.size()))
                break;
            const Entry& entry = dialog.entries[static_cast<std::size_t>(index)];
            const RECT line{dialog.list.left + 1, dialog.list.top + 2 + row * kRow, dialog.list.right - 1,
                            dialog.list.top + 2 + (row + 1) * kRow};
            COLORREF ink = text;
            if (index == dialog.selected) {
                FillColour(dc, line, GetSysColor(COLOR_HIGHLIGHT));
                ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
            }
            DrawUtf8(dc, entry.folder ? entry.name + "/" : entry.name,
                     RECT{line.left + 8, line.top, line.right - 8, line.bottom},
                     DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, ink);
        }
        if (dialog.mode != Mode::Folder) {
            DrawUtf8(dc, "Name:", RECT{kMargin, dialog.nameField.top, dialog.nameField.left, dialog.nameField.bottom},
                     DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, text);
            FillColour(dc, dialog.nameField, window_);
            FrameColour(dc, dialog.nameField, frame);
            // The bar stands for a caret. It is fixed at the end because typing and Backspace work
            // only there.
            DrawUtf8(dc, dialog.name + "|",
                     RECT{dialog.nameField.left + 6, dialog.nameField.top, dialog.nameField.right - 6,
                          dialog.nameField.bottom},
                     DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, text);
            if (!dialog.request.filters.empty())
                DrawUtf8(dc,
                         "Type: " + dialog.request.filters[static_cast<std::size_t>(dialog.filter)].first +
                             (dialog.request.filters.size() > 1 ? "   (F4 or click: next type)" : ""),
                         dialog.filterLine, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, text);
        }
    }
    const char* okLabel = dialog.mode == Mode::Save     ? "Save"
                          : dialog.mode == Mode::Open   ? "Open"
                          : dialog.mode == Mode::Folder ? "Select"
                                                        : "OK";
    DrawPushButton(dc, dialog.ok, okLabel, true, false, false, true);
    DrawPushButton(dc, dialog.cancel, "Cancel", false, false, false, true);
    SelectObject(dc, previous);
    EndPaint(window, &paint);
}

// Turns window messages into the handlers above. The Dialog pointer is absent while the window is
// being created and again once Run has cleared it, and default handling applies then.
LRESULT DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!dialog)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        Paint(window, *dialog);
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only add flicker.
        return 1;
    case WM_GETDLGCODE:
        // Claims every key, so arrows, Return and Escape reach OnKey instead of serving as dialog
        // navigation.
        return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        OnKey(window, *dialog, wParam);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_CHAR:
        // Return, Backspace and Escape also arrive as characters below 0x20; OnKey has acted on
        // the key already, so they must not enter the name.
        if (wParam >= 0x20 && wParam != 0x7F && dialog->mode != Mode::Folder && dialog->mode != Mode::Colour) {
            const char16_t unit = static_cast<char16_t>(wParam);
            // A character beyond the first plane comes as two units.
            if (unit >= 0xD800 && unit < 0xDC00) {
                dialog->highSurrogate = unit;
            } else if (unit >= 0xDC00 && unit < 0xE000) {
                // Both halves are converted together: 0xD83D and 0xDE00 become the one character
                // U+1F600. A second half with no first is dropped.
                const char16_t pair[2] = {dialog->highSurrogate, unit};
                if (dialog->highSurrogate)
                    dialog->name += ToUtf8(pair, 2);
                dialog->highSurrogate = 0;
            } else if (unit != '/') {
                dialog->name += ToUtf8(&unit, 1);
            }
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONDOWN:
        OnClick(window, *dialog, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_CLOSE:
        // Only ends the loop. Default handling would destroy the window here, while Run does that
        // itself after detaching the dialog.
        dialog->running = false;
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Creates the window, lays it out, and blocks until running is cleared. False means only that no
// window could be made; whether the user chose something is in dialog.chosen.
bool Run(HWND owner, const std::string& title, Dialog& dialog, int width, int height)
{
    RegisterShellClass(kDialogClass, DialogProc);
    const POINT at = CentredOn(owner, width, height);
    HWND window = CreateWindowExA(0, kDialogClass, title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, at.x, at.y, width,
                                  height, owner && IsWindow(owner) ? owner : nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return false;
    // Laid out from the bottom up: at 540 by 420 the buttons start at 420 - 12 - 28 = 380, the
    // list runs from 56 to 314, and the name and filter lines fill the space between.
    const int buttonsTop = height - kMargin - kButtonHeight;
    dialog.ok = RECT{width - kMargin - 2 * kButtonWidth - 8, buttonsTop, width - kMargin - kButtonWidth - 8,
                     buttonsTop + kButtonHeight};
    dialog.cancel = RECT{width - kMargin - kButtonWidth, buttonsTop, width - kMargin, buttonsTop + kButtonHeight};
    const int listTop = 8 + 2 * kRow + 4;
    const int listBottom = dialog.mode == Mode::Folder ? buttonsTop - 10 : buttonsTop - 10 - 2 * (kRow + 6);
    dialog.list = RECT{kMargin, listTop, width - kMargin, listBottom};
    // In that layout (314 - 56 - 4) / 22 gives 11 rows. At least one is kept, however small the
    // window.
    dialog.visibleRows = std::max(1, (listBottom - listTop - 4) / kRow);
    dialog.nameField = RECT{kMargin + 50, listBottom + 6, width - kMargin, listBottom + 6 + kRow + 2};
    dialog.filterLine = RECT{kMargin, dialog.nameField.bottom + 6, width - kMargin, dialog.nameField.bottom + 6 + kRow};
    dialog.grid = RECT{kMargin, 8 + kRow + 8, kMargin + kColumns * kSwatch, 8 + kRow + 8 + 6 * kSwatch};
    // Attached after the layout is complete, so no handler sees rectangles that have not been set.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&dialog));
    ShowWindow(window, SW_SHOW);
    SetFocus(window);
    RunModalLoop(window, &dialog.running, true);
    // The window may be gone already when the loop ends. Otherwise the pointer is cleared first,
    // so messages sent during destruction do not reach the dialog.
    if (IsWindow(window)) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    return true;
}

// Takes the wanted folder if it is an absolute path to an existing one, else HOME, else the root.
std::string StartFolder(const std::string& folder)
{
    if (!folder.empty() && folder[0] == '/' && IsFolderPath(folder))
        return folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    const char* home = std::getenv("HOME");
    return home && IsFolderPath(home) ? home : "/";
}

class CLayerDialogs final : public IDialogProvider
{
public:
    // Mode, request and filter are filled in before Enter, since List reads all three to decide
    // what to show.
    DialogAnswer ChooseFile(const FileDialogRequest& request, std::string* path) override
    {
        Dialog dialog;
        dialog.mode = request.save ? Mode::Save : Mode::Open;
        dialog.request = request;
        // An index outside the filters falls back to the first one, so List and Paint can use it
        // unchecked.
        dialog.filter =
            request.filterIndex >= 0 && static_cast<std::size_t>(request.filterIndex) < request.filters.size()
                ? request.filterIndex
                : 0;
        dialog.name = request.fileName;
        Enter(dialog, StartFolder(request.folder));
        const std::string title = !request.title.empty() ? request.title : request.save ? "Save File" : "Open File";
        return Answer(Run(request.owner, title, dialog, 540, 420), dialog, path);
    }
    DialogAnswer ChooseFolder(HWND owner, const std::string& title, const std::string& folder,
                              std::string* path) override
    {
        Dialog dialog;
        dialog.mode = Mode::Folder;
        Enter(dialog, StartFolder(folder));
        return Answer(Run(owner, title.empty() ? "Select Folder" : title, dialog, 480, 380), dialog, path);
    }
    DialogAnswer ChooseColour(HWND owner, COLORREF initial, IColourPreview* preview, COLORREF* colour) override
    {
        Dialog dialog;
        dialog.mode = Mode::Colour;
        dialog.palette = MakePalette();
        // Drops the top byte, which RGB leaves at zero, so that the search in the palette can find
        // an equal colour.
        dialog.colour = initial & 0xFFFFFF;
        dialog.preview = preview;
        const auto found = std::find(dialog.palette.begin(), dialog.palette.end(), dialog.colour);
        if (found != dialog.palette.end())
            dialog.swatch = static_cast<int>(found - dialog.palette.begin());
        std::string unused;
        // The size follows from the grid: 24 + 208 + 140 = 372 wide and 250 high, which leaves 16
        // between the swatches and the buttons.
        const DialogAnswer answer = Answer(Run(owner, "Colour", dialog, 2 * kMargin + kColumns * kSwatch + 140,
                                               8 + kRow + 8 + 6 * kSwatch + 16 + kButtonHeight + kMargin),
                                           dialog, &unused);
        // The caller's colour is written only on OK. If no swatch was picked, that is the initial
        // colour again.
        if (answer == DialogAnswer::Chosen)
            *colour = dialog.colour;
        return answer;
    }

private:
    // Maps the run to its three results: no window is Failed, closed without OK is Cancelled. The
    // path is written only for Chosen, so a cancelled call leaves the caller's value as it was.
    static DialogAnswer Answer(bool ran, const Dialog& dialog, std::string* path)
    {
        if (!ran)
            return DialogAnswer::Failed;
        if (!dialog.chosen)
            return DialogAnswer::Cancelled;
        *path = dialog.path;
        return DialogAnswer::Chosen;
    }
};

} // namespace

IDialogProvider& LayerDialogs()
{
    // One shared object is enough, as the class has no fields and each call keeps its state in a
    // Dialog of its own.
    static CLayerDialogs dialogs;
    return dialogs;
}

} // namespace Tessik::Win::Detail
