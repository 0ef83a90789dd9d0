// The small tool windows in which the user edits the MIDI control of one plug-in parameter (channel,
// controller, response curve, range, and automation for outputs) or the MIDI trigger of one plug-in
// action. Every edit goes into the setting at once and counts as one gesture of the caller's capture;
// there is no Ok or Cancel. The object outlives its window: closing it (close box, Escape) disarms
// "Learn" and removes the controls, and the next opening builds them again over the same setting.
#pragma once

#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/EventProviderMTProxy.h"
#include "core/ThreadInvoker.h"
#include "datamodel/CaptureParam.h"
#include "graphics/Font.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/Window.h"
#include "plugin-ui/MIDILearner.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::Layout {
class CTableLayoutCell;
}

namespace Tessik::Audio::Plugin {

class CMIDISetupDialogBase : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
    CMIDISetupDialogBase(const CMIDISetupDialogBase&) = delete;
    CMIDISetupDialogBase& operator=(const CMIDISetupDialogBase&) = delete;
    ~CMIDISetupDialogBase() override;

    // A tool frame window under the owner.
    bool Create(Win::HWND owner) override { return CreateToolFrameWindow(owner); }
    GUI::IWidgetEventsTarget* GetWidgetEventsTarget() override { return this; }
    // Builds the title and the controls; false (no window) when the window has no content widget.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    void OnDestroy(const GUI::IEvent& event) override;

    // At the start of every edit in the dialog, right after the capture's BeginCapture.
    Core::IEventProvider& GetEditStartedEvent() { return m_editStarted; }
    // The dialog's own parameters by identifier ("midiEnabled", "channel", "number", "learn", ...); null
    // for a name it does not have.
    DataModel::Objects::TICaptureParam* GetParam(const std::string& id) const;
    CMIDIMessageLearner& GetLearner() { return *m_learner; }
    // The native controls and light widgets of the open window, for tests; empty while closed.
    const std::vector<std::unique_ptr<GUI::CWidget>>& GetNativeControls() const { return m_controls; }
    GUI::LightWidgets::CGraphicsLightWidget& GetBackground() { return *m_background; }
    int GetColumnCount() const { return m_columnCount; }

protected:
    // What one column shows: a header (a bold first line and a second line, or an empty group) and one
    // control bound to a parameter of the dialog (or an empty group).
    struct CColumn
    {
        enum class EControl
        {
            kNone,
            kCheckBox,
            kNumberBox,
            kLearnButton,
            kCurveList,
            kRangeText
        };
        const char* title = nullptr;
        const char* subtitle = nullptr;
        bool boldSubtitle = false;
        // False: row 2 has the cell, row 1 has none.
        bool header = true;
        EControl control = EControl::kNone;
        const char* id = nullptr;
    };

    // The setting, the message and the capture must outlive the dialog. Changes of the setting reach
    // the dialog's parameters on the invoker's thread (null: on the thread that made them).
    CMIDISetupDialogBase(IMIDIActionTriggerSetting& setting, Core::ICapture& capture,
                         System::IThreadInvoker* uiInvoker);

    // The setting's change event as the controls' thread sees it.
    Core::IEventProvider* GetSettingChangedEvent() { return m_settingChanged.get(); }
    void SetLearner(std::unique_ptr<CMIDIMessageLearner> learner);
    void AddParam(const std::string& id, std::unique_ptr<DataModel::Objects::TICaptureParam> param);

    virtual std::string MakeTitle() const = 0;
    virtual std::vector<CColumn> GetColumns() const = 0;
    // The curve list's items in position order, and the range texts' template.
    virtual std::vector<const char*> GetCurveItems() const;
    virtual const char* GetRangeTemplate() const;

private:
    void BuildHeader(Layout::CTableLayoutCell& table, const std::vector<CColumn>& columns);
    void BuildControls(Layout::CTableLayoutCell& table, const std::vector<CColumn>& columns);
    GUI::ILightWidget* AddText(const char* text, bool bold);
    // False when the control's window could not be made; the control is owned either way.
    bool AddNative(Layout::CTableLayoutCell& table, std::unique_ptr<GUI::CWidget> widget, Core::IConstCapture& capture);
    void Register(Core::IConstCapture& capture);
    void CleanUp();
    void BeginCapture() { m_capture.BeginCapture(); }
    void EndCapture() { m_capture.EndCapture(); }
    void NotifyEditStarted() { m_editStarted.Notify(); }

    Core::ICapture& m_capture;
    std::unique_ptr<DataModel::CEventProviderMTProxy> m_settingChanged;
    std::map<std::string, std::unique_ptr<DataModel::Objects::TICaptureParam>> m_params;
    std::unique_ptr<CMIDIMessageLearner> m_learner;
    GUI::LightWidgets::CGraphicsLightWidget* m_background;
    std::unique_ptr<GUI::CLightWidgetAdapter> m_host;
    std::vector<std::unique_ptr<GUI::CWidget>> m_controls;
    std::vector<Core::IConstCapture*> m_registered;
    std::unique_ptr<Graphics::IFont> m_font;
    std::unique_ptr<Graphics::IFont> m_boldFont;
    Core::CEventProvider m_editStarted;
    Core::TCommand<CMIDISetupDialogBase> m_beginCaptureCommand{this, &CMIDISetupDialogBase::BeginCapture};
    Core::TCommand<CMIDISetupDialogBase> m_endCaptureCommand{this, &CMIDISetupDialogBase::EndCapture};
    Core::TCommand<CMIDISetupDialogBase> m_editStartedCommand{this, &CMIDISetupDialogBase::NotifyEditStarted};
    int m_columnCount = 0;
};

// The MIDI control of one parameter: input settings (MIDI drives the parameter) or output settings (the
// parameter goes out as MIDI and to automation).
class CGUIControlSetupDialog : public CMIDISetupDialogBase
{
public:
    // The response curves by index as the dialog names them.
    static const char* const kCurveNames[13];

    // The description is copied where the range parameters need it; it must outlive the dialog.
    CGUIControlSetupDialog(IMIDICCSetting& setting, const IConstMIDICCMessage& message,
                           const DataModel::Objects::IConstParamInfo& control, Core::ICapture& capture, bool output,
                           System::IThreadInvoker* uiInvoker = nullptr);

    bool IsOutput() const { return m_output; }

protected:
    std::string MakeTitle() const override;
    std::vector<CColumn> GetColumns() const override;
    std::vector<const char*> GetCurveItems() const override;
    const char* GetRangeTemplate() const override;

private:
    const DataModel::Objects::IConstParamInfo& m_control;
    bool m_output;
};

// The MIDI trigger of one plug-in action: whether MIDI triggers it, on which channel and controller.
class CGUIActionTriggerSetupDialog : public CMIDISetupDialogBase
{
public:
    CGUIActionTriggerSetupDialog(IMIDIActionTriggerSetting& setting, const IConstMIDICCMessage& message,
                                 const char* actionName, Core::ICapture& capture,
                                 System::IThreadInvoker* uiInvoker = nullptr);

protected:
    std::string MakeTitle() const override;
    std::vector<CColumn> GetColumns() const override;

private:
    std::string m_actionName;
};

} // namespace Tessik::Audio::Plugin
