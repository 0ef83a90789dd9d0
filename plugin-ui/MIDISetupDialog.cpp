/*
 * Builds a small settings window whose controls edit named parameters. The derived constructors
 * bind each parameter to a getter and setter and store it by identifier; OnCreate later asks the
 * derived class for its columns and lays out a row of titles over a row of controls, finding
 * parameters by the columns' identifiers. Register forwards the begin and end of a control's edit
 * to the caller's capture. CleanUp undoes what an opening built but leaves the parameters in
 * place, so the window can open again.
 */
#include "plugin-ui/MIDISetupDialog.h"

#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/ParamValueToText.h"
#include "graphics/ColorDrawer.h"
#include "graphics/Font.h"
#include "graphics/LightWidgets.h"
#include "gui/Cursor.h"
#include "gui/Win32Helpers.h"
#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/layout/TableLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "plugin-ui/SettingsPaneSupport.h"
#include "widgets/controls/NativeCheckBox.h"
#include "widgets/controls/NativeDropDownList.h"
#include "widgets/controls/NativeEditBox.h"
#include "widgets/controls/ParamText.h"

#include <algorithm>

namespace Tessik::Audio::Plugin {

namespace {

using DataModel::GUIWidgets::CGUIParamTextControl;
using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;
using DataModel::GUIWidgets::CGUISysParamTextEditBox;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::TICaptureParam;

enum EType
{
    kBoolean = 0,
    kInteger = 1
};
constexpr int kWindowColorKind = 3;
constexpr int kBoldWeight = 700;
constexpr int kVerticalResizeCursor = 7;
// Must equal the length of kCurveNames: it bounds the copy in GetCurveItems, sizes the list and
// gives the curve parameter its maximum of 12.
constexpr int kCurveCount = 13;

template <class Target, class GetT, class SetT = GetT>
using TSettingParam = DataModel::TCaptureValueWrapper<Target, IConstParamInfo, CParamInfo, GetT, SetT>;

// Whole numbers shown as they are: the edit boxes show "{value}".
CParamInfo NumberInfo(double min, double max, double defaultValue, const char* name)
{
    CParamInfo info(kInteger, min, max, defaultValue, name);
    info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), true);
    return info;
}

// G and S are deduced apart from Target, because callers also pass members of the base
// IMIDIActionTriggerSetting for a target of type IMIDICCSetting.
template <class Target, class GetT, class SetT, class G, class S>
std::unique_ptr<TICaptureParam> MakeParam(Target* target, G getter, S setter, Core::IEventProvider* event,
                                          const CParamInfo& info)
{
    auto param = std::make_unique<TSettingParam<Target, GetT, SetT>>(target, getter, setter, event);
    param->GetWritableInfo().CopyFrom(info);
    return param;
}

} // namespace

// The event proxy is made here because the derived constructors, which run next, hand it to the
// parameters they add. The background and its host are made once and serve each opening.
CMIDISetupDialogBase::CMIDISetupDialogBase(IMIDIActionTriggerSetting& setting, Core::ICapture& capture,
                                           System::IThreadInvoker* uiInvoker)
    : GUI::CWidgetEventsTarget(GUI::CWindow::GetWidgetEventsTarget()), m_capture(capture),
      m_settingChanged(
          std::make_unique<DataModel::CEventProviderMTProxy>(&setting.GetChangedEvent(), uiInvoker, nullptr))
{
    auto* background = new Graphics::CColorDrawer(GUI::GetSystemColorOfKind(kWindowColorKind), false);
    m_background = new GUI::LightWidgets::CGraphicsLightWidget(background, true);
    m_background->SetAcceptFocus(false);
    m_host = std::make_unique<GUI::CLightWidgetAdapter>(m_background, true);
}

CMIDISetupDialogBase::~CMIDISetupDialogBase()
{
    // The window base would detach before destroying the window and skip the destroy handler: the window
    // goes here, while everything its controls reach still exists, and the parameters after the controls.
    Destroy();
    // Covers a window that was never opened; once Destroy has led to OnDestroy, this second pass
    // finds the lists empty. The derived object is gone by now, so CleanUp must not call
    // MakeTitle, GetColumns or the other virtual hooks.
    CleanUp();
    // Members are destroyed in reverse order of declaration, which would end m_learner before
    // m_params. The "learn" parameter is bound to the learner and its event, so the parameters go
    // first, by hand.
    m_params.clear();
}

// Meant for one call from the derived constructor: the "learn" parameter is built on a plain
// pointer to the learner, so replacing m_learner would pull it from under the parameter.
void CMIDISetupDialogBase::SetLearner(std::unique_ptr<CMIDIMessageLearner> learner)
{
    m_learner = std::move(learner);
    auto learn = std::make_unique<TSettingParam<Core::IEnable, bool>>(static_cast<Core::IEnable*>(m_learner.get()),
                                                                      &Core::IEnable::IsEnabled, &Core::IEnable::Enable,
                                                                      &m_learner->GetEnableChangedEvent());
    learn->GetWritableInfo().CopyFrom(CParamInfo(kBoolean, 0, 1, 0, "learn"));
    AddParam("learn", std::move(learn));
}

// A second parameter under the same identifier replaces and destroys the first. Controls are built
// on the raw pointer from GetParam, so parameters have to be added before the window opens.
void CMIDISetupDialogBase::AddParam(const std::string& id, std::unique_ptr<TICaptureParam> param)
{
    m_params[id] = std::move(param);
}

TICaptureParam* CMIDISetupDialogBase::GetParam(const std::string& id) const
{
    auto it = m_params.find(id);
    return it != m_params.end() ? it->second.get() : nullptr;
}

std::vector<const char*> CMIDISetupDialogBase::GetCurveItems() const
{
    return {};
}

const char* CMIDISetupDialogBase::GetRangeTemplate() const
{
    return "{text_value}";
}

// The order matters: labels need the fonts, native controls need the created host as parent, and
// Layout needs both rows complete. The early false return comes before any control is built.
bool CMIDISetupDialogBase::OnCreate(const GUI::IWindowCreateEvent& event)
{
    SetCloseOnEscape(true);
    GUI::CWidgetEventsTarget::OnCreate(event);
    SetTitle(MakeTitle().c_str());
    GUI::IWidget* content = GetContentWidget();
    if (content == nullptr || !m_host->Create(content))
        return false;

    m_font.reset(Graphics::GetDefaultFont().Clone());
    m_boldFont.reset(Graphics::GetDefaultFont().Clone());
    // Works on a clone, so the shared default font keeps its weight.
    m_boldFont->GetFont().SetWeight(kBoldWeight);

    // Laid out once: the cells go when this returns, so a later resize moves nothing.
    GUI::CWidgetLayoutCell hostCell(*m_host, 10, 10, 0, Layout::kHorizontal);
    hostCell.SetAutoWidth(true);
    hostCell.SetAutoHeight(true);
    auto* table = new Layout::CTableLayoutCell(0, 0, 0, 0, 10, 5);
    table->SetAutoWidth(true);
    table->SetAutoHeight(true);
    hostCell.AddCell(table, Layout::CLayoutOptions(), true);
    const std::vector<CColumn> columns = GetColumns();
    BuildHeader(*table, columns);
    BuildControls(*table, columns);
    hostCell.Layout({0.0, 0.0});
    m_columnCount = table->GetColumnCount();
    m_host->SetPosition(Core::C2DPoint(0, 0));
    // The window takes the host's size once.
    SetContentWidget(m_host.get(), false);
    SetContentWidget(nullptr, false);
    return true;
}

void CMIDISetupDialogBase::OnDestroy(const GUI::IEvent& event)
{
    GUI::CWidgetEventsTarget::OnDestroy(event);
    CleanUp();
}

// Runs on every close and again from the destructor, so each step must bear repetition. Listeners
// come off first because m_registered points into the controls and range texts that the last two
// steps remove.
void CMIDISetupDialogBase::CleanUp()
{
    if (m_learner != nullptr)
        m_learner->Enable(false);
    for (Core::IConstCapture* capture : m_registered) {
        capture->GetBeginCaptureEvent().RemoveListener(&m_beginCaptureCommand);
        capture->GetBeginCaptureEvent().RemoveListener(&m_editStartedCommand);
        capture->GetEndCaptureEvent().RemoveListener(&m_endCaptureCommand);
    }
    m_registered.clear();
    m_background->RemoveAllChildren();
    m_controls.clear();
}

void CMIDISetupDialogBase::BuildHeader(Layout::CTableLayoutCell& table, const std::vector<CColumn>& columns)
{
    table.AddRow(Layout::CTableLayoutCell::CRowOptions());
    for (const CColumn& column : columns) {
        // Such a column gets no cell here, not even an empty one, so later titles would move one
        // place left; these columns therefore belong at the end of the list.
        if (!column.header)
            continue;
        auto group = SettingsPane::MakeGroup(Layout::kVertical, 0, 0, 0);
        for (const char* line : {column.title, column.subtitle}) {
            if (line == nullptr)
                continue;
            // Compares pointers, not text, to tell which of the two lines this is: "Enable" over
            // "MIDI" comes out bold twice, "Channel" over "(0-16)" only in its first line.
            GUI::ILightWidget* label = AddText(line, line == column.title || column.boldSubtitle);
            group->AddCell(new GUI::CLightWidgetLayoutCell(*label, 0, 0, 0, Layout::kHorizontal),
                           Layout::CLayoutOptions(), true);
        }
        // Added even with no lines in it: above the Learn button the empty group keeps the place,
        // so the titles after it stay over their controls.
        table.AddCell(group.release(), Layout::CLayoutOptions(), true);
    }
}

GUI::ILightWidget* CMIDISetupDialogBase::AddText(const char* text, bool bold)
{
    auto* label = new GUI::LightWidgets::CTextLightWidget(true, true);
    label->text.SetValue(text);
    label->textDrawer.SetFont(bold ? *m_boldFont : *m_font);
    label->SetMouseSensitive(false);
    m_background->AddChild(label, true, nullptr);
    return label;
}

void CMIDISetupDialogBase::BuildControls(Layout::CTableLayoutCell& table, const std::vector<CColumn>& columns)
{
    table.AddRow(Layout::CTableLayoutCell::CRowOptions());
    for (const CColumn& column : columns) {
        // An empty group holds the place in the row; skipping the cell would shift the following
        // controls left.
        if (column.control == CColumn::EControl::kNone) {
            table.AddCell(SettingsPane::MakeGroup(Layout::kVertical, 0, 0, 0).release(), Layout::CLayoutOptions(),
                          true);
            continue;
        }
        // A column with a control needs a non-null id that the constructor has passed to AddParam.
        // An unknown id gives no cell, and later controls slide under the wrong titles.
        TICaptureParam* param = GetParam(column.id);
        if (param == nullptr)
            continue;
        switch (column.control) {
        case CColumn::EControl::kCheckBox:
        case CColumn::EControl::kLearnButton: {
            auto box = std::make_unique<CGUISysParamCheckBox>(param);
            // The Learn button is the same check box in push-button form, bound to the learner's
            // enabled state.
            if (column.control == CColumn::EControl::kLearnButton) {
                box->SetPushLike(true);
                box->SetText("Learn");
                box->SetSize(Core::C2DSize(60, 25));
            }
            // Taken before the call: the order in which arguments are evaluated is open, and box
            // may already be empty when read next to std::move. The reference stays good, as only
            // ownership moves.
            Core::IConstCapture& capture = box->GetControl();
            AddNative(table, std::move(box), capture);
            break;
        }
        case CColumn::EControl::kNumberBox: {
            auto box = std::make_unique<CGUISysParamTextEditBox>(param);
            box->SetSize(Core::C2DSize(30, 20));
            Core::IConstCapture& capture = box->GetControl();
            AddNative(table, std::move(box), capture);
            break;
        }
        case CColumn::EControl::kCurveList: {
            auto owned = std::make_unique<CGUISysParamDropDownList>(param, false);
            CGUISysParamDropDownList* list = owned.get();
            list->SetSize(Core::C2DSize(72, 22));
            // The list is filled only after its window exists; on failure it stays in m_controls,
            // without items and without a cell.
            if (!AddNative(table, std::move(owned), list->GetControl()))
                break;
            list->ReserveItems(kCurveCount, 16);
            for (const char* item : GetCurveItems())
                list->AddItem(item);
            list->SetFont(*m_font);
            list->InvalidateAll();
            break;
        }
        case CColumn::EControl::kRangeText: {
            // A light widget becomes a child of the background instead of going through AddNative,
            // so it is registered by hand below and CleanUp drops it together with the labels.
            auto* text = new CGUIParamTextControl(param, &GetTimerProvider(), true, false);
            text->GetViewer().SetFormat(GetRangeTemplate());
            Graphics::CTextDrawer& drawer = text->GetTextGraphics().GetTextDrawer();
            drawer.SetFont(*m_font);
            Graphics::CTextLayout layout;
            layout.flags = Graphics::CTextLayout::kSingleLine;
            layout.horizontalAlignment = 2;
            layout.verticalAlignment = 1;
            drawer.SetTextLayout(layout);
            drawer.SetAutoSize(false, true);
            text->SetSize(Core::C2DSize(70, 14));
            text->SetPixelRange(100);
            const GUI::CWidgetCursor cursor(kVerticalResizeCursor);
            text->SetCursor(&cursor);
            m_background->AddChild(text, true, nullptr);
            table.AddCell(new GUI::CLightWidgetLayoutCell(*text, 0, 0, 0, Layout::kHorizontal),
                          Layout::CLayoutOptions(), true);
            Register(text->GetBinding());
            break;
        }
        // Not reached, as such columns were dealt with above; it keeps the switch complete over
        // the enum.
        case CColumn::EControl::kNone:
            break;
        }
    }
}

bool CMIDISetupDialogBase::AddNative(Layout::CTableLayoutCell& table, std::unique_ptr<GUI::CWidget> owned,
                                     Core::IConstCapture& capture)
{
    GUI::CWidget* widget = owned.get();
    m_controls.push_back(std::move(owned));
    if (!widget->Create(m_host.get()))
        return false;
    table.AddCell(new GUI::CWidgetLayoutCell(*widget, 0, 0, 0, Layout::kHorizontal), Layout::CLayoutOptions(), true);
    Register(capture);
    return true;
}

// Remembers the capture so that CleanUp can take the same three listeners off again. The begin
// command is added ahead of the edit-started one, so that the caller's capture is already open
// when the edit is announced.
void CMIDISetupDialogBase::Register(Core::IConstCapture& capture)
{
    m_registered.push_back(&capture);
    capture.GetBeginCaptureEvent().AddListener(m_beginCaptureCommand);
    capture.GetBeginCaptureEvent().AddListener(m_editStartedCommand);
    capture.GetEndCaptureEvent().AddListener(m_endCaptureCommand);
}

// The names mirror around "Linear" at 6: index i and index 12 - i are opposites, as "Fast 5" at 0
// and "Slow 5" at 12, which lets GetCurveItems turn the list round for outputs.
const char* const CGUIControlSetupDialog::kCurveNames[13] = {"Fast 5", "Fast 4", "Fast 3", "Fast 2", "Fast 1",
                                                             "Fast",   "Linear", "Slow",   "Slow 1", "Slow 2",
                                                             "Slow 3", "Slow 4", "Slow 5"};

// The identifiers added here must match those in GetColumns, and both include "automationEnabled"
// for outputs only.
CGUIControlSetupDialog::CGUIControlSetupDialog(IMIDICCSetting& setting, const IConstMIDICCMessage& message,
                                               const IConstParamInfo& control, Core::ICapture& capture, bool output,
                                               System::IThreadInvoker* uiInvoker)
    : CMIDISetupDialogBase(setting, capture, uiInvoker), m_control(control), m_output(output)
{
    Core::IEventProvider* changed = GetSettingChangedEvent();
    using Setting = IMIDICCSetting;
    using Trigger = IMIDIActionTriggerSetting;
    if (output)
        AddParam("automationEnabled",
                 MakeParam<Setting, bool, bool>(&setting, &Setting::IsAutomationEnabled, &Setting::SetAutomationEnabled,
                                                changed, CParamInfo(kBoolean, 0, 1, 0, "automationEnabled")));
    AddParam("midiEnabled", MakeParam<Setting, bool, bool>(&setting, &Trigger::IsMIDIEnabled, &Trigger::SetMIDIEnabled,
                                                           changed, CParamInfo(kBoolean, 0, 1, 0, "midiEnabled")));
    // An input accepts 0 to 16, an output 1 to 16; the lowest value is also the default. The hint
    // under "Channel" in GetColumns repeats these limits.
    const double firstChannel = output ? 1 : 0;
    AddParam("channel", MakeParam<Setting, int, int>(&setting, &Trigger::GetChannel, &Trigger::SetChannel, changed,
                                                     NumberInfo(firstChannel, 16, firstChannel, "channel")));
    AddParam("number", MakeParam<Setting, int, int>(&setting, &Trigger::GetNumber, &Trigger::SetNumber, changed,
                                                    NumberInfo(0, 127, 65, "number")));
    // The default 6 is "Linear", which keeps its place in the reversed list of an output too.
    AddParam("curve", MakeParam<Setting, int, int>(&setting, &Setting::GetCurve, &Setting::SetCurve, changed,
                                                   CParamInfo(kInteger, 0, kCurveCount - 1, 6, "curve")));
    // The range ends are values of the control itself, shown with SI prefixes.
    CParamInfo range(control);
    if (const auto* converter = control.GetValueToText()) {
        // The converter is cloned before the prefix mode is set, so the control's own display
        // stays as it is. Converters of another type are cloned but get no prefix mode.
        DataModel::Objects::IParamValueToText* copy = converter->Clone();
        if (auto* number = dynamic_cast<DataModel::Objects::CParamValueToText*>(copy))
            number->SetPrefixMode(true);
        range.SetValueToText(copy, true);
    }
    // One info serves both ends, since MakeParam copies it; only the default changes in between.
    // For a control from 20 to 20000 both parameters span 20 to 20000, but "min" defaults to 20
    // and "max" to 20000.
    range.SetDefault(control.GetMin());
    AddParam("min", MakeParam<Setting, double, double>(&setting, &Setting::GetMin, &Setting::SetMin, changed, range));
    range.SetDefault(control.GetMax());
    AddParam("max", MakeParam<Setting, double, double>(&setting, &Setting::GetMax, &Setting::SetMax, changed, range));
    SetLearner(std::make_unique<CMIDILearner>(message, setting, false));
}

std::string CGUIControlSetupDialog::MakeTitle() const
{
    const char* name = m_control.GetName();
    return std::string("\"") + (name != nullptr ? name : "") + "\"" +
           (m_output ? " - MIDI & Automation Output Settings" : " - MIDI & Automation Input Settings");
}

std::vector<CMIDISetupDialogBase::CColumn> CGUIControlSetupDialog::GetColumns() const
{
    using EControl = CColumn::EControl;
    std::vector<CColumn> columns;
    if (m_output)
        columns.push_back({"Enable", "Autom.", true, true, EControl::kCheckBox, "automationEnabled"});
    columns.push_back({"Enable", "MIDI", true, true, EControl::kCheckBox, "midiEnabled"});
    columns.push_back({"Channel", m_output ? "(1-16)" : "(0-16)", false, true, EControl::kNumberBox, "channel"});
    columns.push_back({"CC", "(0-127)", false, true, EControl::kNumberBox, "number"});
    columns.push_back({nullptr, nullptr, false, true, EControl::kLearnButton, "learn"});
    // Two default columns leave a gap between the MIDI settings and the response settings: each
    // gets an empty group in both rows, as header is true and control is kNone.
    columns.push_back({});
    columns.push_back({});
    columns.push_back({"Control", "Response", true, true, EControl::kCurveList, "curve"});
    columns.push_back({"Control", "Min", true, true, EControl::kRangeText, "min"});
    columns.push_back({"Control", "Max", true, true, EControl::kRangeText, "max"});
    return columns;
}

std::vector<const char*> CGUIControlSetupDialog::GetCurveItems() const
{
    // Position i still selects curve i: the output list only shows the names the other way round.
    std::vector<const char*> items(kCurveNames, kCurveNames + kCurveCount);
    // For an output, value 0 therefore reads "Slow 5" and value 12 "Fast 5"; for an input it is
    // the reverse.
    if (m_output)
        std::reverse(items.begin(), items.end());
    return items;
}

// Without a unit the shorter template avoids a trailing blank. With the unit "Hz" a text such as
// "440" becomes "440 Hz".
const char* CGUIControlSetupDialog::GetRangeTemplate() const
{
    const char* unit = m_control.GetUnit();
    return unit != nullptr && unit[0] != '\0' ? "{text_value} {unit}" : "{text_value}";
}

// The action's name is copied, so the caller's string need not outlive the call; a null name
// becomes an empty one.
CGUIActionTriggerSetupDialog::CGUIActionTriggerSetupDialog(IMIDIActionTriggerSetting& setting,
                                                           const IConstMIDICCMessage& message, const char* actionName,
                                                           Core::ICapture& capture, System::IThreadInvoker* uiInvoker)
    : CMIDISetupDialogBase(setting, capture, uiInvoker), m_actionName(actionName != nullptr ? actionName : "")
{
    Core::IEventProvider* changed = GetSettingChangedEvent();
    using Trigger = IMIDIActionTriggerSetting;
    AddParam("midiEnabled", MakeParam<Trigger, bool, bool>(&setting, &Trigger::IsMIDIEnabled, &Trigger::SetMIDIEnabled,
                                                           changed, CParamInfo(kBoolean, 0, 1, 0, "midiEnabled")));
    AddParam("channel", MakeParam<Trigger, int, int>(&setting, &Trigger::GetChannel, &Trigger::SetChannel, changed,
                                                     NumberInfo(0, 16, 0, "channel")));
    AddParam("number", MakeParam<Trigger, int, int>(&setting, &Trigger::GetNumber, &Trigger::SetNumber, changed,
                                                    NumberInfo(0, 127, 65, "number")));
    SetLearner(std::make_unique<CMIDITriggerLearner>(message, setting, false));
}

std::string CGUIActionTriggerSetupDialog::MakeTitle() const
{
    return "\"" + m_actionName + "\" - MIDI Control Settings";
}

std::vector<CMIDISetupDialogBase::CColumn> CGUIActionTriggerSetupDialog::GetColumns() const
{
    using EControl = CColumn::EControl;
    // Its cells stand in the control row only, which then has six cells against four in the title
    // row. That works because both spares come last.
    CColumn spare;
    spare.header = false;
    return {
        {"Enable", "MIDI", true, true, EControl::kCheckBox, "midiEnabled"},
        {"Channel", "(0-16)", false, true, EControl::kNumberBox, "channel"},
        {"CC", "(0-127)", false, true, EControl::kNumberBox, "number"},
        {nullptr, nullptr, false, true, EControl::kLearnButton, "learn"},
        spare,
        spare,
    };
}

} // namespace Tessik::Audio::Plugin
