// A drop-down list that announces each change of its selection, the modal dialog that asks the user to pick
// one text of a list with "Ok" and "Cancel", and the process-wide chooser that callers above this layer ask.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/EventProvider.h"
#include "graphics/LightWidgets.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/NativeTargets.h"
#include "gui/Window.h"
#include "widgets/controls/NativeDropDownList.h"
#include "widgets/controls/NativePushButton.h"

#include <memory>
#include <vector>

namespace Tessik::GUI::Widgets {

class CDropDownList : public CDropDownListWidgetBase
{
public:
    IDropDownListEventsHandler* GetEventsHandler() override { return &m_handler; }
    // Listeners read the new selection with GetSelectedIndex.
    Core::IEventProvider& GetSelectionChangedEvent() { return m_selectionChangedEvent; }

private:
    class CDropDownListEventsHandler : public IDropDownListEventsHandler
    {
    public:
        explicit CDropDownListEventsHandler(CDropDownList& list) : m_list(list) {}
        void OnSelectionEndOk() override {}
        void OnSelectionChanged(int) override { m_list.m_selectionChangedEvent.Notify(); }
        void OnSelectionEndCancel() override {}

    private:
        CDropDownList& m_list;
    };

    Core::CEventProvider m_selectionChangedEvent;
    CDropDownListEventsHandler m_handler{*this};
};

} // namespace Tessik::GUI::Widgets

namespace Tessik::GUI::Dialogs {

class CDropDownDialog : public CWindow
{
public:
    static constexpr int kBorderWidth = 20;
    static constexpr int kBorderHeight = 10;
    static constexpr int kRowSpacing = 5;
    static constexpr int kButtonSpacing = 10;

    CDropDownDialog();
    CDropDownDialog(const CDropDownDialog&) = delete;
    CDropDownDialog& operator=(const CDropDownDialog&) = delete;
    ~CDropDownDialog() override;

    bool Create(Win::HWND owner) override { return CreateDialogWindow(owner, 0); }
    IWidgetEventsTarget* GetWidgetEventsTarget() override { return &m_events; }

    // Before Run; null adds an empty text.
    void AddItem(const char* text);
    // The prompt above the list.
    void SetText(const char* text);
    // Runs the dialog modally (create it first); index is the selection, -1 when the window was closed
    // otherwise than with the buttons. True only for "Ok".
    bool Run(int& index);

    Widgets::CDropDownList& GetList() { return m_list; }
    Widgets::CButton& GetOkButton() { return m_ok; }
    Widgets::CButton& GetCancelButton() { return m_cancel; }

private:
    class CEvents : public CWidgetEventsTarget
    {
    public:
        CEvents(CDropDownDialog& dialog, IWidgetEventsTarget* next) : CWidgetEventsTarget(next), m_dialog(dialog) {}
        bool OnCreate(const IWindowCreateEvent& event) override
        {
            return CWidgetEventsTarget::OnCreate(event) && m_dialog.Build();
        }

    private:
        CDropDownDialog& m_dialog;
    };

    bool Build();
    // Widens the list to its longest item.
    void FitListToItems();
    void OnOk();
    void OnCancel();
    void Close(bool accepted);

    CEvents m_events;
    std::unique_ptr<CLightWidgetAdapter> m_client;
    LightWidgets::CTextLightWidget* m_text;
    CLightWidgetAdapter m_textHost;
    Widgets::CDropDownList m_list;
    Widgets::CButton m_ok;
    Widgets::CButton m_cancel;
    bool m_accepted = false;
    std::vector<Core::CCharString> m_items;
    int m_longest = 0;
    int m_selected = -1;
    Core::TCommand<CDropDownDialog> m_okCommand{this, &CDropDownDialog::OnOk};
    Core::TCommand<CDropDownDialog> m_cancelCommand{this, &CDropDownDialog::OnCancel};
    bool m_connected = false;
};

// The modal choice of one text among several. The hosting layer asks it which plug-in of a shell module to
// load; the plug-in's user interface installs the drop-down dialog when it starts, a headless test a script.
class IListChooser
{
public:
    // True with the chosen index when the user confirmed, false when cancelled.
    virtual bool Choose(Win::HWND owner, const char* title, const char* label, const char* const* names, int count,
                        int& selected) = 0;
    virtual ~IListChooser() = default;
};

// Installs the chooser (not owned) and returns the previous one. Without one, every choice counts as cancelled.
IListChooser* SetListChooser(IListChooser* chooser);
IListChooser* GetListChooser();

// The chooser that shows a CDropDownDialog owned by the given window.
IListChooser& GetDropDownChooser();

} // namespace Tessik::GUI::Dialogs
