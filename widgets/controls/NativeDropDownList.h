// A system drop-down list and its binding to a parameter: the items stand for the parameter's
// positions from 0 (first item) to 1 (last item), the selection follows the value, and a choice writes
// the item's position, inside the gesture that closing the list with a choice began.
#pragma once

#include "core/Command.h"
#include "datamodel/CaptureParam.h"
#include "gui/NativeWidget.h"
#include "widgets/NativeControlFont.h"
#include "widgets/ParamControl.h"
#include "widgets/ParamTextViewer.h"

class IDropDownListEventsHandler
{
public:
    // The list closed accepting a choice.
    virtual void OnSelectionEndOk() = 0;
    // -1 when nothing is selected.
    virtual void OnSelectionChanged(int index) = 0;
    // The list closed without a choice.
    virtual void OnSelectionEndCancel() = 0;
    virtual ~IDropDownListEventsHandler() = default;
};

namespace Tessik::GUI::Widgets {

class CDropDownListWidgetBase : public CWidget
{
public:
    CDropDownListWidgetBase();
    ~CDropDownListWidgetBase() override;

    bool Create(IWidget* parent) override;
    void HandleNativeEvent(CWin32NativeEvent& event) override;
    // A hidden list does not redraw; shown again, it redraws with its frame.
    void SetVisible(bool visible) override;
    virtual IDropDownListEventsHandler* GetEventsHandler() = 0;

    // The new item's index, or CB_ERR.
    int AddItem(const char* text);
    int GetItemCount() const;
    int GetSelectedIndex() const;
    void SetSelectedIndex(int index);
    void RemoveAllItems();
    void ReserveItems(int count, int bytesPerItem);
    const Graphics::IFont& GetFont() { return m_font.GetFont(m_window); }
    void SetFont(const Graphics::IFont& font) { m_font.SetFont(font, m_window); }

private:
    CNativeControlFont m_font;
};

} // namespace Tessik::GUI::Widgets

namespace Tessik::DataModel::GUIWidgets {

class CGUISysParamDropDownList : public GUI::Widgets::CDropDownListWidgetBase
{
public:
    // With fillItems the list makes one item per position of the parameter, formatted like its text;
    // without, the owner adds one item per position.
    explicit CGUISysParamDropDownList(Objects::TICaptureParam* param = nullptr, bool fillItems = true);
    ~CGUISysParamDropDownList() override;

    bool Create(GUI::IWidget* parent) override;
    // Follows the parameter's value.
    void InvalidateAll() override;
    void RefillItems();
    IDropDownListEventsHandler* GetEventsHandler() override { return &m_handler; }
    // Connects the position binding and the item texts alike.
    void Connect(Objects::TICaptureParam* param);
    Controls::CParamControl& GetControl() { return m_control; }
    // The item texts' template and number format.
    Controls::CParamTextViewer& GetFormatter() { return m_entryText; }

private:
    class CGUISysParamDropDownListEventsHandler : public IDropDownListEventsHandler
    {
    public:
        explicit CGUISysParamDropDownListEventsHandler(CGUISysParamDropDownList* owner) : m_owner(owner) {}
        void OnSelectionEndOk() override;
        void OnSelectionChanged(int index) override;
        void OnSelectionEndCancel() override;
        bool active = true;

    private:
        CGUISysParamDropDownList* m_owner;
    };

    int IndexOfPosition(double position, int count) const;
    void EndPendingCapture() { m_control.EndCapture(); }

    Controls::CParamControl m_control;
    // A copy of the parameter's description, set to each item's value in turn, and its text.
    Objects::CCaptureParam m_entry;
    Controls::CParamTextViewer m_entryText{&m_entry};
    Core::TCommand<CGUISysParamDropDownList> m_refillCommand{this, &CGUISysParamDropDownList::RefillItems};
    CGUISysParamDropDownListEventsHandler m_handler{this};
    Core::TCommand<CGUISysParamDropDownList> m_selectionListener{this, &CGUISysParamDropDownList::InvalidateAll};
    // Ends a gesture that a choice of the selected item began: no selection change follows it.
    Core::TCommand<CGUISysParamDropDownList> m_endCaptureCommand{this, &CGUISysParamDropDownList::EndPendingCapture};
    bool m_fillItems;
};

} // namespace Tessik::DataModel::GUIWidgets
