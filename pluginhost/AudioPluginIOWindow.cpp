/*
 * Runs a modal dialog that edits the caller's I/O map in place. The constructor wraps the map's
 * counts and mute setting as parameters and makes one row for each channel of the processor's
 * default configuration; OnCreate then gives the controls their windows and fills the lists. A
 * count change shows or hides rows, lays the window out again and refills the channel lists from
 * the map, while a channel pick goes straight into the map. OK and Cancel differ only in the
 * result they leave: Cancel restores nothing, so a caller that wants to drop the edits needs its
 * own copy of the map.
 */
#include "pluginhost/AudioPluginIOWindow.h"

#include "gui/Placement.h"
#include "gui/Win32Events.h"
#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "pluginhost/AudioPluginIOChoices.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace Tessik::Audio::PluginHost {

namespace {

// Root margins, the label column, the two channel columns and their rows.
constexpr int kMarginX = 15;
constexpr int kMarginY = 10;
constexpr int kRowHeight = 24;
constexpr int kRowGap = 6;
constexpr int kLabelWidth = 120;
constexpr int kCountListWidth = 180;
// Halved for the two columns: inputs start at 15 and outputs at 15 + 210 = 225. A row 140 wide
// ends at 155, which leaves 70 between the columns.
constexpr int kChannelAreaWidth = 420;
constexpr int kChannelRowWidth = 140;
constexpr int kRowNumberWidth = 30;
constexpr int kButtonWidth = 80;
// Drop-down lists take the height of their closed box.
constexpr int kListHeight = kRowHeight;

int CountOf(const DSP::IIOConfiguration* configuration, bool inputs)
{
    // A missing processor or configuration counts as no channels, so the dialog then has no
    // channel rows and its count lists end at 0.
    if (configuration == nullptr)
        return 0;
    return inputs ? configuration->GetInputs().GetCount() : configuration->GetOutputs().GetCount();
}

void Place(GUI::CWidget& widget, int x, int y, int width, int height)
{
    widget.SetPosition(Core::C2DPoint(x, y));
    widget.SetSize(Core::C2DSize(width, height));
}

} // namespace

void CAudioPluginIOWindow::CPanel::HandleNativeEvent(GUI::CWin32NativeEvent& event)
{
    if (event.GetMessage() != Win::WM_ERASEBKGND) {
        GUI::CWidget::HandleNativeEvent(event);
        return;
    }
    Win::RECT client;
    Win::GetClientRect(GetWindowHandle(), &client);
    // The WPARAM of this message is the device context to paint in. A system colour brush belongs
    // to Windows and must not be deleted.
    Win::FillRect(reinterpret_cast<Win::HDC>(event.GetWParam()), &client, Win::GetSysColorBrush(Win::COLOR_BTNFACE));
    // Nonzero tells Windows that the background is already erased.
    event.SetResult(1);
}

bool CAudioPluginIOWindow::CLabel::Create(GUI::IWidget* parent)
{
    if (!CreateSystemWindow(0, "Static", m_text.c_str(), Win::WS_CHILD | Win::SS_LEFT, parent))
        return false;
    m_font.ApplyToWindow(m_window);
    return true;
}

// The count lists and the mute box receive raw pointers to the wrappers. This relies on the order
// of the members in the class: the wrappers are declared first, so they are built before the
// controls and destroyed after them.
CAudioPluginIOWindow::CAudioPluginIOWindow(DSP::CProcessorIOMap& map, Plugin::IAudioProcessor* processor,
                                           int hostInputChannels, int hostOutputChannels)
    : GUI::CWidgetEventsTarget(GUI::CWindow::GetWidgetEventsTarget()), m_map(map), m_processor(processor),
      m_hostInputs(hostInputChannels), m_hostOutputs(hostOutputChannels), m_inputCount(CreateInputsCountWrapper(&map)),
      m_outputCount(CreateOutputsCountWrapper(&map)), m_mute(CreateMuteUnusedChannelsWrapper(&map)),
      m_inputCountList(m_inputCount.get(), false), m_outputCountList(m_outputCount.get(), false),
      m_muteBox(m_mute.get())
{
    const DSP::IIOConfiguration* defaults = processor != nullptr ? processor->GetDefaultIOConfiguration() : nullptr;
    m_defaultInputs = CountOf(defaults, true);
    m_defaultOutputs = CountOf(defaults, false);
    // -1 is the map's automatic count. With a default configuration of 2 inputs the range -1 to 2
    // has four values, one for each item that IOCountItems makes: "Automatic", 0, 1 and 2.
    for (auto [wrapper, maximum] :
         {std::pair{m_inputCount.get(), m_defaultInputs}, {m_outputCount.get(), m_defaultOutputs}}) {
        DataModel::Objects::CParamInfo& info = wrapper->GetWritableInfo();
        info.SetType(1);
        info.SetMin(-1);
        info.SetDefault(-1);
        info.SetMax(maximum);
    }
    DataModel::Objects::CParamInfo& mute = m_mute->GetWritableInfo();
    mute.SetType(0);
    mute.SetMin(0);
    mute.SetDefault(0);
    mute.SetMax(1);
    m_inputCount->GetValueChangedEvent().AddListener(m_inputCountChanged);
    m_outputCount->GetValueChangedEvent().AddListener(m_outputCountChanged);

    // The number of rows is fixed here for the life of the object; later counts only decide how
    // many show. Each command captures its row's index, which counts from 0, while the label
    // counts from 1.
    for (int i = 0; i < m_defaultInputs; ++i) {
        m_inputLists.push_back(std::make_unique<CChannelList>([this, i] { OnInputChannelChosen(i); }));
        m_inputRows.push_back(std::make_unique<CLabel>(IORowLabel(i + 1)));
    }
    for (int i = 0; i < m_defaultOutputs; ++i) {
        m_outputLists.push_back(std::make_unique<CChannelList>([this, i] { OnOutputChannelChosen(i); }));
        m_outputRows.push_back(std::make_unique<CLabel>(IORowLabel(i + 1)));
    }
    m_muteBox.SetText("Mute unused channels");
    m_ok.SetText("Ok");
    m_cancel.SetText("Cancel");
    m_ok.GetClickEventProvider().AddListener(m_okCommand);
    m_cancel.GetClickEventProvider().AddListener(m_cancelCommand);
}

CAudioPluginIOWindow::~CAudioPluginIOWindow()
{
    // The listeners go before the controls, so an event raised while the window is being destroyed
    // no longer runs a command of this object.
    m_ok.GetClickEventProvider().RemoveListener(&m_okCommand);
    m_cancel.GetClickEventProvider().RemoveListener(&m_cancelCommand);
    m_inputCount->GetValueChangedEvent().RemoveListener(&m_inputCountChanged);
    m_outputCount->GetValueChangedEvent().RemoveListener(&m_outputCountChanged);
    // The controls go with the native window while everything they reach still exists.
    Destroy();
}

bool CAudioPluginIOWindow::Create(Win::HWND owner)
{
    return CreateDialogWindow(owner, Win::WS_CAPTION | Win::WS_SYSMENU);
}

bool CAudioPluginIOWindow::OnCreate(const GUI::IWindowCreateEvent& event)
{
    if (!GUI::CWidgetEventsTarget::OnCreate(event))
        return false;
    // The height is provisional; Arrange sets the real one when it knows which rows show.
    m_panel.SetSize(Core::C2DSize(kChannelAreaWidth + 2 * kMarginX, 100));
    if (!m_panel.CreateChild(static_cast<GUI::IWindow*>(this)))
        return true;
    // The panel must have its window by now, since it is the parent of the controls added here.
    auto add = [this](GUI::CWidget& widget) {
        widget.SetVisible(true);
        widget.Create(&m_panel);
    };
    // The count items are fixed while the window is open: "Automatic" shows the count it stands for only
    // when the window opened with it.
    const DSP::IIOConfiguration* current = m_processor != nullptr ? m_processor->GetCurrentIOConfiguration() : nullptr;
    for (auto [list, inputs] : {std::pair{&m_inputCountList, true}, {&m_outputCountList, false}}) {
        // Negative means automatic. With 2 current and 2 default inputs the list then reads
        // "Automatic (2)", "0 Inputs", "1 Input", "2 Inputs".
        const bool automatic = (inputs ? m_map.GetInputsCount() : m_map.GetOutputsCount()) < 0;
        add(*list);
        for (const std::string& item :
             IOCountItems(inputs, automatic, CountOf(current, inputs), inputs ? m_defaultInputs : m_defaultOutputs))
            list->AddItem(item.c_str());
        list->InvalidateAll();
    }
    for (GUI::CWidget* widget :
         {static_cast<GUI::CWidget*>(&m_inputsLabel), static_cast<GUI::CWidget*>(&m_outputsLabel),
          static_cast<GUI::CWidget*>(&m_inputHeader), static_cast<GUI::CWidget*>(&m_outputHeader),
          static_cast<GUI::CWidget*>(&m_muteBox), static_cast<GUI::CWidget*>(&m_ok),
          static_cast<GUI::CWidget*>(&m_cancel)})
        add(*widget);
    for (auto* rows : {&m_inputRows, &m_outputRows})
        for (auto& row : *rows)
            add(*row);
    for (auto* lists : {&m_inputLists, &m_outputLists})
        for (auto& list : *lists)
            add(*list);
    // The manager keeps its buttons across a window made again: each creation registers them once.
    GetDefaultButtonManager().RemoveAllButtons();
    GetDefaultButtonManager().SetDefaultButton(&m_ok);
    GetDefaultButtonManager().AddButton(&m_cancel);
    m_ok.SetDefault(true);
    // Set after the controls are created and before the two calls below, which return at once
    // while it is false.
    m_built = true;
    UpdateVisibility();
    RefreshChannelLists();
    return true;
}

void CAudioPluginIOWindow::OnDestroy(const GUI::IEvent& event)
{
    GUI::CWidgetEventsTarget::OnDestroy(event);
    // Count changes still reach the map from here on, but layout and refilling stop until the
    // window is created again.
    m_built = false;
    GetDefaultButtonManager().SetDefaultButton(nullptr);
}

bool CAudioPluginIOWindow::RunModal(GUI::IWidget* owner)
{
    // Closing by the title bar sets no result, so it counts as Cancel because of this reset.
    m_result = false;
    // The owner widget may be a child window, while a dialog is owned by a top-level one; hence
    // the climb to the root below.
    const Win::HWND host = owner != nullptr ? owner->GetWindowHandle() : nullptr;
    SetVisible(false);
    if (!Create(host != nullptr ? Win::GetAncestor(host, Win::GA_ROOT) : nullptr))
        return false;
    // OnCreate fits the window to its content, so centring has to follow creation. The window is
    // still hidden here, so the user does not see it move.
    GUI::CenterWindow(*this);
    SetVisible(true);
    BringToFront();
    GUI::CWindow::RunModal(true);
    return m_result;
}

bool CAudioPluginIOWindow::IsInputHeaderShown() const
{
    return m_map.GetInputsCount() > 0;
}

bool CAudioPluginIOWindow::IsInputRowShown(int i) const
{
    // Answers from the map and not from the control, so it also works without a window. An
    // automatic count of -1 hides row 0 too.
    return i < m_map.GetInputsCount();
}

void CAudioPluginIOWindow::OnCountChanged()
{
    UpdateVisibility();
    RefreshChannelLists();
}

void CAudioPluginIOWindow::UpdateVisibility()
{
    if (!m_built)
        return;
    for (auto [header, rows, lists, count] :
         {std::tuple{&m_inputHeader, &m_inputRows, &m_inputLists, m_map.GetInputsCount()},
          {&m_outputHeader, &m_outputRows, &m_outputLists, m_map.GetOutputsCount()}}) {
        header->SetVisible(count > 0);
        for (std::size_t i = 0; i < rows->size(); ++i) {
            // The index is cast to int because the count can be -1: compared as unsigned, that
            // would be a huge number and show every row.
            const bool shown = static_cast<int>(i) < count;
            (*rows)[i]->SetVisible(shown);
            (*lists)[i]->SetVisible(shown);
        }
    }
    Arrange();
}

// One column from the top: the two count rows, the channel area as tall as its longer visible column, the
// mute row and the buttons.
void CAudioPluginIOWindow::Arrange()
{
    int y = kMarginY;
    for (auto [label, list] : {std::pair{&m_inputsLabel, &m_inputCountList}, {&m_outputsLabel, &m_outputCountList}}) {
        // The text sits 4 lower than the list beside it, and the label is 4 shorter so that it
        // still ends with its row.
        Place(*label, kMarginX, y + 4, kLabelWidth, kRowHeight - 4);
        Place(*list, kMarginX + kLabelWidth, y, kCountListWidth, kListHeight);
        y += kRowHeight + kRowGap;
    }
    // An automatic -1 becomes 0, and a count above the rows made by the constructor stops at the
    // last one: 5 with 2 rows gives 2. Without the upper limit the loop below would index past the
    // vectors.
    const int inputs = std::clamp(m_map.GetInputsCount(), 0, static_cast<int>(m_inputRows.size()));
    const int outputs = std::clamp(m_map.GetOutputsCount(), 0, static_cast<int>(m_outputRows.size()));
    int bottom = y;
    for (auto [header, rows, lists, count, x] :
         {std::tuple{&m_inputHeader, &m_inputRows, &m_inputLists, inputs, kMarginX},
          {&m_outputHeader, &m_outputRows, &m_outputLists, outputs, kMarginX + kChannelAreaWidth / 2}}) {
        // An empty column is not placed and takes no height; with both empty the mute row follows
        // the count rows directly.
        if (count == 0)
            continue;
        // Both columns start at the same height. The count rows end at 10 + 2 * 30 = 70 and the
        // header at 94, so 2 inputs reach 154 and 1 output reaches 124; the mute row then starts
        // at 154.
        int rowY = y;
        Place(*header, x, rowY, kChannelRowWidth, kRowHeight - 4);
        rowY += kRowHeight;
        for (int i = 0; i < count; ++i) {
            Place(*(*rows)[static_cast<std::size_t>(i)], x, rowY + 4, kRowNumberWidth, kRowHeight - 4);
            Place(*(*lists)[static_cast<std::size_t>(i)], x + kRowNumberWidth, rowY, kChannelRowWidth - kRowNumberWidth,
                  kListHeight);
            rowY += kRowHeight + kRowGap;
        }
        bottom = std::max(bottom, rowY);
    }
    y = bottom;
    Place(m_muteBox, kMarginX, y, kChannelAreaWidth, kRowHeight);
    y += kRowHeight + kRowGap;
    // The buttons are aligned to the right edge at 435: OK covers 269 to 349 and Cancel 355 to
    // 435.
    Place(m_ok, kMarginX + kChannelAreaWidth - 2 * kButtonWidth - kRowGap, y, kButtonWidth, kRowHeight);
    Place(m_cancel, kMarginX + kChannelAreaWidth - kButtonWidth, y, kButtonWidth, kRowHeight);
    y += kRowHeight + kMarginY;
    // The panel gets its new height before the window is fitted. With the mute row at 154 that
    // height is 154 + 30 + 24 + 10 = 218.
    m_panel.SetSize(Core::C2DSize(kChannelAreaWidth + 2 * kMarginX, y));
    FitClientToContent();
}

void CAudioPluginIOWindow::RefreshChannelLists()
{
    if (!m_built)
        return;
    // While this is set the choice handlers ignore selection events. Otherwise an event raised
    // while a list is emptied or filled could overwrite the map's entry before it is read below.
    m_refreshing = true;
    for (auto [lists, hostChannels, input] :
         {std::tuple{&m_inputLists, m_hostInputs, true}, {&m_outputLists, m_hostOutputs, false}})
        for (std::size_t i = 0; i < lists->size(); ++i) {
            CChannelList& list = *(*lists)[i];
            list.RemoveAllItems();
            for (const std::string& item : IOChannelItems(hostChannels))
                list.AddItem(item.c_str());
            const int channel =
                input ? m_map.GetInputChannel(static_cast<int>(i)) : m_map.GetOutputChannel(static_cast<int>(i));
            // Only the display falls back to "None" for a channel the host lacks: with 2 host
            // channels an entry of 5 shows as "None" but stays 5 in the map until the user picks
            // an item.
            list.SetSelectedIndex(IOChannelItemOf(channel, hostChannels));
        }
    m_refreshing = false;
}

void CAudioPluginIOWindow::OnInputChannelChosen(int index)
{
    // Undoes the shift of IOChannelItemOf: "None" is item 0 and stores -1, "Channel 1" is item 1
    // and stores channel 0.
    if (!m_refreshing)
        m_map.SetInputChannel(index, m_inputLists[static_cast<std::size_t>(index)]->GetSelectedIndex() - 1);
}

void CAudioPluginIOWindow::OnOutputChannelChosen(int index)
{
    if (!m_refreshing)
        m_map.SetOutputChannel(index, m_outputLists[static_cast<std::size_t>(index)]->GetSelectedIndex() - 1);
}

void CAudioPluginIOWindow::OnOk()
{
    m_result = true;
    Close();
}

void CAudioPluginIOWindow::OnCancel()
{
    m_result = false;
    Close();
}

// Leaves the result alone, so OnOk and OnCancel set it before they call this. Without a window it
// does nothing.
void CAudioPluginIOWindow::Close()
{
    // Posted: the click that asks for it is still being handled by the button being destroyed.
    if (Win::HWND window = GetWindowHandle())
        Win::PostMessageW(window, Win::WM_CLOSE, 0, 0);
}

} // namespace Tessik::Audio::PluginHost
