/*
 * Checks how a message log turns its entries into a loading report, shown in a message box or
 * written to a file. The fixture installs CBoxes as the message box provider, so a report lands in
 * a list instead of on the screen. The log keeps its entries between reports, and a report without
 * errors or visible warnings adds a success message of its own, so earlier calls affect later
 * results.
 */
#include "core/MemMessageLog.h"
#include "core/MessageBoxProvider.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using Tessik::Core::IMessageLog;
using Tessik::CoreUtilities::CMemMessageLog;

namespace {

// Captures what would be shown.
struct CBoxes : Tessik::Core::IMessageBoxProvider
{
    struct Shown
    {
        std::string icon, text, caption;
        void* owner;
    };
    int ShowErrorMessageBox(void* owner, const char* text, const char* caption) override
    {
        return Add("error", owner, text, caption);
    }
    int ShowWarningMessageBox(void* owner, const char* text, const char* caption) override
    {
        return Add("warning", owner, text, caption);
    }
    int ShowInformationMessageBox(void* owner, const char* text, const char* caption) override
    {
        return Add("information", owner, text, caption);
    }
    int Add(const char* icon, void* owner, const char* text, const char* caption)
    {
        shown.push_back(Shown{icon, text, caption, owner});
        return 1;
    }
    std::vector<Shown> shown;
};

struct LoadingReportTest : ::testing::Test
{
    // The previous provider is kept and put back in TearDown, since boxes dies with the fixture
    // and must not stay installed.
    void SetUp() override { previous = Tessik::Core::SetMessageBoxProvider(&boxes); }
    void TearDown() override { Tessik::Core::SetMessageBoxProvider(previous); }

    void Log(int type, int count, const char* stem)
    {
        for (int i = 0; i < count; ++i) {
            std::string text(stem);
            text += std::to_string(i);
            // text is gone after this pass, so the log must keep its own copy for the report.
            log.LogMessage(type, text.c_str(), 0);
        }
    }

    CBoxes boxes;
    Tessik::Core::IMessageBoxProvider* previous = nullptr;
    CMemMessageLog log;
    int window = 0;
};

TEST_F(LoadingReportTest, ErrorsOnlyWhenWarningsAreHidden)
{
    Log(IMessageLog::Error, 3, "e");
    Log(IMessageLog::Warning, 2, "w");
    // The first flag admits warnings, so both are left out here. The heading uses only the file
    // name of the path.
    log.ShowLoadingReport(&window, false, false, "/home/u/Skins/Dark/main.xml");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, "error");
    EXPECT_EQ(boxes.shown[0].caption, "TUIML Loading Error");
    EXPECT_EQ(boxes.shown[0].owner, &window);
    EXPECT_EQ(boxes.shown[0].text, "There were errors while loading main.xml:\n- error: e0\n- error: e1\n- error: e2");
}

TEST_F(LoadingReportTest, ReportIsCutAfterOneHundredLines)
{
    // The number of logged messages does not decide alone: 99 errors and 5 informations make 104
    // without a cut, whereas 5 informations after 100 errors bring the notice.
    const struct
    {
        int errors, infos;
        bool cut;
    } cases[] = {{150, 0, true}, {100, 0, false}, {100, 5, true}, {99, 5, false}};
    for (const auto& c : cases) {
        log.Clear();
        boxes.shown.clear();
        Log(IMessageLog::Error, c.errors, "e");
        Log(IMessageLog::Information, c.infos, "i");
        log.ShowLoadingReport(nullptr, true, false, "skin.xml");
        ASSERT_EQ(boxes.shown.size(), 1u);
        const std::string& text = boxes.shown[0].text;
        const std::string cut = "\nToo many messages emitted, stopping now.";
        // The size is compared first because the subtraction is unsigned and would wrap for a text
        // shorter than the notice.
        EXPECT_EQ(text.size() >= cut.size() && text.compare(text.size() - cut.size(), cut.size(), cut) == 0, c.cut)
            << c.errors << "+" << c.infos;
        // Numbering starts at 0, so 150 errors must end with e99 and 99 errors with e98; e100
        // would be the 101st line.
        std::string lastLine("- error: e");
        lastLine += std::to_string(std::min(c.errors, 100) - 1);
        lastLine += c.cut ? "\n" : "";
        EXPECT_NE(text.find(lastLine), std::string::npos);
        EXPECT_EQ(text.find("- error: e100"), std::string::npos);
    }
}

TEST_F(LoadingReportTest, WarningsAndInformation)
{
    Log(IMessageLog::Warning, 1, "w");
    Log(IMessageLog::Information, 1, "i");
    log.ShowLoadingReport(nullptr, true, true, "");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "TUIML Warning");
    EXPECT_EQ(boxes.shown[0].text, "There were warnings while loading the skin:\n- warning: w0\n- info: i0");
}

TEST_F(LoadingReportTest, HiddenWarningsTakeTheSuccessPath)
{
    Log(IMessageLog::Warning, 2, "w");
    // Hidden warnings count as success: the report logs an information message even though no box
    // is shown.
    log.ShowLoadingReport(nullptr, false, false, "skin.xml");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(log.GetMessagesCount(IMessageLog::Information), 1);

    // The log was not cleared, so a second success message joins the first and both are listed.
    // The path ends in a separator, so the name comes from its last folder, a.
    log.ShowLoadingReport(nullptr, false, true, "Skins/a/");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "TUIML Info");
    EXPECT_EQ(boxes.shown[0].text,
              "Information logged while loading a:\n- Skin loading successful\n- Skin loading successful");
}

TEST(MemMessageLogTest, CountsAndRemoval)
{
    CMemMessageLog log;
    log.LogMessage(1, "a", 0);
    log.LogMessage(1, "b", 7);
    log.LogMessage(0, "c", -1);
    // Type 5 adds to the total, which is 4 here and 2 once both messages of type 1 are gone.
    log.LogMessage(5, "other", 0);
    EXPECT_EQ(log.GetMessagesCount(1), 2);
    EXPECT_EQ(log.GetMessagesCount(), 4);
    log.RemoveMessages(1);
    EXPECT_EQ(log.GetMessagesCount(1), 0);
    EXPECT_EQ(log.GetMessagesCount(), 2);
}

TEST(MemMessageLogTest, WritesTheReportFile)
{
    const std::string path = ::testing::TempDir() + "loading_report.txt";
    auto read = [&] {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    CMemMessageLog log;
    log.LogMessage(0, "bad", 0);
    log.LogMessage(2, "note", 0);
    // Unlike the box, the file has no kind in front of its lines, and the note is written although
    // both flags are false.
    log.WriteLoadingReport(path.c_str(), false, false, "");
    EXPECT_EQ(read(), "There were errors while loading the TUIML file:\nbad\nnote\n");

    CMemMessageLog quiet;
    quiet.LogMessage(2, "note", 0);
    // This replaces the file's earlier content, and without errors or warnings there is no
    // heading.
    quiet.WriteLoadingReport(path.c_str(), false, true, "x.xml");
    EXPECT_EQ(read(), "note\nSkin loading successful\n");
    std::remove(path.c_str());

    // An unwritable path writes nothing and reports nothing.
    quiet.WriteLoadingReport("/nonexistent-dir/report.txt", true, true, nullptr);
}

} // namespace
