/*
 * Runs two modal system dialogs, the colour chooser and the folder browser, each with the thread's
 * DPI context switched around the dialog call alone. For colours, Show keeps a record on its stack
 * and hands its address to the hook, which compares the dialog's current colour with the last one
 * reported and previews the changes. For folders, the start path travels as callback data, and the
 * chosen item list comes back as a path string.
 */
#include "gui/ColorDialog.h"

#include "core/FilePath.h"
#include "core/WideStringBuffer.h"
#include "gui/DpiContextScope.h"
#include "gui/Widget.h"
#include "platform/win/Com.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Gdi.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

#include <cstring>

namespace Tessik::GUI::Dialogs {

namespace {

// What the hook of one running colour dialog needs. Kept per dialog (as a property of its window), so
// that dialogs of several plug-in instances open at once never preview into each other's callback.
struct CColourRecord
{
    // Null when the caller wants no preview, and again once the dialog has returned; the hook then
    // reports nothing.
    IColorDialogCallback* callback = nullptr;
    Win::COLORREF last = 0;
};

constexpr const char* kRecordProperty = "Tessik::GUI::Dialogs::ColourRecord";

// A COLORREF keeps red in its lowest byte: 0x000000FF gives r 255, g 0, b 0.
Core::CColor ToColour(Win::COLORREF colour)
{
    return Core::CColor(Win::GetRValue(colour), Win::GetGValue(colour), Win::GetBValue(colour));
}

Win::UINT_PTR ColourHook(Win::HWND dialog, Win::UINT message, Win::WPARAM, Win::LPARAM lParam)
{
    // For this message lParam points to the structure given to ChooseColorW. Later messages do not
    // carry it, so the record's address is stored on the window here.
    if (message == Win::WM_INITDIALOG) {
        const auto* description = reinterpret_cast<const Win::CHOOSECOLORW*>(lParam);
        if (description && description->lCustData)
            Win::SetPropA(dialog, kRecordProperty, reinterpret_cast<Win::HANDLE>(description->lCustData));
        return 0;
    }
    // The hook returns 0 on every path, which leaves the message to the dialog's own handling.
    if (message != Win::WM_COMMAND)
        return 0;
    auto* record = static_cast<CColourRecord*>(Win::GetPropA(dialog, kRecordProperty));
    Win::COLORREF current = 0;
    if (!record || !record->callback || !Win::GetChooseColorCurrent(dialog, &current))
        return 0;
    // Commands also arrive when the colour stayed the same; comparing with the last reported one
    // keeps the callback to real changes.
    if (current != record->last) {
        record->last = current;
        record->callback->OnColorChanged(ToColour(current));
    }
    return 0;
}

int FolderCallback(Win::HWND browser, Win::UINT message, Win::LPARAM lParam, Win::LPARAM data)
{
    (void)lParam;
    // The browser can take a selection only once it is initialised. TRUE says that lParam is a
    // path and not an item list, and since SendMessageW returns after the message is handled, the
    // local buffer lives long enough.
    if (message == Win::BFFM_INITIALIZED && data) {
        System::CWideStringBuffer wide;
        Win::SendMessageW(browser, Win::BFFM_SETSELECTIONW, Win::TRUE,
                          reinterpret_cast<Win::LPARAM>(wide.ToWide(reinterpret_cast<const char*>(data))));
    }
    return 0;
}

} // namespace

void CColorDialog::SetInitialColor(const Core::CColor* colour)
{
    m_hasInitialColour = colour != nullptr;
    if (colour)
        m_initialColour = *colour;
}

bool CColorDialog::Show(IWidget* parent, IColorDialogCallback* callback)
{
    Win::COLORREF custom[16] = {};
    Win::CHOOSECOLORW description;
    description.lStructSize = sizeof description;
    description.hwndOwner = parent ? parent->GetWindowHandle() : nullptr;
    description.rgbResult = m_hasInitialColour ? Win::RGB(m_initialColour.r, m_initialColour.g, m_initialColour.b) : 0;
    description.lpCustColors = custom;
    description.Flags = Win::CC_FULLOPEN | Win::CC_ENABLEHOOK | Win::CC_ANYCOLOR;
    // Without this flag the dialog ignores rgbResult as its starting colour.
    if (m_hasInitialColour)
        description.Flags |= Win::CC_RGBINIT;
    CColourRecord record;
    record.callback = callback;
    // Starts at the colour the dialog opens with, so opening it is not reported as a change.
    record.last = description.rgbResult;
    description.lCustData = reinterpret_cast<Win::LPARAM>(&record);
    description.lpfnHook = &ColourHook;
    bool confirmed = false;
    {
        CDpiContextScope perMonitor(-4);
        confirmed = Win::ChooseColorW(&description) != Win::FALSE;
    }
    // The dialog is gone; the hook must not reach the callback through the record any more.
    record.callback = nullptr;
    // The confirmed colour is reported even if the preview already sent it. Cancel takes the
    // preview back by sending the initial colour, and reports nothing when there was none.
    if (callback) {
        if (confirmed)
            callback->OnColorChanged(ToColour(description.rgbResult));
        else if (m_hasInitialColour)
            callback->OnColorChanged(m_initialColour);
    }
    return confirmed;
}

void CFolderSelectDialog::SetInitialDirectory(const char* path)
{
    if (!path) {
        m_initialFolder = "";
        return;
    }
    System::CFilePath folder(path);
    folder.Normalize();
    m_initialFolder = folder.GetPath();
}

bool CFolderSelectDialog::Show(IWidget* parent, char** result)
{
    if (!result)
        return false;
    *result = nullptr;
    // The new dialog style of the folder browser needs COM initialised on the calling thread.
    Win::CoInitialize(nullptr);
    Win::WCHAR displayName[Win::MAX_PATH] = {};
    Win::BROWSEINFOW description;
    description.hwndOwner = parent ? parent->GetWindowHandle() : nullptr;
    description.pszDisplayName = displayName;
    description.ulFlags = Win::BIF_RETURNONLYFSDIRS | Win::BIF_NEWDIALOGSTYLE | Win::BIF_EDITBOX;
    description.lpfn = &FolderCallback;
    // Borrows the member's text, which stays in place while the modal call runs. An empty folder
    // passes 0, and the callback then selects nothing.
    description.lParam =
        m_initialFolder.GetLength() > 0 ? reinterpret_cast<Win::LPARAM>(m_initialFolder.GetCString()) : 0;
    Win::PIDLIST_ABSOLUTE list = nullptr;
    {
        CDpiContextScope unaware(-1);
        list = Win::SHBrowseForFolderW(&description);
    }
    if (list) {
        Win::WCHAR path[Win::MAX_PATH] = {};
        const bool obtained = Win::SHGetPathFromIDListW(list, path) != Win::FALSE;
        // The shell allocated the list and leaves it to the caller, so it is freed whether or not
        // a path was obtained.
        Win::CoTaskMemFree(list);
        if (obtained) {
            System::CWideStringBuffer narrow;
            *result = narrow.FromWide(path);
        }
    }
    Win::CoUninitialize();
    return *result != nullptr;
}

} // namespace Tessik::GUI::Dialogs
