/*
 * Builds and runs the settings dialog. Creating the window triggers the events object, which calls
 * Build to make the tab control, the pages that have something to show and the two buttons. A
 * click on a button runs a command that stores the answer and destroys the window, and ShowModal
 * then returns that answer. The selected tab can be written to a stream and restored from it.
 */
#include "plugin-ui/PluginSettingsDialog.h"

#include "gui/layout/WidgetLayoutCell.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"

namespace Tessik::Audio::Plugin {

namespace Pane = SettingsPane;

CPluginSettingsDialog::CPluginSettingsDialog(const CValues& values)
    : m_events(*this, CWindow::GetWidgetEventsTarget()),
      m_generalPane(*values.skinPath, values.useGlobalSkin, values.refreshRate),
      m_inputPane(values.lastMessage, *values.inputParams, *values.inputSettings, values.useGlobalInputSettings),
      m_outputPane(values.lastMessage, *values.outputParams, *values.outputSettings, values.useGlobalOutputSettings)
{
    SetCloseOnEscape(true);
    m_inputPane.SetSendMIDI(values.sendMIDIForInputs);
    m_outputPane.SetOutput(true);
}

CPluginSettingsDialog::~CPluginSettingsDialog()
{
    // The window goes while the pages and buttons it holds still exist.
    Destroy();
    // The commands are members of this object, so they are taken off the buttons before either
    // side is destroyed.
    m_okButton.GetClickEventProvider().RemoveListener(&m_okCommand);
    m_cancelButton.GetClickEventProvider().RemoveListener(&m_cancelCommand);
}

// Build runs only if the base class accepts the creation, and a false from either is returned as
// the result. The previous cursor is put back in both cases.
bool CPluginSettingsDialog::CEvents::OnCreate(const GUI::IWindowCreateEvent& event)
{
    const Win::HCURSOR previous = Win::SetCursor(Win::LoadCursorA(nullptr, Win::IDC_APPSTARTING));
    const bool created = CWidgetEventsTarget::OnCreate(event) && m_dialog.Build();
    Win::SetCursor(previous);
    return created;
}

void CPluginSettingsDialog::AddPage(GUI::CWidget& page, const char* title)
{
    page.SetSize(Core::C2DSize(kPageWidth, kPageHeight));
    page.SetPosition(Core::C2DPoint(kPageLeft, kPageTop));
    m_tabs.AddTab(&page, title, false);
    // Only the pointer is kept, so a title must outlive the dialog; the callers pass string
    // literals.
    m_pageTitles.push_back(title);
}

bool CPluginSettingsDialog::Build()
{
    // The content host is made once and reused if the window is built again.
    if (!m_client)
        m_client = Pane::MakeDialogContentHost();
    if (!m_client->CreateInWindow(this) || GetContentWidget() == nullptr)
        return false;
    GUI::CWidgetLayoutCell root(*m_client, 4, 4, 4, Layout::kVertical);
    root.SetAutoWidth(true);
    root.SetAutoHeight(true);

    // Clearing tabs and titles first keeps a second build from listing pages twice.
    m_tabs.RemoveAllTabs();
    m_pageTitles.clear();
    if (!m_tabs.Create(m_client.get()))
        return false;
    root.AddCell(new GUI::CWidgetLayoutCell(m_tabs, 0, 0, 0, Layout::kVertical), Layout::CLayoutOptions(), true);
    if (m_generalPane.HasContent())
        AddPage(m_generalPane, "General");
    if (m_inputPane.HasSettings())
        AddPage(m_inputPane, "Control Input");
    if (m_outputPane.HasSettings())
        AddPage(m_outputPane, "Control Output");
    m_tabs.SetSize(Core::C2DSize(kTabWidth, kTabHeight));

    if (!m_okButton.Create(m_client.get()) || !m_cancelButton.Create(m_client.get()))
        return false;
    m_okButton.SetText("Ok");
    m_cancelButton.SetText("Cancel");
    auto buttons = Pane::MakeGroup(Layout::kHorizontal, 2, 2, 5);
    buttons->AddCell(new GUI::CWidgetLayoutCell(m_okButton, 0, 0, 0, Layout::kVertical), Layout::CLayoutOptions(),
                     true);
    buttons->AddCell(new GUI::CWidgetLayoutCell(m_cancelButton, 0, 0, 0, Layout::kVertical), Layout::CLayoutOptions(),
                     true);
    // The release gives up ownership of the button row to the root cell, so the row must not be
    // used through this pointer afterwards.
    root.AddCell(buttons.release(), Pane::Aligned(Core::Align::kRight), true);
    root.Layout(Core::C2DVector(0, 0));

    // Build can run more than once, but the listeners are added only the first time, so one click
    // does not run a command twice.
    if (!m_commandsAdded) {
        m_commandsAdded = true;
        m_okButton.GetClickEventProvider().AddListener(m_okCommand);
        m_cancelButton.GetClickEventProvider().AddListener(m_cancelCommand);
    }
    return true;
}

void CPluginSettingsDialog::SelectInitialTab(int index)
{
    if (index < 0)
        return;
    // Without the General page the later pages move down one place: 1 (input) becomes 0 and 2
    // (output) becomes 1.
    if (!m_generalPane.HasContent() && index > 0)
        --index;
    m_tabs.SetSelection(index);
}

bool CPluginSettingsDialog::ShowModal()
{
    RunModal(true);
    return m_result;
}

void CPluginSettingsDialog::OnOk()
{
    // Stored before the window is destroyed, so the answer is in place when RunModal returns to
    // ShowModal.
    m_result = true;
    Destroy();
}

void CPluginSettingsDialog::OnCancel()
{
    m_result = false;
    Destroy();
}

bool CPluginSettingsDialog::Serialize(Serialization::IWriteDataStream& stream) const
{
    const int selected = const_cast<GUI::Widgets::CTabWidget&>(m_tabs).GetSelection();
    return stream.WriteInt("v", 0) && stream.WriteInt("tab", selected);
}

bool CPluginSettingsDialog::DeSerialize(Serialization::IReadDataStream& stream)
{
    std::int32_t version = 0;
    std::int32_t tab = 0;
    // Both values are read before the tab control is touched, so a failed read leaves the
    // selection as it was.
    if (!stream.ReadInt("v", &version) || !stream.ReadInt("tab", &tab))
        return false;
    // The stored number is a position among the pages as built, so it needs no shift like the one
    // in SelectInitialTab.
    m_tabs.SetSelection(tab);
    return true;
}

} // namespace Tessik::Audio::Plugin
