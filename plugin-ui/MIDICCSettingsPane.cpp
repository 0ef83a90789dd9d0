/*
 * Builds a table page with one row of MIDI controller settings per parameter, under a row that
 * sets whole columns at once. CBuilder puts each control on a binding, and links join the
 * bindings: the top row to the columns below it, the last received message to the row being
 * learned, and the global check box to the enable states. The pane owns bindings, links and native
 * controls, while the builder and the links work with raw pointers to them. Build therefore starts
 * with Clear, which releases the links first and the bindings last.
 */
#include "plugin-ui/MIDICCSettingsPane.h"

#include "core/CharString.h"
#include "datamodel/ParamValueToText.h"
#include "graphics/TextMeasure.h"
#include "gui/layout/TableLayoutCell.h"
#include "math/Constants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessik::Audio::Plugin {

using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureParamLink;
using DataModel::Objects::CMultipleCaptureParamLink;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::TICaptureParam;
using DataModel::Objects::TIConstCaptureParam;
namespace Pane = SettingsPane;
namespace Widgets = DataModel::GUIWidgets;

namespace {

// A setting binding has a getter and a setter; the message binding has only a getter, so the last
// message can feed a link but cannot be written by one.
template <class T>
using TSettingBinding = DataModel::Objects::TParamValueWrapper<IMIDICCSetting, T>;
using CMessageBinding = DataModel::Objects::TConstParamValueWrapper<const IConstMIDICCMessage, int>;

// The index is the curve number: 0 is "Fast 5", 6 is "Linear" and 12 is "Slow 5".
constexpr const char* kCurveNames[CMIDICCSettingsPane::kCurveCount] = {"Fast 5", "Fast 4", "Fast 3", "Fast 2", "Fast 1",
                                                                       "Fast",   "Linear", "Slow",   "Slow 1", "Slow 2",
                                                                       "Slow 3", "Slow 4", "Slow 5"};

constexpr int kEditWidth = 30;
constexpr int kEditHeight = 20;
constexpr int kLearnWidth = 60;
constexpr int kLearnHeight = 25;
constexpr int kListWidth = 72;
constexpr int kListHeight = 22;
// The "Min" and "Max" controls start this wide; then the columns are as wide as the widest text a row's range
// ends show (a signed value with a long unit, "-10.00 dB/Oct"), with a little room around it, or as their
// headers: a column of a constant width would not leave room for the others in the page's fixed width.
constexpr int kRangeWidth = 70;
constexpr int kRangeTextRoom = 6;
constexpr int kMinHeight = 14;
constexpr int kMaxHeight = 10;
constexpr int kRangePixels = 100;
constexpr int kResizeNSCursor = 7;

Graphics::CSharedFont MakeFont(int weight, bool italic)
{
    Graphics::CSharedFont font(Graphics::GetFontManager(), Graphics::GetDefaultFont().GetFont());
    font.GetFont().SetWeight(weight);
    font.GetFont().SetItalic(italic);
    return font;
}

} // namespace

// A number outside the table gives an empty string, not null, so the result can be printed without
// a test.
const char* CMIDICCSettingsPane::CurveName(int curve)
{
    return curve >= 0 && curve < kCurveCount ? kCurveNames[curve] : "";
}

CMIDICCSettingsPane::CMIDICCSettingsPane(const IConstMIDICCMessage* lastMessage, const CParamDescriptions& params,
                                         IMIDICCSettings& settings, Core::TIValue<bool>* useGlobal)
    : m_events(*this, CScrollablePane::GetEventsTarget()), m_settings(settings), m_params(params),
      m_lastMessage(lastMessage), m_useGlobal(useGlobal), m_host(Pane::MakeContentHost()),
      m_resizeCursor(kResizeNSCursor)
{
    SetHorizontalStep(5);
    SetVerticalStep(20);
}

// The scroll pane lets go of the host first, then Clear empties it, and only then is the host
// itself destroyed.
CMIDICCSettingsPane::~CMIDICCSettingsPane()
{
    SetContent(nullptr, false);
    Clear();
    m_host->Destroy();
}

// Each row needs both a setting and a description, so the shorter list decides: 10 settings with 8
// descriptions give 8 rows, and both lookups in ParameterRow stay in range.
int CMIDICCSettingsPane::GetRowCount() const
{
    return std::min(m_settings.GetCount(), static_cast<int>(m_params.size()));
}

// Takes ownership and returns a plain pointer for links and controls. Growth of the vector moves
// only the owning pointers, not the objects, so earlier results stay valid until Clear.
template <class B>
B* CMIDICCSettingsPane::Keep(std::unique_ptr<B> binding)
{
    B* kept = binding.get();
    m_bindings.push_back(std::move(binding));
    return kept;
}

// With initialSync false the link passes on only later changes of its source; with true it also
// brings its targets in line with the present value.
CMultipleCaptureParamLink* CMIDICCSettingsPane::NewLink(bool initialSync)
{
    auto link = std::make_unique<CMultipleCaptureParamLink>();
    link->SetModifyOnly(!initialSync);
    link->Enable(true);
    m_multipleLinks.push_back(std::move(link));
    return m_multipleLinks.back().get();
}

// Does nothing when the page has no global check box. Build sets m_useGlobalLink before it makes
// the first dependent control, since a control added earlier would be missed.
void CMIDICCSettingsPane::AddGlobalDependentControl(Core::IEnable& control)
{
    if (m_useGlobalLink == nullptr)
        return;
    m_useGlobalLink->AddTarget(Keep(Pane::MakeEnableBinding(control)));
}

// Builds the page once; every object it makes is kept by the pane until Clear.
class CMIDICCSettingsPane::CBuilder
{
public:
    explicit CBuilder(CMIDICCSettingsPane& pane)
        : m_pane(pane), m_host(*pane.m_host), m_bold(MakeFont(700, false)), m_boldItalic(MakeFont(700, true)),
          m_table(0, 0, 0, 0, 5, 5)
    {
        m_table.SetAutoWidth(true);
        m_table.SetAutoHeight(true);
    }

    void Build()
    {
        // The channel starts at 1 on the output page and at 0 on the input page, as the header
        // prints. The same number serves as the default of the channel bindings.
        const int minChannel = m_pane.m_output ? 1 : 0;
        m_messageChannel = MessageBinding(&IConstMIDICCMessage::GetChannel, minChannel, minChannel);
        m_messageNumber = MessageBinding(&IConstMIDICCMessage::GetController, 0, 0);
        // Each "Learn" button becomes both a source and a target of this link, and its function
        // yields 0 for any input. Pressing one button thus releases the others, so one row learns
        // at a time.
        m_learnExclusion = m_pane.NewLink(false);
        m_learnExclusion->SetFunction(new Math::CConstantFunction(0.0), true);

        m_host.SetVisible(false);
        m_host.Create(&m_pane);
        auto main = Pane::MakeGroup(Layout::kVertical, 8, 5, 15);
        // This link does sync at the start: the controls must match the stored choice when the
        // page opens, not only after the first click.
        m_pane.m_useGlobalLink = m_pane.NewLink(true);
        m_pane.m_useGlobalLink->SetReverse(true);
        if (m_pane.m_useGlobal != nullptr) {
            TICaptureParam* binding = m_pane.Keep(Pane::MakeBoolBinding(*m_pane.m_useGlobal));
            m_pane.m_useGlobalLink->AddSource(binding);
            // The box is kept out of its own link; otherwise ticking it would disable the one
            // control that can untick it.
            m_pane.m_useGlobalBox = CheckRow(*main, binding, "Use global setting", false);
        } else {
            // The link object stays in m_multipleLinks until Clear. Dropping the pointer is enough
            // to turn AddGlobalDependentControl into a no-op for the rest of the build.
            m_pane.m_useGlobalLink = nullptr;
        }
        if (!m_pane.m_output && m_pane.m_sendMIDI != nullptr)
            m_pane.m_sendMIDIBox = CheckRow(*main, m_pane.Keep(Pane::MakeBoolBinding(*m_pane.m_sendMIDI)),
                                            "Send MIDI events when parameters values change", true);

        Layout::CTableLayoutCell::CRowOptions fixed;
        fixed.height = 5;
        m_table.AddRow({});
        Header();
        // Cells go into the row added last. Of these two rows the first stays empty as a gap below
        // the header, and the second takes the "All Parameters" cells.
        m_table.AddRow({});
        m_table.AddRow({});
        AllParametersRow(minChannel);
        m_table.AddRow(fixed);
        const int rows = m_pane.GetRowCount();
        m_pane.m_rows.reserve(static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i) {
            m_table.AddRow({});
            ParameterRow(i, minChannel);
        }
        // The common width is known only after the last row has been measured, hence this second
        // pass. It replaces the starting width in both directions and keeps each control's height:
        // with a final width of 60 all of them shrink from 70 to 60.
        for (const CRowControls& row : m_pane.m_rows)
            for (Widgets::CGUIParamTextControl* control : {row.minimum, row.maximum}) {
                Core::C2DSize size;
                control->SetSize(Core::C2DSize(m_rangeWidth, control->GetSize(size).height));
            }
        // The table is a member of the builder, so the group gets it without ownership.
        main->AddCell(&m_table, Layout::CLayoutOptions(), false);

        Pane::LayOutOnce(*main, m_host);
        m_pane.SetContent(&m_host, false);
        m_pane.ShowHorizontalScrollBar(true);
        m_pane.ShowVerticalScrollBar(true);
        for (const auto& control : m_pane.m_nativeWidgets)
            if (control->IsCreated())
                control->SetVisible(true);
        m_host.SetVisible(true);
        // The cells go before the table they sit in.
        main->RemoveCell(&m_table, false);
    }

private:
    // The upper bound follows from the getter: 16 for the channel, 127 for the controller number.
    // Without a last message there is no event to listen to, so the learn links have nothing to
    // react to.
    TIConstCaptureParam* MessageBinding(int (IConstMIDICCMessage::*getter)() const, int min, int defaultValue)
    {
        const IConstMIDICCMessage* message = m_pane.m_lastMessage;
        auto binding = std::make_unique<CMessageBinding>(
            message, getter, message != nullptr ? &message->GetValueChangedEvent() : nullptr);
        binding->GetWritableInfo().CopyFrom(
            CParamInfo(Pane::kInteger, min, getter == &IConstMIDICCMessage::GetChannel ? 16 : 127, defaultValue));
        return m_pane.Keep(std::move(binding));
    }

    // The bindings of a row share the changed event of its setting, so a value written by a link
    // or from outside the page also reaches the control that shows it.
    template <class T, class G, class S>
    TICaptureParam* SettingBinding(IMIDICCSetting& setting, G getter, S setter, const CParamInfo& info)
    {
        auto binding = std::make_unique<TSettingBinding<T>>(&setting, getter, setter, &setting.GetChangedEvent());
        binding->GetWritableInfo().CopyFrom(info);
        return m_pane.Keep(std::move(binding));
    }

    // A parameter with no setting behind it, for state that belongs to the page alone: the "All
    // Parameters" controls and the "Learn" buttons. It lasts until Clear.
    TICaptureParam* StandAlone(const CParamInfo& info)
    {
        auto param = std::make_unique<CCaptureParam>();
        param->GetWritableInfo().CopyFrom(info);
        param->SetValue(info.GetDefault());
        return m_pane.Keep(std::move(param));
    }

    // The pane's list keeps the control so that Build can show it after the layout and Clear can
    // destroy it; the returned pointer is valid until then.
    template <class W>
    W* Native(std::unique_ptr<W> owned, Layout::IGroupLayoutCell& group,
              const Layout::CLayoutOptions& options = Layout::CLayoutOptions())
    {
        W* control = owned.get();
        m_pane.m_nativeWidgets.push_back(std::move(owned));
        Pane::AddNativeControl(*control, m_host, group, options);
        return control;
    }

    // The label is handed to the host's widget tree, which owns it from here; Clear disposes of it
    // through RemoveAllChildren.
    void Label(const char* text, const Graphics::IFont& font, Layout::IGroupLayoutCell& group,
               const Layout::CLayoutOptions& options = Layout::CLayoutOptions())
    {
        auto* label = new GUI::LightWidgets::CTextLightWidget(true, true);
        Pane::AddLabel(*label, text, font, m_host, true, group, options);
        m_pane.m_labelTexts.push_back(text);
    }

    void Empty()
    {
        m_table.AddCell(Pane::MakeGroup(Layout::kVertical, 0, 0, 0).release(), Layout::CLayoutOptions(), true);
    }

    Widgets::CGUISysParamCheckBox* CheckRow(Layout::IGroupLayoutCell& main, TICaptureParam* binding, const char* text,
                                            bool globalDependent)
    {
        auto row = Pane::MakeGroup(Layout::kHorizontal, 0, 0, 5);
        auto* box = Native(std::make_unique<Widgets::CGUISysParamCheckBox>(binding), *row);
        if (globalDependent)
            m_pane.AddGlobalDependentControl(*box);
        Label(text, Graphics::GetDefaultFont(), *row);
        main.AddCell(row.release(), Pane::Aligned(Core::Align::kLeft), true);
        return box;
    }

    void TwoLines(const char* first, const char* second, bool secondBold)
    {
        auto group = Pane::MakeGroup(Layout::kVertical, 0, 0, 0);
        Label(first, m_bold, *group);
        Label(second, secondBold ? static_cast<const Graphics::IFont&>(m_bold) : Graphics::GetDefaultFont(), *group);
        m_table.AddCell(group.release(), Pane::Aligned(Core::Align::kHCenter, Core::Align::kTop), true);
    }

    // Each call fills the next column, so the order must agree with AllParametersRow and
    // ParameterRow: name, gap, automation (output page only), MIDI, channel, CC, "Learn", two
    // gaps, curve, minimum, maximum. That makes 11 columns, or 12 on the output page; a cell added
    // in one place shifts the rest.
    void Header()
    {
        Label("Parameter Name", m_bold, m_table, Pane::Aligned(Core::Align::kHCenter, Core::Align::kTop));
        Empty();
        if (m_pane.m_output)
            TwoLines("Enable", "Autom.", true);
        TwoLines("Enable", "MIDI", true);
        TwoLines("Channel", m_pane.m_output ? "(1-16)" : "(0-16)", false);
        TwoLines("CC", "(0-127)", false);
        Empty();
        Empty();
        Empty();
        TwoLines("Control", "Response", true);
        TwoLines("Control", "Min", true);
        TwoLines("Control", "Max", true);
    }

    Widgets::CGUISysParamCheckBox* CheckBox(TICaptureParam* binding)
    {
        auto* box = Native(std::make_unique<Widgets::CGUISysParamCheckBox>(binding), m_table);
        m_pane.AddGlobalDependentControl(*box);
        return box;
    }

    Widgets::CGUISysParamTextEditBox* EditBox(TICaptureParam* binding)
    {
        auto owned = std::make_unique<Widgets::CGUISysParamTextEditBox>(binding);
        owned->SetSize(Core::C2DSize(kEditWidth, kEditHeight));
        auto* box = Native(std::move(owned), m_table);
        m_pane.AddGlobalDependentControl(*box);
        return box;
    }

    // The curve's number is the list position, so the binding needs no conversion. On the output
    // page position 0 reads "Slow 5" and position 12 "Fast 5", while "Linear" stays at 6 on both
    // pages.
    Widgets::CGUISysParamDropDownList* CurveList(TICaptureParam* binding)
    {
        auto owned = std::make_unique<Widgets::CGUISysParamDropDownList>(binding, false);
        owned->SetSize(Core::C2DSize(kListWidth, kListHeight));
        auto* list = Native(std::move(owned), m_table);
        // The first name has 6 characters, as many as the longest of the others, so 2 * 6 = 12 per
        // item is enough for each name.
        list->ReserveItems(kCurveCount, 2 * static_cast<int>(std::strlen(kCurveNames[0])));
        // Position i always stands for curve i; the output page lists the names from the slow end.
        for (int i = 0; i < kCurveCount; ++i)
            list->AddItem(kCurveNames[m_pane.m_output ? kCurveCount - 1 - i : i]);
        list->SetFont(Graphics::GetDefaultFont());
        list->InvalidateAll();
        m_pane.AddGlobalDependentControl(*list);
        return list;
    }

    // Made without an initial sync, because the top row opens with neutral defaults; syncing would
    // write them over the stored settings as soon as the rows are added.
    CMultipleCaptureParamLink* AllLink(TICaptureParam* source)
    {
        CMultipleCaptureParamLink* link = m_pane.NewLink(false);
        link->AddSource(source);
        return link;
    }

    // Must run before the first ParameterRow, which adds its bindings as targets to the links made
    // here. m_allAutomation stays null on the input page, and ParameterRow touches it only under
    // the same m_output test.
    void AllParametersRow(int minChannel)
    {
        Label("All Parameters ", m_boldItalic, m_table, Pane::Aligned(Core::Align::kLeft));
        Empty();
        CRowControls& row = m_pane.m_allRow;
        if (m_pane.m_output) {
            TICaptureParam* automation = StandAlone(CParamInfo(Pane::kBoolean, 0, 1, 0));
            row.automation = CheckBox(automation);
            m_allAutomation = AllLink(automation);
        }
        TICaptureParam* midi = StandAlone(CParamInfo(Pane::kBoolean, 0, 1, 0));
        row.midi = CheckBox(midi);
        m_allMIDI = AllLink(midi);
        TICaptureParam* channel = StandAlone(CParamInfo(Pane::kInteger, minChannel, 16, minChannel));
        row.channel = EditBox(channel);
        m_allChannel = AllLink(channel);
        // Blank cells for CC, "Learn" and the two gaps bring the list under "Control Response".
        // The row ends there, without range controls.
        for (int i = 0; i < 4; ++i)
            Empty();
        TICaptureParam* curve = StandAlone(CParamInfo(Pane::kInteger, 0, kCurveCount - 1, kLinearCurve));
        row.curve = CurveList(curve);
        m_allCurve = AllLink(curve);
    }

    Widgets::CGUIParamTextControl* RangeControl(TICaptureParam* binding, const IConstParamInfo& description, int height)
    {
        auto* control = new Widgets::CGUIParamTextControl(binding, &m_host.GetTimerProvider(), true, false);
        const char* unit = description.GetUnit();
        // The unit part is left out when there is no unit, which would otherwise leave a trailing
        // space in the text.
        control->GetViewer().SetFormat(unit != nullptr && *unit != '\0' ? "{text_value} {unit}" : "{text_value}");
        Graphics::CTextDrawer& drawer = control->GetTextGraphics().GetTextDrawer();
        drawer.SetFont(Graphics::GetDefaultFont());
        Graphics::CTextLayout layout;
        layout.flags = Graphics::CTextLayout::kSingleLine;
        layout.horizontalAlignment = 2;
        layout.verticalAlignment = 1;
        drawer.SetTextLayout(layout);
        control->SetSize(Core::C2DSize(kRangeWidth, height));
        drawer.SetAutoSize(false, true);
        // Measured only now because the width depends on the format and the font set above. The
        // maximum runs over the controls of all rows, so both range columns end up equally wide.
        m_rangeWidth = std::max(m_rangeWidth, RangeTextWidth(*control, *binding));
        control->SetPixelRange(kRangePixels);
        control->SetCursor(&m_pane.m_resizeCursor);
        Pane::AddLightWidget(*control, m_host, true, m_table);
        m_pane.AddGlobalDependentControl(*control);
        return control;
    }

    // The wider of the texts the control shows at either end of its range.
    static int RangeTextWidth(Widgets::CGUIParamTextControl& control, const TIConstCaptureParam& binding)
    {
        // The two ends are tried on a scratch parameter with the same description, so the live
        // setting never takes these values.
        CCaptureParam end;
        end.GetWritableInfo().CopyFrom(binding.GetInfo());
        double widest = 0;
        for (const double value : {binding.GetInfo().GetMin(), binding.GetInfo().GetMax()}) {
            end.SetValue(value);
            char* text = nullptr;
            control.GetViewer().ParamToText(end, text);
            const std::unique_ptr<char[]> owned(text);
            auto& font = const_cast<Graphics::IFont&>(control.GetTextGraphics().GetTextDrawer().GetFont());
            widest = std::max(widest, Graphics::MeasureText(text, &font, nullptr, 1.0).width);
        }
        // Rounded up so that the last pixel is not cut off: a widest text of 83.2 gives 84 + 6 =
        // 90.
        return static_cast<int>(std::ceil(widest)) + kRangeTextRoom;
    }

    // Both ends may move over the parameter's whole range; only name and default differ. For
    // "Gain" from -60 to 12 this gives "Min Gain" with default -60 and "Max Gain" with default 12.
    TICaptureParam* RangeBinding(IMIDICCSetting& setting, const IConstParamInfo& description, bool maximum)
    {
        CParamInfo info(description);
        Core::CCharString name(maximum ? "Max " : "Min ");
        name.Append(description.GetName());
        info.SetName(name.GetCString());
        info.SetDefault(maximum ? description.GetMax() : description.GetMin());
        TICaptureParam* binding =
            maximum ? SettingBinding<double>(setting, &IMIDICCSetting::GetMax, &IMIDICCSetting::SetMax, info)
                    : SettingBinding<double>(setting, &IMIDICCSetting::GetMin, &IMIDICCSetting::SetMin, info);
        // The prefixes apply to the copy's own converter.
        if (auto* converter = dynamic_cast<DataModel::Objects::CParamValueToText*>(binding->GetInfo().GetValueToText()))
            converter->SetPrefixMode(true);
        return binding;
    }

    // Unlike the links from NewLink, this one is not enabled here: the row's "Learn" button turns
    // it on and off.
    CCaptureParamLink* LearnLink(TIConstCaptureParam* message)
    {
        auto link = std::make_unique<CCaptureParamLink>();
        // Pressing "Learn" takes only later messages, never the one already there.
        link->SetModifyOnly(true);
        link->SetSource(message);
        m_pane.m_learnLinks.push_back(std::move(link));
        return m_pane.m_learnLinks.back().get();
    }

    void ParameterRow(int index, int minChannel)
    {
        IMIDICCSetting& setting = m_pane.m_settings.Get(index);
        const IConstParamInfo& description = *m_pane.m_params[static_cast<std::size_t>(index)];
        CCaptureParamLink* learnChannel = LearnLink(m_messageChannel);
        CCaptureParamLink* learnNumber = LearnLink(m_messageNumber);
        // These switches present the enable state of the two learn links as boolean parameters. A
        // pressed "Learn" sets both to 1 through learnSwitch below, and the channel and number of
        // the next message then go into this row; releasing it sets both to 0.
        TICaptureParam* channelSwitch = m_pane.Keep(Pane::MakeEnableBinding(*learnChannel));
        TICaptureParam* numberSwitch = m_pane.Keep(Pane::MakeEnableBinding(*learnNumber));

        Label(description.GetName(), Graphics::GetDefaultFont(), m_table, Pane::Aligned(Core::Align::kLeft));
        Empty();
        CRowControls row;
        if (m_pane.m_output) {
            TICaptureParam* automation =
                SettingBinding<bool>(setting, &IMIDICCSetting::IsAutomationEnabled,
                                     &IMIDICCSetting::SetAutomationEnabled, CParamInfo(Pane::kBoolean, 0, 1, 0));
            row.automation = CheckBox(automation);
            m_allAutomation->AddTarget(automation);
        }
        TICaptureParam* midi =
            SettingBinding<bool>(setting, &IMIDIActionTriggerSetting::IsMIDIEnabled,
                                 &IMIDIActionTriggerSetting::SetMIDIEnabled, CParamInfo(Pane::kBoolean, 0, 1, 0));
        row.midi = CheckBox(midi);
        m_allMIDI->AddTarget(midi);
        TICaptureParam* channel =
            SettingBinding<int>(setting, &IMIDIActionTriggerSetting::GetChannel, &IMIDIActionTriggerSetting::SetChannel,
                                CParamInfo(Pane::kInteger, minChannel, 16, minChannel));
        // The target is the binding, not the setting, so a learned channel takes the same way as
        // one typed into the box.
        learnChannel->SetTarget(channel);
        row.channel = EditBox(channel);
        m_allChannel->AddTarget(channel);
        TICaptureParam* number =
            SettingBinding<int>(setting, &IMIDIActionTriggerSetting::GetNumber, &IMIDIActionTriggerSetting::SetNumber,
                                CParamInfo(Pane::kInteger, 0, 127, kDefaultNumber));
        learnNumber->SetTarget(number);
        row.number = EditBox(number);

        // Whether a row is learning is never stored in its setting; the button stays down while
        // this parameter is 1.
        TICaptureParam* learn = StandAlone(CParamInfo(Pane::kBoolean, 0, 1, 0));
        auto owned = std::make_unique<Widgets::CGUISysParamCheckBox>(learn);
        owned->SetPushLike(true);
        owned->SetSize(Core::C2DSize(kLearnWidth, kLearnHeight));
        auto* learnBox = Native(std::move(owned), m_table);
        learnBox->SetText("Learn");
        m_pane.AddGlobalDependentControl(*learnBox);
        row.learn = learnBox;
        m_learnExclusion->AddSource(learn);
        m_learnExclusion->AddTarget(learn);
        CMultipleCaptureParamLink* learnSwitch = m_pane.NewLink(false);
        learnSwitch->AddSource(learn);
        learnSwitch->AddTarget(channelSwitch);
        learnSwitch->AddTarget(numberSwitch);

        Empty();
        Empty();
        TICaptureParam* curve = SettingBinding<int>(setting, &IMIDICCSetting::GetCurve, &IMIDICCSetting::SetCurve,
                                                    CParamInfo(Pane::kInteger, 0, kCurveCount - 1, kLinearCurve));
        row.curve = CurveList(curve);
        m_allCurve->AddTarget(curve);
        row.minimum = RangeControl(RangeBinding(setting, description, false), description, kMinHeight);
        row.maximum = RangeControl(RangeBinding(setting, description, true), description, kMaxHeight);
        m_pane.m_rows.push_back(row);
    }

    CMIDICCSettingsPane& m_pane;
    GUI::CLightWidgetAdapter& m_host;
    Graphics::CSharedFont m_bold;
    Graphics::CSharedFont m_boldItalic;
    Layout::CTableLayoutCell m_table;
    int m_rangeWidth = 0;
    // The pane's lists own what these pointers refer to. The builder exists only during Build, so
    // no later Clear can leave them dangling.
    TIConstCaptureParam* m_messageChannel = nullptr;
    TIConstCaptureParam* m_messageNumber = nullptr;
    CMultipleCaptureParamLink* m_learnExclusion = nullptr;
    CMultipleCaptureParamLink* m_allAutomation = nullptr;
    CMultipleCaptureParamLink* m_allMIDI = nullptr;
    CMultipleCaptureParamLink* m_allChannel = nullptr;
    CMultipleCaptureParamLink* m_allCurve = nullptr;
};

// Clearing first lets the page be built again without doubling rows or links. The builder is a
// temporary, so its table and fonts are gone when this returns.
bool CMIDICCSettingsPane::Build()
{
    Clear();
    CBuilder(*this).Build();
    return true;
}

void CMIDICCSettingsPane::Clear()
{
    // Both kinds of link are disconnected before any is destroyed. They hold raw pointers to
    // bindings, and some of those bindings in turn switch the learn links on and off.
    for (const auto& link : m_learnLinks)
        link->Disconnect();
    for (const auto& link : m_multipleLinks)
        link->Disconnect();
    m_learnLinks.clear();
    m_multipleLinks.clear();
    m_useGlobalLink = nullptr;
    // The controls go before the bindings they show.
    m_nativeWidgets.clear();
    // The row records hold plain pointers to controls, so they are reset along with them;
    // otherwise the pane would hand out dead controls.
    m_allRow = CRowControls();
    m_rows.clear();
    m_useGlobalBox = nullptr;
    m_sendMIDIBox = nullptr;
    m_labelTexts.clear();
    // This disposes of the labels and the range controls, which the host's tree owns. The range
    // controls show bindings, so it has to come before the bindings are cleared.
    if (GUI::ILightWidget* root = m_host->GetLightWidget())
        root->RemoveAllChildren();
    // Last of all, since by now no link or control is left that refers to a binding.
    m_bindings.clear();
}

} // namespace Tessik::Audio::Plugin
