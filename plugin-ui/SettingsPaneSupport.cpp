/*
 * Builds the common pieces of the settings pages: parameter bindings, a painted host and the cells
 * that place its content. A page makes a host and a group, adds controls and labels, each of which
 * joins both the host and the group, and calls LayOutOnce when all are in. The host decides what
 * is shown and the group where it goes, so an item missing from either is lost or misplaced.
 */
#include "plugin-ui/SettingsPaneSupport.h"

#include "graphics/ColorDrawer.h"
#include "gui/Win32Helpers.h"
#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "platform/win/Window.h"

namespace Tessik::Audio::Plugin::SettingsPane {

using DataModel::Objects::CParamInfo;

// The binding keeps the control's address and its change event, so the control must outlive it.
std::unique_ptr<DataModel::Objects::CEnableWrapper> MakeEnableBinding(Core::IEnable& control)
{
    auto binding = std::make_unique<DataModel::Objects::CEnableWrapper>(
        &control, &Core::IConstEnable::IsEnabled, &Core::IEnable::Enable, &control.GetEnableChangedEvent());
    binding->GetWritableInfo().CopyFrom(CParamInfo(kBoolean, 0, 1, 0, "enabled"));
    return binding;
}

std::unique_ptr<CBoolValueBinding> MakeBoolBinding(Core::TIValue<bool>& value)
{
    auto binding = std::make_unique<CBoolValueBinding>(&value, &Core::TIConstValue<bool>::GetValue,
                                                       &Core::TIValue<bool>::SetValue, &value.GetValueChangedEvent());
    // Gives the wrapped bool a range of 0 to 1, as the enabled state above has.
    binding->GetWritableInfo().CopyFrom(CParamInfo(kBoolean, 0, 1, 0));
    return binding;
}

std::unique_ptr<GUI::CLightWidgetAdapter> MakeContentHost()
{
    return MakeContentHost(GUI::GetSystemColorOfKind(3));
}

std::unique_ptr<GUI::CLightWidgetAdapter> MakeDialogContentHost()
{
    // Win32 packs a colour as 0x00BBGGRR with red in the lowest byte, so 0x00C8D0D4 splits into
    // red 212, green 208 and blue 200.
    const Win::DWORD face = Win::GetSysColor(Win::COLOR_BTNFACE);
    return MakeContentHost(Core::CColor(static_cast<unsigned char>(face & 0xFF),
                                        static_cast<unsigned char>((face >> 8) & 0xFF),
                                        static_cast<unsigned char>((face >> 16) & 0xFF)));
}

std::unique_ptr<GUI::CLightWidgetAdapter> MakeContentHost(const Core::CColor& color)
{
    auto* background = new Graphics::CColorDrawer(color, false);
    auto* root = new GUI::LightWidgets::CGraphicsLightWidget(background, true);
    // A click on the bare background then leaves the focus in the field being edited.
    root->SetAcceptFocus(false);
    return std::make_unique<GUI::CLightWidgetAdapter>(root, true);
}

std::unique_ptr<Layout::CGroupLayoutCell> MakeGroup(Layout::ELayoutType type, int hMargin, int vMargin, int spacing)
{
    auto group = std::make_unique<Layout::CGroupLayoutCell>(0, 0, hMargin, vMargin, spacing, type);
    group->SetAutoWidth(true);
    group->SetAutoHeight(true);
    return group;
}

Layout::CLayoutOptions Aligned(Core::Align::EHAlign horizontal, Core::Align::EVAlign vertical)
{
    Layout::CLayoutOptions options;
    options.SetHAlign(horizontal);
    options.SetVAlign(vertical);
    return options;
}

bool AddNativeControl(GUI::CWidget& control, GUI::CLightWidgetAdapter& host, Layout::IGroupLayoutCell& group,
                      const Layout::CLayoutOptions& options)
{
    // Hidden before its window exists, so it does not flash up at a place the layout has not
    // chosen yet.
    control.SetVisible(false);
    // A failure returns before the cell is added, so the group never places a control that has no
    // window.
    if (!control.Create(&host))
        return false;
    control.InvalidateAll();
    group.AddCell(new GUI::CWidgetLayoutCell(control, 0, 0, 0, Layout::kVertical), options, true);
    return true;
}

void AddLightWidget(GUI::ILightWidget& widget, GUI::CLightWidgetAdapter& host, bool ownedByTree,
                    Layout::IGroupLayoutCell& group, const Layout::CLayoutOptions& options)
{
    // The flag settles whether the tree owns the widget; with false the caller must keep it alive
    // as long as the host and the group use it.
    host.GetLightWidget()->AddChild(&widget, ownedByTree, nullptr);
    group.AddCell(new GUI::CLightWidgetLayoutCell(widget, 0, 0, 0, Layout::kVertical), options, true);
}

void AddLabel(GUI::LightWidgets::CTextLightWidget& label, const char* text, const Graphics::IFont& font,
              GUI::CLightWidgetAdapter& host, bool ownedByTree, Layout::IGroupLayoutCell& group,
              const Layout::CLayoutOptions& options)
{
    label.textDrawer.SetFont(font);
    label.text.SetValue(text);
    // A label, like a static, takes no focus: a click on it leaves the caret in its field.
    label.SetAcceptFocus(false);
    AddLightWidget(label, host, ownedByTree, group, options);
}

void LayOutOnce(Layout::ILayoutCell& column, GUI::CLightWidgetAdapter& host)
{
    // The size is known only after the layout has run. Host and root widget both get it, so the
    // painted background covers the whole host; content that changes later needs another call.
    column.Layout(Core::C2DVector(0, 0));
    Core::C2DSize size;
    column.GetSize(size);
    host.SetSize(size);
    host.GetLightWidget()->SetSize(size);
}

} // namespace Tessik::Audio::Plugin::SettingsPane
