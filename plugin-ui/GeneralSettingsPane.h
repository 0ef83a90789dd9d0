// The "General" page of the settings dialog: the skin file (with "Use global skin" when the state's own
// settings are edited) and the output data refresh rate (when the global ones are). Every control writes
// into the opener's holders at once; the opener applies them after "Ok".
#pragma once

#include "core/Command.h"
#include "datamodel/CaptureText.h"
#include "datamodel/MultipleCaptureParamLink.h"
#include "datamodel/Value.h"
#include "datamodel/ValueWrappers.h"
#include "graphics/LightWidgets.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/NativeTargets.h"
#include "gui/ScrollablePane.h"
#include "plugin-ui/SettingsPaneSupport.h"
#include "widgets/controls/NativeCheckBox.h"
#include "widgets/controls/NativeEditBox.h"
#include "widgets/controls/NativePushButton.h"

#include <memory>
#include <vector>

namespace Tessik::Audio::Plugin {

class CGeneralSettingsPane : public GUI::Widgets::CScrollablePane
{
public:
    static constexpr double kMinRefreshRate = 1.0;
    static constexpr double kMaxRefreshRate = 500.0;

    // The optional holders may be null; their absence removes their rows. All outlive the pane.
    CGeneralSettingsPane(DataModel::CCaptureText& skinPath, Core::TIValue<bool>* useGlobalSkin,
                         Core::TIValue<double>* refreshRate);
    CGeneralSettingsPane(const CGeneralSettingsPane&) = delete;
    CGeneralSettingsPane& operator=(const CGeneralSettingsPane&) = delete;
    ~CGeneralSettingsPane() override;

    // Read when the page is built.
    void SetSkinChoiceAllowed(bool allowed) { m_skinChoiceAllowed = allowed; }
    bool IsSkinChoiceAllowed() const { return m_skinChoiceAllowed; }
    bool HasRefreshRate() const { return m_refreshRateBox != nullptr; }
    // Whether the page has any row to show.
    bool HasContent() const { return HasRefreshRate() || m_skinChoiceAllowed; }

    GUI::IWidgetEventsTarget* GetEventsTarget() override { return &m_events; }

    GUI::Widgets::CTextEditBoxBase& GetSkinPathBox() { return m_skinPathBox; }
    GUI::Widgets::CButton& GetBrowseButton() { return m_browseButton; }
    DataModel::GUIWidgets::CGUISysParamCheckBox* GetUseGlobalSkinBox() const { return m_useGlobalSkinBox.get(); }
    DataModel::GUIWidgets::CGUISysParamTextEditBox* GetRefreshRateBox() const { return m_refreshRateBox.get(); }
    GUI::CLightWidgetAdapter& GetContentHost() { return *m_host; }

private:
    friend class SettingsPane::TPageEvents<CGeneralSettingsPane>;

    bool Build();
    void Clear();
    void OnBrowse();
    void AddSkinControl(Core::IEnable& control);

    SettingsPane::TPageEvents<CGeneralSettingsPane> m_events;
    Core::TCommand<CGeneralSettingsPane> m_browseCommand{this, &CGeneralSettingsPane::OnBrowse};
    std::unique_ptr<GUI::CLightWidgetAdapter> m_host;
    DataModel::CCaptureText& m_skinPath;
    GUI::Widgets::CTextEditBoxBase m_skinPathBox;
    GUI::LightWidgets::CTextLightWidget m_skinPathLabel{true, true};
    GUI::Widgets::CButton m_browseButton;
    GUI::LightWidgets::CTextLightWidget m_useGlobalSkinLabel{true, true};
    GUI::LightWidgets::CTextLightWidget m_refreshRateLabel{true, true};
    GUI::LightWidgets::CTextLightWidget m_unitLabel{true, true};
    std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink> m_useGlobalSkinLink;
    std::unique_ptr<CBoolValueBinding> m_useGlobalSkinBinding;
    std::unique_ptr<DataModel::GUIWidgets::CGUISysParamCheckBox> m_useGlobalSkinBox;
    std::unique_ptr<CDoubleValueBinding> m_refreshRateBinding;
    std::unique_ptr<DataModel::GUIWidgets::CGUISysParamTextEditBox> m_refreshRateBox;
    std::vector<std::unique_ptr<DataModel::Objects::CEnableWrapper>> m_enableBindings;
    bool m_skinChoiceAllowed = true;
};

} // namespace Tessik::Audio::Plugin
