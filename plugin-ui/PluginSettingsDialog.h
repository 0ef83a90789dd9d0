// The modal settings dialog: a tab control with the "General", "Control Input" and "Control Output" pages
// and the buttons "Ok" and "Cancel". It edits the copies its opener hands in, never the live settings,
// and only tells whether the user confirmed; which optional holders are given decides which controls
// and pages exist. Its state (the page selected) is kept by the opener between runs.
#pragma once

#include "core/Command.h"
#include "gui/NativeTargets.h"
#include "gui/TabWidget.h"
#include "gui/Window.h"
#include "plugin-ui/GeneralSettingsPane.h"
#include "plugin-ui/MIDICCSettingsPane.h"
#include "serialization/DataStream.h"
#include "widgets/controls/NativePushButton.h"

#include <memory>

namespace Tessik::Audio::Plugin {

class CPluginSettingsDialog : public GUI::CWindow, public virtual Serialization::ISerializable
{
public:
    static constexpr int kPageWidth = 695;
    static constexpr int kPageHeight = 510;
    static constexpr int kPageLeft = 5;
    static constexpr int kPageTop = 24;
    static constexpr int kTabWidth = 710;
    static constexpr int kTabHeight = 540;
    // Positions as if every page existed.
    enum EPage
    {
        kGeneralPage = 0,
        kInputPage = 1,
        kOutputPage = 2
    };

    struct CValues
    {
        // The last MIDI controller message received (may be null).
        const IConstMIDICCMessage* lastMessage = nullptr;
        DataModel::CCaptureText* skinPath = nullptr;
        const CParamDescriptions* inputParams = nullptr;
        IMIDICCSettings* inputSettings = nullptr;
        const CParamDescriptions* outputParams = nullptr;
        IMIDICCSettings* outputSettings = nullptr;
        // The optional holders: each one present adds its controls.
        Core::TIValue<double>* refreshRate = nullptr;
        Core::TIValue<bool>* useGlobalSkin = nullptr;
        Core::TIValue<bool>* useGlobalInputSettings = nullptr;
        Core::TIValue<bool>* useGlobalOutputSettings = nullptr;
        Core::TIValue<bool>* sendMIDIForInputs = nullptr;
    };

    // Every holder is the opener's and outlives the dialog; skin path, parameters and settings are required.
    explicit CPluginSettingsDialog(const CValues& values);
    CPluginSettingsDialog(const CPluginSettingsDialog&) = delete;
    CPluginSettingsDialog& operator=(const CPluginSettingsDialog&) = delete;
    ~CPluginSettingsDialog() override;

    // Before the window is created.
    void SetSkinChoiceAllowed(bool allowed) { m_generalPane.SetSkinChoiceAllowed(allowed); }
    bool Create(Win::HWND owner) override { return CreateDialogWindow(owner, 0); }
    GUI::IWidgetEventsTarget* GetWidgetEventsTarget() override { return &m_events; }
    // A position counted over all three pages; negative: nothing.
    void SelectInitialTab(int index);
    // True after "Ok"; false after "Cancel", Escape, the close box or a refused creation.
    bool ShowModal();

    // "v" (0) and "tab" (the page selected, as the dialog was built).
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    GUI::Widgets::CTabWidget& GetTabWidget() { return m_tabs; }
    CGeneralSettingsPane& GetGeneralPane() { return m_generalPane; }
    CMIDICCSettingsPane& GetInputPane() { return m_inputPane; }
    CMIDICCSettingsPane& GetOutputPane() { return m_outputPane; }
    GUI::Widgets::CButton& GetOkButton() { return m_okButton; }
    GUI::Widgets::CButton& GetCancelButton() { return m_cancelButton; }
    // The page titles in tab order, as built.
    const std::vector<const char*>& GetPageTitles() const { return m_pageTitles; }

private:
    class CEvents : public GUI::CWidgetEventsTarget
    {
    public:
        CEvents(CPluginSettingsDialog& dialog, GUI::IWidgetEventsTarget* next)
            : CWidgetEventsTarget(next), m_dialog(dialog)
        {
        }
        bool OnCreate(const GUI::IWindowCreateEvent& event) override;

    private:
        CPluginSettingsDialog& m_dialog;
    };

    bool Build();
    void AddPage(GUI::CWidget& page, const char* title);
    void OnOk();
    void OnCancel();

    CEvents m_events;
    Core::TCommand<CPluginSettingsDialog> m_okCommand{this, &CPluginSettingsDialog::OnOk};
    Core::TCommand<CPluginSettingsDialog> m_cancelCommand{this, &CPluginSettingsDialog::OnCancel};
    bool m_commandsAdded = false;
    std::unique_ptr<GUI::CLightWidgetAdapter> m_client;
    GUI::Widgets::CTabWidget m_tabs;
    CGeneralSettingsPane m_generalPane;
    CMIDICCSettingsPane m_inputPane;
    CMIDICCSettingsPane m_outputPane;
    GUI::Widgets::CButton m_okButton;
    GUI::Widgets::CButton m_cancelButton;
    std::vector<const char*> m_pageTitles;
    bool m_result = false;
};

} // namespace Tessik::Audio::Plugin
