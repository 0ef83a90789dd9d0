// What the pages of the settings dialog share: bindings of plain holders and of controls' enabled states,
// the content host on the window background, and the steps that put native controls and labels into it
// and into the layout cells that place them once.
#pragma once

#include "datamodel/Value.h"
#include "datamodel/ValueWrappers.h"
#include "graphics/Font.h"
#include "graphics/LightWidgets.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/NativeTargets.h"
#include "gui/NativeWidget.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/LayoutOptions.h"

#include <memory>

namespace Tessik::Audio::Plugin {

using CBoolValueBinding = DataModel::Objects::TParamValueWrapper<Core::TIValue<bool>, bool>;
using CDoubleValueBinding = DataModel::Objects::TParamValueWrapper<Core::TIValue<double>, double>;

namespace SettingsPane {

constexpr int kBoolean = 0;
constexpr int kInteger = 1;
constexpr int kContinuous = 2;

// A control's enabled state as a boolean parameter, so that a reversed link can grey it out.
std::unique_ptr<DataModel::Objects::CEnableWrapper> MakeEnableBinding(Core::IEnable& control);
std::unique_ptr<CBoolValueBinding> MakeBoolBinding(Core::TIValue<bool>& value);

// A light-widget host whose root paints the colour (the system window background by default).
std::unique_ptr<GUI::CLightWidgetAdapter> MakeContentHost();
std::unique_ptr<GUI::CLightWidgetAdapter> MakeContentHost(const Core::CColor& background);
// A dialog's content host, in the button face colour.
std::unique_ptr<GUI::CLightWidgetAdapter> MakeDialogContentHost();

// A group sized by its content.
std::unique_ptr<Layout::CGroupLayoutCell> MakeGroup(Layout::ELayoutType type, int hMargin, int vMargin, int spacing);
Layout::CLayoutOptions Aligned(Core::Align::EHAlign horizontal, Core::Align::EVAlign vertical = Core::Align::kVCenter);

// Creates the control hidden inside the host, redrawn, and appends its cell to the group.
bool AddNativeControl(GUI::CWidget& control, GUI::CLightWidgetAdapter& host, Layout::IGroupLayoutCell& group,
                      const Layout::CLayoutOptions& options = Layout::CLayoutOptions());
// Sets the label's text and font, adds it to the host's tree and its cell to the group.
void AddLabel(GUI::LightWidgets::CTextLightWidget& label, const char* text, const Graphics::IFont& font,
              GUI::CLightWidgetAdapter& host, bool ownedByTree, Layout::IGroupLayoutCell& group,
              const Layout::CLayoutOptions& options = Layout::CLayoutOptions());
void AddLightWidget(GUI::ILightWidget& widget, GUI::CLightWidgetAdapter& host, bool ownedByTree,
                    Layout::IGroupLayoutCell& group, const Layout::CLayoutOptions& options = Layout::CLayoutOptions());
// Builds a page when its window is created (the tab control creates it when the page is first shown) and
// clears it when the window goes.
template <class Page>
class TPageEvents : public GUI::CWidgetEventsTarget
{
public:
    TPageEvents(Page& page, GUI::IWidgetEventsTarget* next) : CWidgetEventsTarget(next), m_page(page) {}
    bool OnCreate(const GUI::IWindowCreateEvent& event) override
    {
        return CWidgetEventsTarget::OnCreate(event) && m_page.Build();
    }
    void OnDestroy(const GUI::IEvent& event) override
    {
        m_page.Clear();
        CWidgetEventsTarget::OnDestroy(event);
    }

private:
    Page& m_page;
};

// Lays the column out once at the host's origin and gives the host the size it computed.
void LayOutOnce(Layout::ILayoutCell& column, GUI::CLightWidgetAdapter& host);

} // namespace SettingsPane

} // namespace Tessik::Audio::Plugin
