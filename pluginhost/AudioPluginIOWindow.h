// The modal dialog in which the user connects a hosted plug-in's audio inputs and outputs: how many of
// them are used, which host channel feeds each input and which one each output feeds, and whether unused
// channels are muted. Every edit changes the caller's map at once; the answer says whether OK ended it.
#pragma once

#include "gui/NativeTargets.h"
#include "gui/NativeWidget.h"
#include "gui/Window.h"
#include "plugin/AudioPlugin.h"
#include "pluginhost/ProcessorIOMapWrappers.h"
#include "widgets/NativeControlFont.h"
#include "widgets/controls/NativeCheckBox.h"
#include "widgets/controls/NativeDropDownList.h"
#include "widgets/controls/NativePushButton.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::Audio::PluginHost {

class CAudioPluginIOWindow : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
    // The processor is the hosted plug-in's; the counts are how many host channels the lists offer.
    CAudioPluginIOWindow(DSP::CProcessorIOMap& map, Plugin::IAudioProcessor* processor, int hostInputChannels,
                         int hostOutputChannels);
    CAudioPluginIOWindow(const CAudioPluginIOWindow&) = delete;
    CAudioPluginIOWindow& operator=(const CAudioPluginIOWindow&) = delete;
    ~CAudioPluginIOWindow() override;

    bool Create(Win::HWND owner) override;
    GUI::IWidgetEventsTarget* GetWidgetEventsTarget() override { return this; }
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    void OnDestroy(const GUI::IEvent& event) override;

    using GUI::CWindow::RunModal;
    // Created owned by owner's window (none without one), centred, in front, until OK or Cancel ends it;
    // true only when OK did.
    bool RunModal(GUI::IWidget* owner);

    // A static text; public so that tests can read what the window shows.
    class CLabel : public GUI::CWidget
    {
    public:
        explicit CLabel(std::string text) : m_text(std::move(text)) {}
        bool Create(GUI::IWidget* parent) override;
        const std::string& GetText() const { return m_text; }

    private:
        std::string m_text;
        GUI::Widgets::CNativeControlFont m_font;
    };
    // A list of host channels: the command runs with the list's index when the user picks an item.
    class CChannelList : public GUI::Widgets::CDropDownListWidgetBase, private IDropDownListEventsHandler
    {
    public:
        explicit CChannelList(std::function<void()> chosen) : m_chosen(std::move(chosen)) {}
        IDropDownListEventsHandler* GetEventsHandler() override { return this; }

    private:
        void OnSelectionEndOk() override {}
        void OnSelectionChanged(int) override { m_chosen(); }
        void OnSelectionEndCancel() override {}
        std::function<void()> m_chosen;
    };

    // For tests and pictures: the controls while the window exists.
    CChannelList& GetInputChannelList(int i) { return *m_inputLists[static_cast<std::size_t>(i)]; }
    CChannelList& GetOutputChannelList(int i) { return *m_outputLists[static_cast<std::size_t>(i)]; }
    DataModel::GUIWidgets::CGUISysParamDropDownList& GetInputCountList() { return m_inputCountList; }
    DataModel::GUIWidgets::CGUISysParamDropDownList& GetOutputCountList() { return m_outputCountList; }
    GUI::Widgets::CButton& GetOkButton() { return m_ok; }
    GUI::Widgets::CButton& GetCancelButton() { return m_cancel; }
    bool IsInputRowShown(int i) const;
    bool IsInputHeaderShown() const;
    bool GetResult() const { return m_result; }
    // What the channel choices and count changes do, also without a window.
    void OnInputChannelChosen(int index);
    void OnOutputChannelChosen(int index);
    void OnCountChanged();

private:
    void UpdateVisibility();
    void RefreshChannelLists();
    void Arrange();
    void OnOk();
    void OnCancel();
    void Close();

    DSP::CProcessorIOMap& m_map;
    Plugin::IAudioProcessor* m_processor;
    int m_hostInputs;
    int m_hostOutputs;
    std::unique_ptr<CIOMapCountWrapper> m_inputCount;
    std::unique_ptr<CIOMapCountWrapper> m_outputCount;
    std::unique_ptr<CIOMapMuteWrapper> m_mute;
    Core::TCommand<CAudioPluginIOWindow> m_inputCountChanged{this, &CAudioPluginIOWindow::OnCountChanged};
    Core::TCommand<CAudioPluginIOWindow> m_outputCountChanged{this, &CAudioPluginIOWindow::OnCountChanged};
    Core::TCommand<CAudioPluginIOWindow> m_okCommand{this, &CAudioPluginIOWindow::OnOk};
    Core::TCommand<CAudioPluginIOWindow> m_cancelCommand{this, &CAudioPluginIOWindow::OnCancel};
    bool m_result = false;
    bool m_refreshing = false;
    int m_defaultInputs = 0;
    int m_defaultOutputs = 0;

    // The controls, created with the native window, on the dialog's face colour.
    class CPanel : public GUI::CWidget
    {
    public:
        bool Create(GUI::IWidget* parent) override { return CreateChildWindow(parent, false, false, 0); }
        void HandleNativeEvent(GUI::CWin32NativeEvent& event) override;
    };
    CPanel m_panel;
    CLabel m_inputsLabel{"Audio Inputs:"};
    CLabel m_outputsLabel{"Audio Outputs:"};
    DataModel::GUIWidgets::CGUISysParamDropDownList m_inputCountList;
    DataModel::GUIWidgets::CGUISysParamDropDownList m_outputCountList;
    CLabel m_inputHeader{"Input Channels"};
    CLabel m_outputHeader{"Output Channels"};
    // The row numbers beside the channel lists.
    std::vector<std::unique_ptr<CLabel>> m_inputRows;
    std::vector<std::unique_ptr<CLabel>> m_outputRows;
    std::vector<std::unique_ptr<CChannelList>> m_inputLists;
    std::vector<std::unique_ptr<CChannelList>> m_outputLists;
    DataModel::GUIWidgets::CGUISysParamCheckBox m_muteBox;
    GUI::Widgets::CButton m_ok;
    GUI::Widgets::CButton m_cancel;
    bool m_built = false;
};

} // namespace Tessik::Audio::PluginHost
