#include "widgets/FineEditDialog.h"

#include "core/CharString.h"
#include "datamodel/MetadataItems.h"
#include "graphics/Font.h"
#include "graphics/TextMeasure.h"
#include "platform/win/Input.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <cmath>

namespace Tessik::DataModel::GUIWidgets {

namespace {

constexpr int kEditBoxWidth = 110;
// Beside the title, a window manager's frame draws its buttons and margins.
constexpr int kTitleRoom = 64;

// A window manager cuts a title that does not fit to "..": the width the title needs in a caption's bold face,
// with room for the frame's buttons, no wider than the screen.
int TitleWidth(const char* title)
{
    Graphics::CSharedFont bold(Graphics::GetFontManager(), Graphics::GetDefaultFont().GetFont());
    bold.GetFont().SetWeight(700);
    const double text = Graphics::MeasureText(title != nullptr ? title : "", &bold, nullptr, 1.0).width;
    const int width = static_cast<int>(std::ceil(text)) + kTitleRoom;
    const int screen = Win::GetSystemMetrics(Win::SM_CXSCREEN);
    return screen > 0 ? std::min(width, screen) : width;
}

} // namespace

CFineEditDialog::CFineEditDialog(IFineEditBox* box, Core::ICapture& gesture)
    : GUI::CWidgetEventsTarget(GUI::CWindow::GetWidgetEventsTarget()), m_box(box), m_gesture(gesture)
{
    SetEditBoxWidth(kEditBoxWidth);
}

CFineEditDialog::~CFineEditDialog()
{
    Listen(false);
    // The window base would detach before destroying the window, so the destroy handler would not run:
    // the window goes here, while everything it reaches still exists, and the gesture ends at the latest
    // below.
    Destroy();
    EndEditing();
}

void CFineEditDialog::SetEditBoxWidth(int width)
{
    Core::C2DSize size;
    m_box->GetWidget().GetSize(size);
    size.width = width;
    m_box->GetWidget().SetSize(size);
}

void CFineEditDialog::Listen(bool add)
{
    GUI::CWidget& box = m_box->GetWidget();
    box.GetFocusChangedEvent().RemoveListener(&m_close);
    m_box->GetEnterEvent().RemoveListener(&m_close);
    GetFocusChangedEvent().RemoveListener(&m_closeIfUnfocused);
    if (!add)
        return;
    box.GetFocusChangedEvent().AddListener(m_close);
    m_box->GetEnterEvent().AddListener(m_close);
    GetFocusChangedEvent().AddListener(m_closeIfUnfocused);
}

bool CFineEditDialog::OnCreate(const GUI::IWindowCreateEvent& event)
{
    if (!m_editing) {
        m_editing = true;
        m_gesture.BeginCapture();
    }
    SetCloseOnEscape(true);
    if (!GUI::CWidgetEventsTarget::OnCreate(event))
        return false;
    Listen(false);
    OnOpen();
    GUI::CWidget& box = m_box->GetWidget();
    Core::C2DSize size;
    if (box.GetSize(size).width < TitleWidth(GetTitle()))
        SetEditBoxWidth(TitleWidth(GetTitle()));
    if (!box.CreateChild(static_cast<GUI::IWindow*>(this)))
        return false;
    // The window takes the box's size once.
    SetContentWidget(&box, false);
    SetContentWidget(nullptr, false);
    m_box->SelectAll();
    box.SetFocus(true);
    Listen(true);
    return true;
}

void CFineEditDialog::OnDestroy(const GUI::IEvent& event)
{
    Listen(false);
    GUI::CWidgetEventsTarget::OnDestroy(event);
    EndEditing();
}

void CFineEditDialog::EndEditing()
{
    if (!m_editing)
        return;
    m_editing = false;
    // The text the window closes on is the gesture's last value: written inside it, the host hears of it as
    // of a drag's.
    m_box->ApplyTypedText();
    m_gesture.EndCapture();
    OnClose();
}

void CFineEditDialog::Close()
{
    Destroy();
}

void CFineEditDialog::CloseIfUnfocused()
{
    if (HasFocus())
        return;
    // After the focus change has been handled. The invoker owns the command and drops it unrun when the
    // window goes first.
    GetThreadInvoker().InvokeAsync(Core::NewCommand(this, &CFineEditDialog::Close), true);
}

CGUISysParamFineEditDialog::CGUISysParamFineEditDialog(Controls::IParamControl& control, IParamFineEditBox* box)
    : CFineEditDialog(box, control), m_control(control), m_paramBox(*box)
{
    m_control.GetParamRangeChangedEvent().AddListener(m_rebind);
}

CGUISysParamFineEditDialog::~CGUISysParamFineEditDialog()
{
    m_control.GetParamRangeChangedEvent().RemoveListener(&m_rebind);
    // The box is unbound while this part of the dialog still exists.
    Destroy();
}

void CGUISysParamFineEditDialog::OnOpen()
{
    Rebind();
    Core::CCharString title;
    if (const Objects::IConstParamInfo* info = m_control.GetParamInfo()) {
        if (!ReadMetadataText(info->GetMetadata(), "display_name", title))
            title.Append(info->GetName());
    }
    SetTitle(title.GetCString());
}

void CGUISysParamFineEditDialog::Rebind()
{
    m_paramBox.ConnectParam(m_control.GetControlledParam());
}

CGUISysStringFineEditDialog::CGUISysStringFineEditDialog(Objects::TICaptureString& string, IFineEditBox* box)
    : CFineEditDialog(box, string), m_string(string)
{
}

void CGUISysStringFineEditDialog::OnOpen()
{
    SetTitle(m_string.GetInfo().GetName());
}

void OpenFineEditDialog(CFineEditDialog& dialog, GUI::ILightWidget& widget, const Core::C2DPoint& point)
{
    GUI::IWidget* root = widget.GetRootWidget();
    const Win::HWND host = root != nullptr ? root->GetWindowHandle() : nullptr;
    dialog.SetVisible(false);
    dialog.Create(host != nullptr ? Win::GetAncestor(host, Win::GA_ROOT) : nullptr);
    Core::C2DPoint corner;
    widget.GetHostPosition(corner);
    // Wholly on the screen, its left edge first.
    Core::C2DSize size;
    dialog.GetSize(size);
    const int screen = Win::GetSystemMetrics(Win::SM_CXSCREEN);
    int x = point.x + corner.x;
    if (screen > 0)
        x = std::max(0, std::min(x, screen - static_cast<int>(size.width)));
    dialog.SetPosition(Core::C2DPoint(x, point.y + corner.y));
    dialog.SetTopMost();
    dialog.SetVisible(true);
}

void CParamFineEditOpener::Open(Controls::IParamControl& control, GUI::ILightWidget& widget,
                                const Core::C2DPoint& point)
{
    m_dialog.reset();
    if (!m_maker)
        return;
    m_dialog = std::make_unique<CGUISysParamFineEditDialog>(control, m_maker());
    OpenFineEditDialog(*m_dialog, widget, point);
}

} // namespace Tessik::DataModel::GUIWidgets
