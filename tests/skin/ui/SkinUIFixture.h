// A skin UI and a skin widget that record what a load hands them, a log that keeps every line, and a factory
// over them, for the tests of the interpreter.
#pragma once

#include "core/MessageLog.h"
#include "datamodel/2DGraphics.h"
#include "datamodel/Action.h"
#include "gui/LightWidget.h"
#include "gui/Widget.h"
#include "gui/Window.h"
#include "gui/layout/LayoutCell.h"
#include "platform/kernel/FileSystem.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/SkinUI.h"
#include "skin/ui/SkinUIFactory.h"
#include "skin/ui/WidgetOpenList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tessik::Testing {

// Keeps type, text and level of each message in the order of arrival and filters nothing, so a
// test can check the order across types as well as within one.
class CLinesLog : public virtual Core::IMessageLog
{
public:
    struct Line
    {
        int type;
        std::string text;
        int level;
    };
    // The text is copied into a std::string, so the caller's buffer may go after the call; it must
    // not be null.
    void LogMessage(int type, const char* text, int level) override { lines.push_back({type, text, level}); }
    // The lines of one type, in order.
    std::vector<std::string> Texts(int type) const
    {
        std::vector<std::string> texts;
        for (const Line& line : lines)
            if (line.type == type)
                texts.push_back(line.text);
        return texts;
    }
    std::vector<Line> lines;
};

// Stands in for the skin data and owns what a load adds: windows, widgets, light widgets, root
// cells and commands are raw pointers from the loader that Clear deletes. Font files and capture
// sources are only recorded, and table rows are ignored.
class CFakeSkinUI : public virtual AppEngine::ISkinUI
{
public:
    // The vectors of raw pointers would free nothing by themselves. CFakeSkinWidget has often
    // called Clear before this; the lists are then empty and the second call does nothing.
    ~CFakeSkinUI() override { Clear(); }
    // Everything the load created goes, the last first.
    void Clear()
    {
        // The commands run first, while the cells, windows and widgets that they may refer to
        // still exist.
        for (auto& command : commands)
            command->Execute();
        // A cell inside the enclosing skin's cell leaves it first.
        for (auto cell = cells.rbegin(); cell != cells.rend(); ++cell) {
            (*cell)->DetachFromParent();
            // The vector keeps the dead pointers until cells.clear() further down, so nothing in
            // between may use it.
            delete *cell;
        }
        // Windows go before the widgets, as the skin data has it.
        for (auto window = windows.rbegin(); window != windows.rend(); ++window)
            delete *window;
        windows.clear();
        fontFiles.clear();
        captureSources.clear();
        // A pass of its own before the deletions: once no light widget has a parent, none of them
        // is still joined to one that has just been deleted.
        for (auto* widget : lightWidgets)
            widget->SetParent(nullptr, true, nullptr);
        // Backwards, so that a widget added later goes before the ones it was added after.
        for (auto widget = lightWidgets.rbegin(); widget != lightWidgets.rend(); ++widget)
            delete *widget;
        for (auto widget = widgets.rbegin(); widget != widgets.rend(); ++widget)
            delete *widget;
        commands.clear();
        cells.clear();
        lightWidgets.clear();
        widgets.clear();
    }
    void AddWindow(GUI::IWindow* window) override { windows.push_back(window); }
    void AddWidget(GUI::IWidget* widget) override { widgets.push_back(widget); }
    void AddLightWidget(GUI::ILightWidget* widget) override { lightWidgets.push_back(widget); }
    void AddRootCell(Layout::ILayoutCell* cell) override { cells.push_back(cell); }
    void AddTableRow(Layout::ITableLayoutRow*) override {}
    // The unique_ptr takes the command over; it is run and destroyed in Clear.
    void AddCommand(Core::ICommand* command) override { commands.emplace_back(command); }
    void AddFontFile(const char* path) override { fontFiles.emplace_back(path); }
    void AddCaptureSource(Core::IConstCapture* source) override { captureSources.push_back(source); }
    // Does nothing, so a source stays in the list until Clear and a test can see what was added.
    void RemoveCaptureSource(Core::IConstCapture*) override {}
    AppEngine::ISkinWidgetOpenList& GetOpenList() override { return openList; }
    // With an enclosing skin the open list is handed to that skin's list; without one it is
    // executed at once. The calls are counted, so a test can tell whether the load got this far.
    void SetParentOpenList(AppEngine::ISkinWidgetOpenList* list) override
    {
        parentListCalls++;
        if (list != nullptr)
            list->AddList(&openList);
        else
            openList.Execute();
    }
    int GetRefreshPriority() const override { return refreshPriority; }
    void SetRefreshPriority(int priority) override { refreshPriority = priority; }
    double GetScaleFactor() const override { return scale; }
    // Fixed, so that expected sizes do not depend on the display of the machine that runs the
    // tests.
    double GetSystemScale() const override { return 1.0; }
    AppEngine::ISkinModel& GetModel() override { return model; }
    System::IThreadInvoker* GetThreadInvoker() const override { return nullptr; }
    void AddCloseCommand(Core::ICommand*) override {}
    void RemoveCloseCommand(Core::ICommand*) override {}
    bool IsOpen() const override { return false; }
    void SetOpen(bool) override {}
    Core::IEventProvider& GetOpenChangedEvent() override { return openChanged; }
    // The child takes over the name and the scale and nothing else; its refresh priority starts at
    // 0 again. This object keeps no record of it, so the caller has to delete it.
    AppEngine::ISkinUI* CreateChildSkinUI(const char* name) override
    {
        auto* child = new CFakeSkinUI;
        child->model.SetName(name);
        child->scale = scale;
        return child;
    }
    // The capture calls all go to one CCapture, so the events and the state that a load sees
    // belong together.
    Core::IEventProvider& GetBeginCaptureEvent() const override { return capture.GetBeginCaptureEvent(); }
    Core::IEventProvider& GetEndCaptureEvent() const override { return capture.GetEndCaptureEvent(); }
    bool IsCaptured() const override { return capture.IsCaptured(); }
    void BeginCapture() override { capture.BeginCapture(); }
    void EndCapture() override { capture.EndCapture(); }

    Core::CCapture capture;
    AppEngine::CSkinModel model{nullptr, nullptr};
    AppEngine::CWidgetOpenList openList;
    std::vector<GUI::IWindow*> windows;
    std::vector<GUI::ILightWidget*> lightWidgets;
    std::vector<GUI::IWidget*> widgets;
    std::vector<Layout::ILayoutCell*> cells;
    std::vector<std::string> fontFiles;
    std::vector<Core::IConstCapture*> captureSources;
    std::vector<std::unique_ptr<Core::ICommand>> commands;
    Core::CEventProvider openChanged;
    int refreshPriority = 0;
    int parentListCalls = 0;
    double scale = 1.0;
};

// Records every setting; hosts the skin in a light root of its own when given one.
class CFakeSkinWidget : public virtual AppEngine::ISkinWidget
{
public:
    ~CFakeSkinWidget() override
    {
        // Done by hand because of the member order. loadedChanged is declared after skinUI and
        // would be destroyed before it, leaving the model's objects with a dead event to leave.
        skinUI.Clear();
        // The model's objects may listen to this widget's events.
        skinUI.model.Clear();
        // Comes after the model is cleared. A linked action belongs to the model and must not be
        // touched here, so only an owned one is deleted.
        if (ownedAction)
            delete rightClick;
    }
    GUI::IWidget* GetWidget() override { return native; }
    GUI::ILightWidget* GetLightWidget() override { return light; }
    void SetAuthor(const char* text) override { author = Text(text); }
    void SetComment(const char* text) override { comment = Text(text); }
    void SetName(const char* text) override { name = Text(text); }
    void SetLanguageVersion(const char* text) override { languageVersion = Text(text); }
    void SetEngineVersion(const char* text) override { engineVersion = Text(text); }
    void SetShowInfo(bool show) override { showInfo = show; }
    void SetShowWarnings(bool show) override { showWarnings = show; }
    void SetShowMessages(bool show) override { showMessages = show; }
    void SetLogFilePath(const char* path) override { logFilePath = Text(path); }
    AppEngine::ISkinUI& GetSkinUI() override { return skinUI; }
    void SetRefreshPriority(int priority) override { refreshPriority = priority; }
    bool IsLoaded() const override { return loaded; }
    Core::IEventProvider& GetLoadedChangedEvent() override { return loadedChanged; }
    // Takes the drawer over and deletes the one before it.
    void SetBackground(Graphics::I2DGraphics* drawer) override { background.reset(drawer); }
    void SetWindowOpacity(double value) override { opacity = value; }
    double GetWindowOpacity() const override { return opacity; }
    // Deletes the old action only if it was owned and is really being replaced. Setting the same
    // pointer again just changes who owns it: after (a, true) and then (a, false) the action still
    // exists and the widget no longer deletes it.
    void SetRightClickAction(DataModel::Objects::IConstAction* action, bool owned) override
    {
        if (ownedAction && action != rightClick)
            delete rightClick;
        rightClick = action;
        ownedAction = owned;
    }
    // A linked action stays with its model, hence false. Going through the setter still frees an
    // owned action that was there before.
    void ConnectRightClickAction(DataModel::Objects::IConstAction* action) override
    {
        SetRightClickAction(action, false);
    }
    DataModel::Objects::IConstAction* GetRightClickAction() const override { return rightClick; }
    // Lets a test act at the moment when the model is prepared; without a callback nothing
    // happens.
    void OnSkinPrepared(AppEngine::ISkinModel&) override
    {
        if (onPrepared)
            onPrepared();
    }

    // Keeps null apart from a text without characters, so a test can tell a missing attribute from
    // one that was given.
    static std::optional<std::string> Text(const char* text)
    {
        return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
    }

    CFakeSkinUI skinUI;
    GUI::ILightWidget* light = nullptr;
    GUI::IWidget* native = nullptr;
    std::optional<std::string> author, comment, name, languageVersion, engineVersion, logFilePath;
    // Optional, so that a setting that was not handed over can be told from one that was handed
    // over as false.
    std::optional<bool> showInfo, showWarnings, showMessages;
    std::optional<int> refreshPriority;
    std::unique_ptr<Graphics::I2DGraphics> background;
    double opacity = 1.0;
    bool loaded = false;
    DataModel::Objects::IConstAction* rightClick = nullptr;
    bool ownedAction = false;
    std::function<void()> onPrepared;
    Core::CEventProvider loadedChanged;
};

class CSkinUIFixture : public ::testing::Test
{
protected:
    // The factory goes before the files it may have loaded are deleted. A file that cannot be
    // deleted fails the test but does not keep the others from being removed.
    ~CSkinUIFixture() override
    {
        factory.reset();
        for (const std::string& path : m_files)
            if (!Platform::DeleteFile(path.c_str()))
                ADD_FAILURE() << "could not delete " << path;
    }

    std::string Write(const std::string& document)
    {
        std::string path;
        if (!Platform::CreateTempFile("skin-ui-", path))
            ADD_FAILURE() << "no temporary file";
        m_files.push_back(path);
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the caller opens the path.
        std::ofstream(path) << document;
        return path;
    }

    // Replaces an earlier factory, if there is one. The first nullptr is the resources manager, so
    // a test that loads cursor files has to build its factory itself.
    void MakeFactory(const AppEngine::CSkinUIVocabulary& vocabulary = AppEngine::CSkinUIVocabulary::GetDefault())
    {
        factory = std::make_unique<AppEngine::CSkinUIFactory>(&log, &parser, widget, nullptr, nullptr, vocabulary);
    }

    // Makes the factory on first use, with the default vocabulary; a test that needs another one
    // must call MakeFactory before it loads.
    bool LoadFile(const std::string& document)
    {
        if (!factory)
            MakeFactory();
        // The string from Write lives until the end of the full expression, so the pointer stays
        // valid during the whole parse.
        return factory->ParseSkinFile(Write(document).c_str(), nullptr);
    }
    bool LoadString(const std::string& document)
    {
        if (!factory)
            MakeFactory();
        return factory->ParseSkinString(document.c_str(), nullptr);
    }

    // The order of these members matters. The parser is built on the log, and the factory refers
    // to the log, the parser and the widget, so each stands after what it uses and is destroyed
    // before it.
    CLinesLog log;
    AppEngine::CSkinParser parser{log};
    CFakeSkinWidget widget;
    std::unique_ptr<AppEngine::CSkinUIFactory> factory;

private:
    std::vector<std::string> m_files;
};

} // namespace Tessik::Testing
