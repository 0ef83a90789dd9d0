/*
 * Makes and lays out a settings page whose controls edit values held by the opener. The
 * constructor builds a binding and a control for each optional holder it is given. Build then
 * arranges the rows in the content host and shows them, and Clear takes the arrangement apart but
 * leaves those bindings and controls ready for another Build. The check box drives a link whose
 * targets are the enable states of the path box and the browse button. A chosen file goes into the
 * same text holder that the path box shows.
 */
#include "plugin-ui/GeneralSettingsPane.h"

#include "datamodel/ParamValueToText.h"
#include "gui/FileDialog.h"
#include "platform/win/Dialogs.h"

#include <memory>

namespace Tessik::Audio::Plugin {

using DataModel::Objects::CParamInfo;
namespace Pane = SettingsPane;

namespace {

constexpr double kDefaultRefreshRate = 20.0;
constexpr int kSkinPathWidth = 500;
constexpr int kSkinPathHeight = 20;
constexpr int kRefreshRateWidth = 35;

} // namespace

CGeneralSettingsPane::CGeneralSettingsPane(DataModel::CCaptureText& skinPath, Core::TIValue<bool>* useGlobalSkin,
                                           Core::TIValue<double>* refreshRate)
    : m_events(*this, CScrollablePane::GetEventsTarget()), m_host(Pane::MakeContentHost()), m_skinPath(skinPath),
      m_skinPathBox(skinPath)
{
    // The holder follows each edit as it is typed, so the opener finds the current text there
    // without waiting for the box to lose focus.
    m_skinPathBox.SetChangeOnType(true);
    if (useGlobalSkin != nullptr) {
        m_useGlobalSkinLink = std::make_unique<DataModel::Objects::CMultipleCaptureParamLink>();
        m_useGlobalSkinLink->Enable(true);
        // Reversed, because the link feeds enable states: a ticked box (1) gives 0 and disables
        // the skin controls, an unticked one (0) gives 1.
        m_useGlobalSkinLink->SetReverse(true);
        m_useGlobalSkinBinding = Pane::MakeBoolBinding(*useGlobalSkin);
        m_useGlobalSkinLink->AddSource(m_useGlobalSkinBinding.get());
        m_useGlobalSkinBox =
            std::make_unique<DataModel::GUIWidgets::CGUISysParamCheckBox>(m_useGlobalSkinBinding.get());
    }
    if (refreshRate != nullptr) {
        // The changed event is passed along with getter and setter so that a change made to the
        // holder elsewhere also reaches the box.
        m_refreshRateBinding = std::make_unique<CDoubleValueBinding>(refreshRate, &Core::TIConstValue<double>::GetValue,
                                                                     &Core::TIValue<double>::SetValue,
                                                                     &refreshRate->GetValueChangedEvent());
        CParamInfo& info = m_refreshRateBinding->GetWritableInfo();
        info.CopyFrom(CParamInfo(Pane::kContinuous, kMinRefreshRate, kMaxRefreshRate, kDefaultRefreshRate));
        // Whole numbers: the box shows what its description prints.
        info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), true);
        m_refreshRateBox = std::make_unique<DataModel::GUIWidgets::CGUISysParamTextEditBox>(m_refreshRateBinding.get());
    }
    m_browseButton.GetClickEventProvider().AddListener(m_browseCommand);
}

CGeneralSettingsPane::~CGeneralSettingsPane()
{
    // The host is a member and goes before the base class does, so the scroll pane must let go of
    // it first.
    SetContent(nullptr, false);
    m_browseButton.GetClickEventProvider().RemoveListener(&m_browseCommand);
    // Clear reads the link, its source binding and the host, so it has to run before any of them
    // is released.
    Clear();
    // The controls go before the bindings they show, the link before the binding it reads.
    m_useGlobalSkinBox.reset();
    m_refreshRateBox.reset();
    m_useGlobalSkinLink.reset();
    m_useGlobalSkinBinding.reset();
    m_refreshRateBinding.reset();
    m_skinPathBox.Destroy();
    m_browseButton.Destroy();
    m_host->Destroy();
}

bool CGeneralSettingsPane::Build()
{
    if (!m_host->Create(this))
        return false;
    SetContent(m_host.get(), false);
    const Graphics::IFont& font = Graphics::GetDefaultFont();
    // The cells live only until Build returns. Rows are released into this group, which then owns
    // them; the controls keep the places the layout gave them.
    const auto main = Pane::MakeGroup(Layout::kVertical, 15, 5, 5);
    const Layout::CLayoutOptions left = Pane::Aligned(Core::Align::kLeft);
    if (m_useGlobalSkinLink) {
        auto row = Pane::MakeGroup(Layout::kHorizontal, 0, 0, 5);
        Pane::AddNativeControl(*m_useGlobalSkinBox, *m_host, *row);
        Pane::AddLabel(m_useGlobalSkinLabel, "Use global skin", font, *m_host, false, *row);
        main->AddCell(row.release(), left, true);
    }
    if (m_skinChoiceAllowed) {
        // One more spacing step below the check box row.
        main->AddCell(Pane::MakeGroup(Layout::kVertical, 0, 0, 0).release(), Layout::CLayoutOptions(), true);
        Pane::AddLabel(m_skinPathLabel, "Skin file path:", font, *m_host, false, *main, left);
        auto row = Pane::MakeGroup(Layout::kHorizontal, 0, 0, 10);
        m_skinPathBox.SetSize(Core::C2DSize(kSkinPathWidth, kSkinPathHeight));
        Pane::AddNativeControl(m_skinPathBox, *m_host, *row);
        AddSkinControl(m_skinPathBox);
        Pane::AddNativeControl(m_browseButton, *m_host, *row);
        m_browseButton.SetText("Browse...");
        AddSkinControl(m_browseButton);
        main->AddCell(row.release(), left, true);
    }
    if (m_refreshRateBox) {
        auto row = Pane::MakeGroup(Layout::kHorizontal, 0, 0, 5);
        Pane::AddLabel(m_refreshRateLabel, "Output data refresh rate:", font, *m_host, false, *row);
        // Only the width is replaced; the height stays the one the box already had.
        Core::C2DSize size;
        m_refreshRateBox->GetSize(size);
        size.width = kRefreshRateWidth;
        m_refreshRateBox->SetSize(size);
        Pane::AddNativeControl(*m_refreshRateBox, *m_host, *row);
        Pane::AddLabel(m_unitLabel, "Hz", font, *m_host, false, *row);
        main->AddCell(row.release(), left, true);
    }
    Pane::LayOutOnce(*main, *m_host);
    // The two optional boxes may be null. The path box and the button are members and never null,
    // so IsCreated is what skips them when the skin row was left out.
    for (GUI::CWidget* control :
         {static_cast<GUI::CWidget*>(m_useGlobalSkinBox.get()), static_cast<GUI::CWidget*>(m_refreshRateBox.get()),
          static_cast<GUI::CWidget*>(&m_skinPathBox), static_cast<GUI::CWidget*>(&m_browseButton)})
        if (control != nullptr && control->IsCreated())
            control->SetVisible(true);
    m_host->SetVisible(true);
    return true;
}

// Without the global check box the control simply stays enabled. The link takes a raw pointer, so
// the wrapper is kept in m_enableBindings until Clear.
void CGeneralSettingsPane::AddSkinControl(Core::IEnable& control)
{
    if (!m_useGlobalSkinLink)
        return;
    m_enableBindings.push_back(Pane::MakeEnableBinding(control));
    m_useGlobalSkinLink->AddTarget(m_enableBindings.back().get());
}

void CGeneralSettingsPane::Clear()
{
    if (m_useGlobalSkinLink) {
        // Only the targets go: the check box's binding stays the source for the next building.
        DataModel::Objects::TICaptureParam* source = m_useGlobalSkinBinding.get();
        // Disconnect drops the source together with the targets, which is why the source is
        // fetched before and added again after. It must also precede the clearing of the wrappers
        // the link points to.
        m_useGlobalSkinLink->Disconnect();
        m_useGlobalSkinLink->AddSource(source);
    }
    m_enableBindings.clear();
    if (GUI::ILightWidget* root = m_host->GetLightWidget())
        root->RemoveAllChildren();
}

void CGeneralSettingsPane::OnBrowse()
{
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.AddFilter("Skin Files (*.xml)", "*.xml");
    const char* current = m_skinPath.GetValue();
    // The dialog starts at the current file only if there is one on disk; a null, empty or stale
    // path leaves it at its own default.
    if (current != nullptr && *current != '\0' && Win::Detail::PathExists(current))
        dialog.SetFileName(current);
    char* chosen = nullptr;
    if (!dialog.Show(static_cast<const GUI::IWidget*>(this), &chosen))
        return;
    // The dialog hands over an array the caller must free; it is released after SetValue has used
    // it. A cancelled dialog has returned already and leaves the path as it was.
    const std::unique_ptr<char[]> path(chosen);
    m_skinPath.SetValue(path.get());
}

} // namespace Tessik::Audio::Plugin
