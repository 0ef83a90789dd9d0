/*
 * Asks the user to pick one text from a list in a modal dialog, and keeps the process-wide pointer
 * to whichever chooser callers should ask. Texts collected before the window exists are turned
 * into controls by Build, which runs while the window is being created. Run then blocks in the
 * modal loop until a button handler or another way of closing ends it, and the outcome travels
 * back through m_accepted and m_selected. The drop-down chooser goes through that whole sequence
 * once per question, with a fresh dialog each time.
 */
#include "plugin-ui/DropDownDialog.h"

#include "graphics/Font.h"
#include "gui/Placement.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "plugin-ui/SettingsPaneSupport.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Tessik::GUI::Dialogs {

namespace Pane = Audio::Plugin::SettingsPane;

// The base class's event target is named explicitly: an unqualified call would reach the override
// here and chain m_events to itself. m_text is declared before m_textHost, so it exists when the
// adapter takes it.
CDropDownDialog::CDropDownDialog()
    : m_events(*this, CWindow::GetWidgetEventsTarget()), m_text(new LightWidgets::CTextLightWidget(true, true)),
      m_textHost(m_text, true)
{
    SetTitle("");
    // A selection dialog is left with Escape like any other.
    SetCloseOnEscape(true);
}

CDropDownDialog::~CDropDownDialog()
{
    // The window goes while its controls still exist.
    Destroy();
    // Build registers the two buttons by address, and both are members that die right after this
    // body.
    GetDefaultButtonManager().RemoveAllButtons();
    m_ok.GetClickEventProvider().RemoveListener(&m_okCommand);
    m_cancel.GetClickEventProvider().RemoveListener(&m_cancelCommand);
}

void CDropDownDialog::AddItem(const char* text)
{
    // Null still takes a place in the list, so indices keep matching the caller's array.
    m_items.emplace_back(text != nullptr ? text : "");
    if (text != nullptr)
        m_longest = std::max(m_longest, static_cast<int>(std::strlen(text)));
}

void CDropDownDialog::SetText(const char* text)
{
    m_text->text.SetValue(text);
}

bool CDropDownDialog::Build()
{
    // The content host outlives the window and serves again when the dialog is created anew.
    if (!m_client)
        m_client = Pane::MakeDialogContentHost();
    if (!m_client->CreateInWindow(this) || GetContentWidget() == nullptr)
        return true;
    if (!m_list.Create(m_client.get()))
        return false;
    // Count and longest text in bytes: "Reverb" and "Delay" give 2 and 6.
    m_list.ReserveItems(static_cast<int>(m_items.size()), m_longest);
    for (const Core::CCharString& item : m_items)
        m_list.AddItem(item.GetCString());
    m_list.SetSelectedIndex(0);
    // Must precede the layout below, which works with the list's final width.
    FitListToItems();
    if (!m_ok.Create(m_client.get()) || !m_cancel.Create(m_client.get()) || !m_textHost.Create(m_client.get()))
        return false;
    // The manager keeps its buttons across a window made again: each creation registers them once.
    GetDefaultButtonManager().RemoveAllButtons();
    GetDefaultButtonManager().SetDefaultButton(&m_ok);
    GetDefaultButtonManager().AddButton(&m_cancel);
    m_ok.SetText("Ok");
    m_cancel.SetText("Cancel");
    m_text->textDrawer.SetFont(Graphics::GetDefaultFont());

    CWidgetLayoutCell column(*m_client, kBorderWidth, kBorderHeight, kRowSpacing, Layout::kVertical);
    column.SetAutoWidth(true);
    column.SetAutoHeight(true);
    const Layout::CLayoutOptions left = Pane::Aligned(Core::Align::kLeft);
    column.AddCell(new CWidgetLayoutCell(m_textHost, 0, 0, 0, Layout::kVertical), left, true);
    column.AddCell(new CWidgetLayoutCell(m_list, 0, 0, 0, Layout::kVertical), left, true);
    column.AddCell(Pane::MakeGroup(Layout::kVertical, 0, 0, 0).release(), Layout::CLayoutOptions(), true);
    auto buttons = Pane::MakeGroup(Layout::kHorizontal, 0, 0, kButtonSpacing);
    buttons->AddCell(new CWidgetLayoutCell(m_ok, 0, 0, 0, Layout::kVertical), Layout::CLayoutOptions(), true);
    buttons->AddCell(new CWidgetLayoutCell(m_cancel, 0, 0, 0, Layout::kVertical), Layout::CLayoutOptions(), true);
    column.AddCell(buttons.release(), Pane::Aligned(Core::Align::kRight), true);
    column.Layout(Core::C2DVector(0, 0));

    // The buttons outlive a destroyed window, so a second Build must not add the listeners again.
    if (!m_connected) {
        m_connected = true;
        m_ok.GetClickEventProvider().AddListener(m_okCommand);
        m_cancel.GetClickEventProvider().AddListener(m_cancelCommand);
    }
    m_list.SetFocus(true);
    return true;
}

void CDropDownDialog::FitListToItems()
{
    const Win::HWND window = m_list.GetWindowHandle();
    Win::HDC dc = window != nullptr ? Win::GetDC(window) : nullptr;
    if (dc == nullptr)
        return;
    // A fresh device context has the system font selected, so measuring needs the list's own font.
    // A null answer means the control uses the system font already.
    auto* font = reinterpret_cast<Win::HGDIOBJ>(Win::SendMessageW(window, Win::WM_GETFONT, 0, 0));
    Win::HGDIOBJ previous = font != nullptr ? Win::SelectObject(dc, font) : nullptr;
    int widest = 0;
    for (const Core::CCharString& item : m_items) {
        Win::SIZE extent{};
        const int length = static_cast<int>(std::strlen(item.GetCString()));
        if (Win::GetTextExtentPoint32A(dc, item.GetCString(), length, &extent) != Win::FALSE)
            widest = std::max(widest, static_cast<int>(extent.cx));
    }
    if (previous != nullptr)
        Win::SelectObject(dc, previous);
    Win::ReleaseDC(window, dc);
    // The text beside the drop-down button, with the box's own margins.
    const int wanted = widest + Win::GetSystemMetrics(Win::SM_CXVSCROLL) + 12;
    Core::C2DSize size;
    m_list.GetSize(size);
    // Only ever widens: a widest text of 150 with a 17 pixel scroll bar wants 179, so a list of
    // 120 grows and one of 200 stays.
    if (wanted > size.width)
        m_list.SetSize(Core::C2DSize(wanted, size.height));
}

bool CDropDownDialog::Run(int& index)
{
    // Reset first, so that a window closed without Close yields false and -1, even after an
    // earlier run.
    m_accepted = false;
    m_selected = -1;
    RunModal(true);
    index = m_selected;
    return m_accepted;
}

void CDropDownDialog::Close(bool accepted)
{
    m_accepted = accepted;
    // Read before Destroy takes the list's window away. Cancel stores the selection too: with the
    // third text selected, Run returns false with index 2.
    m_selected = m_list.GetSelectedIndex();
    Destroy();
}

void CDropDownDialog::OnOk()
{
    Close(true);
}

void CDropDownDialog::OnCancel()
{
    Close(false);
}

namespace {

// Atomic for the pointer alone; an installed chooser must stay alive as long as callers may still
// use it.
std::atomic<IListChooser*> g_listChooser{nullptr};

class CDropDownChooser : public IListChooser
{
public:
    bool Choose(Win::HWND owner, const char* title, const char* label, const char* const* names, int count,
                int& selected) override
    {
        CDropDownDialog dialog;
        dialog.SetTitle(title);
        dialog.SetText(label);
        for (int i = 0; i < count; ++i)
            dialog.AddItem(names[i]);
        // Gives the caller a defined index even when the window cannot be made.
        selected = -1;
        if (!dialog.Create(owner))
            return false;
        CenterWindow(dialog);
        dialog.SetVisible(true);
        dialog.BringToFront();
        return dialog.Run(selected);
    }
};

} // namespace

IListChooser* SetListChooser(IListChooser* chooser)
{
    // The swap is a single step, so the caller gets exactly the chooser it replaced and can put it
    // back later.
    return g_listChooser.exchange(chooser);
}

IListChooser* GetListChooser()
{
    return g_listChooser.load();
}

IListChooser& GetDropDownChooser()
{
    // Built on the first call and kept until the program ends, so the reference can be installed
    // with SetListChooser.
    static CDropDownChooser chooser;
    return chooser;
}

} // namespace Tessik::GUI::Dialogs
