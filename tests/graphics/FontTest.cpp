/*
 * Tests font descriptions, fonts that own a handle, and fonts that share handles through a
 * manager. A description fires its event when its value changes, and a font uses its description
 * to make or acquire a handle on the next request. The manager counts uses per description, which
 * lets the tests follow each handle from first request to last release. The last test installs a
 * renamed font file and recognises it by its measured text widths.
 */
#include "graphics/Font.h"
#include "graphics/TextMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

using namespace Tessik::Graphics;

namespace {

struct CChangeCounter : Tessik::Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

// Sizes are character heights unless a unit is given, so they can be compared directly with
// GetCharacterHeight.
CFontDescription Description(const char* face, int size, int unit = kFontCharacterHeight)
{
    CFontDescription description;
    description.SetFaceName(face);
    description.SetSize(size, unit);
    return description;
}

} // namespace

TEST(FontDescription, FiresOnlyOnChange)
{
    CFontDescription description;
    // Set before the listener is added, so the first case repeats a value already held and must
    // stay silent.
    description.SetSize(12, kFontCharacterHeight);
    CChangeCounter counter;
    description.GetChangedEvent().AddListener(counter);

    struct Case
    {
        const char* what;
        std::function<void()> change;
        int events;
    };
    CFontDescription underlined(description);
    underlined.SetUnderline(true);
    const Case cases[] = {
        {"same size and unit", [&] { description.SetSize(12, kFontCharacterHeight); }, 0},
        {"null face over empty", [&] { description.SetFaceName(nullptr); }, 0},
        {"same weight", [&] { description.SetWeight(400); }, 0},
        {"assign equal", [&] { description.Assign(CFontDescription(description)); }, 0},
        {"assign differing in underline", [&] { description.Assign(underlined); }, 1},
        {"unit only", [&] { description.SetSize(12, kFontCellHeight); }, 1},
        {"face", [&] { description.SetFaceName("DejaVu Sans"); }, 1},
        {"reset", [&] { description.Reset(); }, 1},
    };
    // The cases share one description and depend on their order: "unit only" keeps the size 12 set
    // earlier, and "reset" has a face and a unit to undo. The count is cleared each time, so
    // events holds the notifications of that case alone.
    for (const Case& c : cases) {
        counter.count = 0;
        c.change();
        EXPECT_EQ(counter.count, c.events) << c.what;
    }
    EXPECT_TRUE(description == CFontDescription());
    // The counter is destroyed before the description, so it is taken off the event while both
    // still exist.
    description.GetChangedEvent().RemoveListener(&counter);
}

TEST(Font, OwnHandleMadeOnDemandAndDetached)
{
    CFont font(Description("DejaVu Sans", 20));
    Tessik::Win::HFONT first = font.GetHandle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(font.GetHandle(), first);
    EXPECT_DOUBLE_EQ(font.GetCharacterHeight(nullptr), 20);

    // Detach hands the handle over and leaves the font without one. GetHandle then returns null
    // until the description changes, here to size 30, after which a new handle is made.
    Tessik::Win::HFONT detached = font.Detach();
    EXPECT_EQ(detached, first);
    EXPECT_EQ(font.GetHandle(), nullptr);
    font.GetFont().SetSize(30, kFontCharacterHeight);
    EXPECT_NE(font.GetHandle(), nullptr);
    EXPECT_DOUBLE_EQ(font.GetCharacterHeight(nullptr), 30);

    // A font over a handle reads its description back.
    CFont attached(detached);
    EXPECT_STREQ(attached.GetFont().GetFaceName(), "DejaVu Sans");
    EXPECT_EQ(attached.GetFont().GetSize(), 20);
    EXPECT_EQ(attached.GetFont().GetSizeUnit(), kFontCharacterHeight);
    EXPECT_EQ(attached.GetFont().GetQuality(), kFontQualityAntialiased);
}

TEST(FontManager, SharesAndReleasesHandles)
{
    CFontManager manager;
    const CFontDescription sans = Description("DejaVu Sans", 14);
    const CFontDescription serif = Description("DejaVu Serif", 14);
    // Held by pointer so that each font can be destroyed at a chosen point and the drop in the use
    // count observed.
    auto a = std::make_unique<CSharedFont>(manager, sans);
    auto b = std::make_unique<CSharedFont>(manager, sans);
    CSharedFont third(manager, serif);
    EXPECT_EQ(manager.GetUseCount(sans), 0) << "handles are acquired only when asked for";
    ASSERT_NE(a->GetHandle(), nullptr);
    EXPECT_EQ(b->GetHandle(), a->GetHandle());
    EXPECT_EQ(manager.GetUseCount(sans), 2);

    // A change gives the old handle back under the old description and acquires one for the new.
    Tessik::Win::HFONT serifHandle = third.GetHandle();
    // The change moves one use from sans to serif: sans goes from 2 to 1, and serif from 1 to 2
    // because third already holds it. Destroying b then brings serif back to 1.
    b->GetFont().SetFaceName("DejaVu Serif");
    EXPECT_EQ(b->GetHandle(), serifHandle);
    EXPECT_EQ(manager.GetUseCount(sans), 1);
    EXPECT_EQ(manager.GetUseCount(serif), 2);
    b.reset();
    EXPECT_EQ(manager.GetUseCount(serif), 1);
    EXPECT_EQ(third.GetHandle(), serifHandle);
    EXPECT_DOUBLE_EQ(third.GetCharacterHeight(nullptr), 14);

    // Same face, other size: one hash bucket, two entries.
    CSharedFont larger(manager, Description("DejaVu Sans", 28));
    EXPECT_NE(larger.GetHandle(), a->GetHandle());
    EXPECT_EQ(manager.GetUseCount(sans), 1);
    // Destroying the last 14 high font empties that entry alone; the 28 high one is still held by
    // larger.
    a.reset();
    EXPECT_EQ(manager.GetUseCount(sans), 0);

    // A clone shares the same manager, so it gets the same handle and counts as a second use.
    std::unique_ptr<IFont> clone(larger.Clone());
    EXPECT_EQ(clone->GetHandle(), larger.GetHandle());
    EXPECT_EQ(manager.GetUseCount(larger.GetFont()), 2);
}

TEST(Font, DefaultFontReadOnceAndHeld)
{
    IFont& font = GetDefaultFont();
    EXPECT_EQ(&GetDefaultFont(), &font);
    EXPECT_EQ(&GetDefaultFontDescription(), &font.GetFont());
    EXPECT_STRNE(font.GetFont().GetFaceName(), "");
    EXPECT_GT(font.GetFont().GetSize(), 0);
    // Its handle was acquired when it was made and stays the manager's.
    EXPECT_GE(GetFontManager().GetUseCount(font.GetFont()), 1);
    EXPECT_NE(font.GetHandle(), nullptr);
}

// A copy of an installed font renamed to a family nobody has, as a skin would carry it.
TEST(Font, PrivateFontFileUsableByName)
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    ASSERT_TRUE(in) << "fonts-dejavu-core is a test dependency";
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The search resumes after the inserted text, so a replacement is not scanned again. Both
    // names of each pair have the same length, 16 or 14 characters, which keeps the offsets inside
    // the font file valid.
    auto replaceAll = [&data](const std::string& from, const std::string& to) {
        for (std::size_t at = data.find(from); at != std::string::npos; at = data.find(from, at + to.size()))
            data.replace(at, from.size(), to);
    };
    // Puts a zero byte before each character, which is big-endian UTF-16 for ASCII text. Font name
    // tables can hold names in this form as well as in single bytes, so both are replaced.
    auto utf16 = [](const std::string& text) {
        std::string out;
        for (char c : text)
            out += std::string{'\0', c};
        return out;
    };
    replaceAll("DejaVu Sans Mono", "Tessik Skin Mono");
    replaceAll(utf16("DejaVu Sans Mono"), utf16("Tessik Skin Mono"));
    replaceAll("DejaVuSansMono", "TessikSkinMono");
    replaceAll(utf16("DejaVuSansMono"), utf16("TessikSkinMono"));
    const std::string path = testing::TempDir() + "graphics_skin_font.ttf";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded below.
    std::ofstream(path, std::ios::binary) << data;

    // Four narrow and four wide letters measure the same only in a monospaced face, so equal
    // widths show that the renamed family was found and no proportional substitute was used. Each
    // call builds a new font and so asks for the name afresh.
    auto monospaced = [] {
        CFont font(Description("Tessik Skin Mono", 20));
        const double narrow = MeasureText("iiii", &font, nullptr, 1.0).width;
        const double wide = MeasureText("MMMM", &font, nullptr, 1.0).width;
        return std::abs(narrow - wide) < 0.5;
    };
    EXPECT_FALSE(monospaced()) << "the family must be unknown before the skin adds it";
    EXPECT_FALSE(AddPrivateFontFile((path + ".missing").c_str()));
    ASSERT_TRUE(AddPrivateFontFile(path.c_str()));
    EXPECT_TRUE(monospaced());
}
