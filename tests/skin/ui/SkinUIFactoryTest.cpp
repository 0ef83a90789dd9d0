// Loading a skin document: the passes and their log lines, the settings the SKIN element hands to the skin
// widget, the right-click action, the background and the window opacity.
#include "SkinUIFixture.h"

#include "graphics/CairoDrawSurface.h"
#include "skin/ui/Drawers.h"

#include <utility>

using namespace Tessik;
using namespace Tessik::Testing;

namespace {

using Log = Core::IMessageLog;

// Checks the order of the stage lines within one load, not the whole log. The widget's callback
// adds "prepared" to the same log, so its place in the list shows that the widget is called after
// the pre-pass and before the second pass. One factory serves both cases, so the string load also
// runs on a factory that has already loaded a file.
TEST_F(CSkinUIFixture, AFileAndAStringLoadThroughBothPassesWithTheirLines)
{
    struct Case
    {
        bool file;
        std::vector<std::string> lines;
    } cases[] = {
        {true,
         {"Pre-Parsing the model...", "prepared", "Parsing the skin...", "Executing Post Open Commands",
          "Building widgets..."}},
        {false,
         {"Pre-Parsing the skin...", "prepared", "Parsing the string...", "Executing Post Open Commands",
          "Building widgets..."}},
    };
    // The widget's owner publishes its objects between the passes.
    widget.onPrepared = [this] { log.LogMessage(Log::Information, "prepared", 0); };
    MakeFactory();
    for (const Case& c : cases) {
        // Two of the expected lines are the same for files and strings. If the file's lines stayed
        // in the log, they would turn up a second time in the string case's list.
        log.lines.clear();
        const std::string document = "<SKIN name='a'/>";
        EXPECT_TRUE(c.file ? LoadFile(document) : LoadString(document));
        std::vector<std::string> infos;
        // "Pars" catches both the "Pre-Parsing" and the "Parsing" lines; the other three are
        // matched by their full text.
        for (const CLinesLog::Line& line : log.lines)
            if (line.type == Log::Information && line.level == 0 &&
                (line.text.find("Pars") != std::string::npos || line.text == "Executing Post Open Commands" ||
                 line.text == "Building widgets..." || line.text == "prepared"))
                infos.push_back(line.text);
        // The model factory logs its own stage lines between these.
        std::vector<std::string> ours;
        // Keeps log order and repeats, so a stage line that is logged twice or out of turn breaks
        // the comparison, while a line outside the case's list is dropped.
        for (const std::string& text : infos)
            if (std::find(c.lines.begin(), c.lines.end(), text) != c.lines.end())
                ours.push_back(text);
        EXPECT_EQ(ours, c.lines) << (c.file ? "file" : "string");
        EXPECT_TRUE(log.Texts(Log::Error).empty());
        factory->Reset();
    }
}

TEST_F(CSkinUIFixture, ADocumentWhoseRootIsNotSkinFailsWithTheFatalLine)
{
    EXPECT_FALSE(LoadFile("<MODEL/>"));
    // The fatal line has to be the last error, so errors that say more about the cause may stand
    // before it.
    EXPECT_EQ(log.Texts(Log::Error).back(), "Fatal error: skin loading failed");
    // The next load runs its own pre-pass again.
    log.lines.clear();
    factory->Reset();
    EXPECT_TRUE(LoadString("<SKIN/>"));
    EXPECT_EQ(log.Texts(Log::Information).front(), "Pre-Parsing the skin...");
}

// For the texts, nullopt means that the setter was not called or was given null. For showInfo and
// refreshPriority it can only mean that the setter was not called, as those setters take plain
// values.
TEST_F(CSkinUIFixture, ASkinWithoutAttributesHasDefaults)
{
    ASSERT_TRUE(LoadString("<SKIN/>"));
    EXPECT_EQ(widget.name, std::nullopt);
    EXPECT_EQ(widget.author, std::nullopt);
    EXPECT_EQ(widget.comment, std::nullopt);
    // The document says nothing about an engine version, so this value comes from the load itself.
    EXPECT_EQ(widget.engineVersion, "2.7.4");
    EXPECT_EQ(widget.languageVersion, std::nullopt);
    EXPECT_EQ(widget.opacity, 1.0);
    EXPECT_EQ(widget.showInfo, std::nullopt);
    EXPECT_EQ(widget.refreshPriority, std::nullopt);
    // A top-level skin that is not transparent: black, opaque.
    auto* color = dynamic_cast<Graphics::CColorDrawer*>(widget.background.get());
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->GetColor(), Core::CColor(0, 0, 0));
    EXPECT_FALSE(color->IsTransparent());
    EXPECT_EQ(widget.rightClick, nullptr);
}

// The rows pin how loosely the words are read. show_info turns on for 'true' and '1' but not for
// 'yes'. show_warnings and show_messages turn off for 'false' and '0', while 'no' and 'off' leave
// them on. The priority words are case-sensitive: 'normal' gives 1 and 'high' gives 2, but
// 'NORMAL' gives 0.
TEST_F(CSkinUIFixture, TheSkinSettingsReachTheWidget)
{
    struct Case
    {
        const char* attributes;
        // nullopt expects that the setter is not called at all, which is a different result from
        // being called with false.
        std::optional<bool> info, warnings, messages;
        std::optional<int> priority;
    } cases[] = {
        {"show_info='true' show_warnings='false' show_messages='0'", true, false, false, std::nullopt},
        {"show_info='yes' show_warnings='no' show_messages='off'", false, true, true, std::nullopt},
        {"show_info='1' refresh_priority='normal'", true, std::nullopt, std::nullopt, 1},
        {"refresh_priority='high'", std::nullopt, std::nullopt, std::nullopt, 2},
        {"refresh_priority='NORMAL'", std::nullopt, std::nullopt, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        // A new widget for each case, so that an attribute missing from this row cannot seem set
        // through a value left by the row before.
        CFakeSkinWidget fresh;
        CLinesLog freshLog;
        AppEngine::CSkinParser freshParser(freshLog);
        // Declared last and so destroyed first, while the log, the parser and the widget that it
        // was given still exist.
        AppEngine::CSkinUIFactory loader(&freshLog, &freshParser, fresh, nullptr);
        const std::string document = std::string("<SKIN ") + c.attributes +
                                     " name='n' author='a' comment='c' language_version='1.1' log_file_path='x.log'/>";
        ASSERT_TRUE(loader.ParseSkinString(document.c_str(), nullptr)) << c.attributes;
        EXPECT_EQ(fresh.showInfo, c.info) << c.attributes;
        EXPECT_EQ(fresh.showWarnings, c.warnings) << c.attributes;
        EXPECT_EQ(fresh.showMessages, c.messages) << c.attributes;
        EXPECT_EQ(fresh.refreshPriority, c.priority) << c.attributes;
        EXPECT_EQ(fresh.name, "n");
        EXPECT_EQ(fresh.author, "a");
        EXPECT_EQ(fresh.comment, "c");
        EXPECT_EQ(fresh.languageVersion, "1.1");
        EXPECT_EQ(fresh.logFilePath, "x.log");
    }
}

// A value with a percent sign is divided by 100, and the result is held between 0 and 1: '50%'
// gives 0.5, '150%' would be 1.5 and becomes 1.0, '-2' becomes 0.0, and '0.25' is taken as it
// stands.
TEST_F(CSkinUIFixture, TheWindowOpacityIsAFractionOrAPercentage)
{
    struct Case
    {
        const char* value;
        double opacity;
    } cases[] = {{"50%", 0.5}, {"150%", 1.0}, {"-2", 0.0}, {"0.25", 0.25}, {"", 1.0}};
    for (const Case& c : cases) {
        CFakeSkinWidget fresh;
        AppEngine::CSkinParser freshParser(log);
        AppEngine::CSkinUIFactory loader(&log, &freshParser, fresh, nullptr);
        const std::string document = std::string("<SKIN window.opacity='") + c.value + "'/>";
        ASSERT_TRUE(loader.ParseSkinString(document.c_str(), nullptr)) << c.value;
        EXPECT_DOUBLE_EQ(fresh.opacity, c.opacity) << c.value;
    }
}

// A PARAM_LINK that names window.opacity or window.loaded is what brings that object into the
// model. Each row links at most one of them, so the row also shows that using one does not create
// the other.
TEST_F(CSkinUIFixture, TheWindowObjectsExistOnlyWhenTheSkinUsesThem)
{
    struct Case
    {
        const char* uses;
        bool opacity;
        bool loaded;
    } cases[] = {
        {"", false, false},
        {"<PARAM id='x'/><PARAM_LINK from='window.opacity' to='x'/>", true, false},
        {"<PARAM id='y'/><PARAM_LINK from='window.loaded' to='y'/>", false, true},
    };
    for (const Case& c : cases) {
        CFakeSkinWidget fresh;
        AppEngine::CSkinParser freshParser(log);
        AppEngine::CSkinUIFactory loader(&log, &freshParser, fresh, nullptr);
        const std::string document = std::string("<SKIN window.opacity='50%'><MODEL>") + c.uses + "</MODEL></SKIN>";
        ASSERT_TRUE(loader.ParseSkinString(document.c_str(), nullptr)) << c.uses;
        const auto& objects = fresh.skinUI.model.GetExposedObjects();
        // A name that is not in the model comes back as null here, which is the expected result
        // for the rows that do not use it.
        auto* opacity = AppEngine::GetParam(objects, "window.opacity", false);
        ASSERT_EQ(opacity != nullptr, c.opacity) << c.uses;
        if (opacity != nullptr) {
            EXPECT_DOUBLE_EQ(opacity->GetValue(), 0.5);
            EXPECT_STREQ(opacity->GetInfo().GetName(), "Window Opacity");
            // Goes through the parameter and is then read from the widget, which shows that the
            // parameter drives the window and does not merely keep a number.
            opacity->SetValue(0.25);
            EXPECT_DOUBLE_EQ(fresh.opacity, 0.25);
        }
        auto* loaded = AppEngine::GetConstParam(objects, "window.loaded", false);
        ASSERT_EQ(loaded != nullptr, c.loaded) << c.uses;
        if (loaded != nullptr) {
            EXPECT_STREQ(loaded->GetInfo().GetName(), "Window Loaded");
            EXPECT_EQ(loaded->GetValue(), 0);
            // The flag has to change before the event is raised: a listener that asks IsLoaded
            // during Notify would otherwise still get false.
            fresh.loaded = true;
            fresh.loadedChanged.Notify();
            EXPECT_EQ(loaded->GetValue(), 1);
        }
    }
}

// An action type that a higher folder adds to every load; its actions do nothing.
class CInertAction : public virtual AppEngine::ICustomAction
{
public:
    void Execute() override {}
    // Hands back the log that was set before, so that a caller can put it back later.
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(m_log, log); }
    // Reports success without looking anything up, so binding this action cannot be what makes a
    // load fail.
    bool Bind(AppEngine::IAppModelConnect&) override { return true; }
    void Unbind() override {}
    Core::ICapture* GetUndoCapture() override { return nullptr; }

private:
    Core::IMessageLog* m_log = nullptr;
};

class CInertActionFactory : public virtual AppEngine::ICustomActionFactory
{
public:
    // The copy starts without a log; the one set on this factory is not carried over.
    ICustomActionFactory* Clone() const override { return new CInertActionFactory; }
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(m_log, log); }
    // The attributes are ignored, so an ACTION element of this type needs nothing beyond its id
    // and type.
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) override
    {
        return new CInertAction;
    }

private:
    Core::IMessageLog* m_log = nullptr;
};

// The three loads share one widget. The load without the attribute comes last, when earlier loads
// have already given the widget an action, so the null at the end is a result of that load and not
// just the starting value.
TEST_F(CSkinUIFixture, TheRightClickActionIsClearedEmptyOrLinked)
{
    AppEngine::CSkinUIVocabulary vocabulary;
    // The type is added to a local vocabulary, so the default one that MakeFactory otherwise uses
    // stays as it is.
    vocabulary.AddActionTypes([](AppEngine::CSkinModelFactory& model) {
        model.AddBuiltInActionFactory("Inert", new CInertActionFactory, true);
    });
    // Has to come before the first LoadString, which would otherwise make a factory with the
    // default vocabulary.
    MakeFactory(vocabulary);
    // Empty: an owned action that does nothing.
    ASSERT_TRUE(LoadString("<SKIN right_click_action=''/>"));
    ASSERT_NE(widget.rightClick, nullptr);
    // Owned means that the widget deletes the action, either when another one replaces it or in
    // its destructor.
    EXPECT_TRUE(widget.ownedAction);
    // The action has no effect to look at; the call only has to reach a live object and return.
    const_cast<DataModel::Objects::IConstAction*>(widget.rightClick)->Execute();
    factory->Reset();

    // An identifier: linked when the model is built.
    ASSERT_TRUE(LoadString("<SKIN right_click_action='menu'><MODEL><ACTION id='menu' type='Inert'/></MODEL>"
                           "</SKIN>"))
        << ::testing::PrintToString(log.Texts(Log::Error));
    ASSERT_NE(widget.rightClick, nullptr);
    // A linked action belongs to the model. If the widget took it as owned, it would be deleted
    // twice.
    EXPECT_FALSE(widget.ownedAction);
    factory->Reset();

    // Absent: cleared.
    ASSERT_TRUE(LoadString("<SKIN/>"));
    EXPECT_EQ(widget.rightClick, nullptr);
}

// No MODEL defines the identifier, so the link cannot be resolved. That is an error that stops the
// load, not a skin that opens without its action.
TEST_F(CSkinUIFixture, ARightClickActionThatNamesNothingFailsTheLoad)
{
    EXPECT_FALSE(LoadString("<SKIN right_click_action='missing'/>"));
    EXPECT_FALSE(log.Texts(Log::Error).empty());
    EXPECT_EQ(widget.rightClick, nullptr);
}

// A colour wins over transparency: with both attributes the drawer paints 16, 32, 48, which is
// #102030. Only 'true' counts as transparent here; '1' still gives the opaque black default,
// although show_info accepts '1'.
TEST_F(CSkinUIFixture, TheBackgroundIsAColourOrNothing)
{
    struct Case
    {
        const char* attributes;
        bool empty;
        Core::CColor color;
    } cases[] = {
        {"background_color='#FF8000'", false, Core::CColor(255, 128, 0)},
        {"transparent='true'", true, {}},
        {"transparent='true' background_color='#102030'", false, Core::CColor(16, 32, 48)},
        {"transparent='1'", false, Core::CColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        CFakeSkinWidget fresh;
        AppEngine::CSkinParser freshParser(log);
        AppEngine::CSkinUIFactory loader(&log, &freshParser, fresh, nullptr);
        const std::string document = std::string("<SKIN ") + c.attributes + "/>";
        ASSERT_TRUE(loader.ParseSkinString(document.c_str(), nullptr)) << c.attributes;
        // The type of the drawer is the result under test, so both casts are tried and the row
        // says which of them must succeed.
        auto* color = dynamic_cast<Graphics::CColorDrawer*>(fresh.background.get());
        auto* empty = dynamic_cast<Graphics::C2DEmptyGraphics*>(fresh.background.get());
        if (c.empty) {
            ASSERT_NE(empty, nullptr) << c.attributes;
            EXPECT_TRUE(empty->IsTransparent());
        } else {
            ASSERT_NE(color, nullptr) << c.attributes;
            EXPECT_EQ(color->GetColor(), c.color) << c.attributes;
        }
    }
}

} // namespace
