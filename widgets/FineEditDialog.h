// The small native windows in which the user types a parameter's value or a string's text: one edit box,
// the edit gesture held while the window exists, and the window closing itself on Return, on Escape and
// when the box or the window loses the focus.
#pragma once

#include "core/Command.h"
#include "gui/LightWidget.h"
#include "gui/NativeTargets.h"
#include "gui/NativeWidget.h"
#include "gui/Window.h"
#include "widgets/ParamControl.h"
#include "widgets/StringControl.h"

#include <functional>
#include <memory>

namespace Tessik::DataModel::GUIWidgets {

// The native edit box a dialog holds, as the dialog uses it.
class IFineEditBox
{
public:
    virtual GUI::CWidget& GetWidget() = 0;
    // Fired when Return was typed, after the text was written.
    virtual Core::IEventProvider& GetEnterEvent() = 0;
    virtual void SelectAll() = 0;
    // Writes a text typed and not yet written; the dialog calls it before its gesture ends.
    virtual void ApplyTypedText() {}
    virtual ~IFineEditBox() = default;
};

// An edit box whose text is a parameter's.
class IParamFineEditBox : public virtual IFineEditBox
{
public:
    virtual void ConnectParam(Objects::TICaptureParam* param) = 0;
};

// What both dialogs share. The gesture begun when the window is made is ended exactly once: when the
// window goes, or when the dialog is deleted with its window still open.
class CFineEditDialog : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
    ~CFineEditDialog() override;

    // A tool frame window under the owner.
    bool Create(Win::HWND owner) override { return CreateToolFrameWindow(owner); }
    GUI::IWidgetEventsTarget* GetWidgetEventsTarget() override { return this; }
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    void OnDestroy(const GUI::IEvent& event) override;

    IFineEditBox& GetEditBox() { return *m_box; }
    bool IsEditing() const { return m_editing; }
    // Keeps the box's height.
    void SetEditBoxWidth(int width);

protected:
    // The box is owned; the gesture must outlive the dialog.
    CFineEditDialog(IFineEditBox* box, Core::ICapture& gesture);
    // Binds the box and names the window, before the box is made.
    virtual void OnOpen() = 0;
    // Unbinds the box, once the typed text was written and the gesture has ended.
    virtual void OnClose() {}

private:
    void Listen(bool add);
    void EndEditing();
    void Close();
    void CloseIfUnfocused();

    std::unique_ptr<IFineEditBox> m_box;
    Core::ICapture& m_gesture;
    bool m_editing = false;
    Core::TCommand<CFineEditDialog> m_close{this, &CFineEditDialog::Close};
    Core::TCommand<CFineEditDialog> m_closeIfUnfocused{this, &CFineEditDialog::CloseIfUnfocused};
};

// Edits the control's parameter as text; follows the control to another parameter while open.
class CGUISysParamFineEditDialog : public CFineEditDialog
{
public:
    CGUISysParamFineEditDialog(Controls::IParamControl& control, IParamFineEditBox* box);
    ~CGUISysParamFineEditDialog() override;

protected:
    void OnOpen() override;
    void OnClose() override { m_paramBox.ConnectParam(nullptr); }

private:
    void Rebind();

    Controls::IParamControl& m_control;
    IParamFineEditBox& m_paramBox;
    Core::TCommand<CGUISysParamFineEditDialog> m_rebind{this, &CGUISysParamFineEditDialog::Rebind};
};

// Edits a string; the box is bound to it by its maker.
class CGUISysStringFineEditDialog : public CFineEditDialog
{
public:
    CGUISysStringFineEditDialog(Objects::TICaptureString& string, IFineEditBox* box);

protected:
    void OnOpen() override;

private:
    Objects::TICaptureString& m_string;
};

// Makes a dialog's window as the openers do: hidden, owned by the top-level window of the widget's host,
// its top-left corner at a point in the widget, on top, then shown.
void OpenFineEditDialog(CFineEditDialog& dialog, GUI::ILightWidget& widget, const Core::C2DPoint& point);

// Opens a parameter control's dialog in place of the one it opened before.
class CParamFineEditOpener
{
public:
    using EditBoxMaker = std::function<IParamFineEditBox*()>;

    // Without one nothing opens.
    void SetEditBoxMaker(EditBoxMaker maker) { m_maker = std::move(maker); }
    void Open(Controls::IParamControl& control, GUI::ILightWidget& widget, const Core::C2DPoint& point);
    CGUISysParamFineEditDialog* GetDialog() const { return m_dialog.get(); }

private:
    EditBoxMaker m_maker;
    std::unique_ptr<CGUISysParamFineEditDialog> m_dialog;
};

} // namespace Tessik::DataModel::GUIWidgets
