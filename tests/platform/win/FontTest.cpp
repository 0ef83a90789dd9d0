// GDI fonts and text: DejaVu Sans metrics and extents (the same on every machine with the font
// installed), LOGFONT round trips, the message font, DrawText's layout, and private font files.
#include "platform/win/FontResources.h"
#include "tests/platform/win/GdiTestSupport.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Tessik::Win;

namespace {

// Checks that fonts created, measured and drawn through GDI calls give fixed pixel results, and
// that private font files enter and leave fontconfig's application set. The fixture holds a memory
// DC; Use selects a font into it and records it for deletion, and Width measures with whichever
// font is selected at that moment, so the order of those calls matters. The layout and drawing
// tests build their expected rectangles from Width and the 14-pixel line of a -12 font. The
// private-font test runs outside the fixture and changes state shared by the process, so it undoes
// its own additions.
HFONT Font(LONG height, LONG weight = FW_NORMAL, BYTE italic = 0, const char* face = "DejaVu Sans")
{
    LOGFONTA logFont;
    logFont.lfHeight = height;
    logFont.lfWeight = weight;
    logFont.lfItalic = italic;
    std::strncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&logFont);
}

class FontTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dc = CreateCompatibleDC(nullptr); }
    void TearDown() override
    {
        // The stock font goes in first so that no font in m_fonts is still selected when it is
        // deleted; the DC goes last because the selection needs it.
        SelectObject(m_dc, GetStockObject(SYSTEM_FONT));
        for (HFONT f : m_fonts)
            DeleteObject(f);
        DeleteDC(m_dc);
    }
    // Hands the font over to the fixture, which deletes it in TearDown. A later call replaces the
    // selection but keeps the earlier font alive until then.
    HDC Use(HFONT font)
    {
        m_fonts.push_back(font);
        SelectObject(m_dc, font);
        return m_dc;
    }
    // Measures without drawing, in the font last selected into m_dc. The length counts UTF-16
    // units without the terminator, so a surrogate pair counts as two.
    int Width(const char16_t* text)
    {
        SIZE size;
        GetTextExtentPoint32W(m_dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &size);
        return size.cx;
    }

    HDC m_dc = nullptr;
    std::vector<HFONT> m_fonts;
};

TEST_F(FontTest, DejaVuSansMetricsAndExtents)
{
    struct Case
    {
        LONG height;
        LONG weight;
        BYTE italic;
        LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmAveCharWidth, tmWeight;
        LONG helloWidth; // "Hello, World"
    };
    // Negative heights are the character height, positive ones the cell height.
    const Case cases[] = {
        {-12, FW_NORMAL, 0, 14, 11, 3, 2, 6, 400, 72}, {-11, FW_NORMAL, 0, 13, 10, 3, 2, 6, 400, 69},
        {-16, FW_BOLD, 0, 19, 15, 4, 3, 9, 700, 110},  {20, FW_NORMAL, 0, 20, 16, 4, 3, 9, 400, 106},
        {-13, FW_NORMAL, 1, 15, 12, 3, 2, 7, 400, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << " weight " << c.weight);
        HFONT font = Font(c.height, c.weight, c.italic);
        ASSERT_NE(font, nullptr);
        HDC dc = Use(font);
        TEXTMETRICW tm;
        ASSERT_TRUE(GetTextMetricsW(dc, &tm));
        EXPECT_EQ(tm.tmHeight, c.tmHeight);
        EXPECT_EQ(tm.tmAscent, c.tmAscent);
        EXPECT_EQ(tm.tmDescent, c.tmDescent);
        EXPECT_EQ(tm.tmInternalLeading, c.tmInternalLeading);
        EXPECT_EQ(tm.tmAveCharWidth, c.tmAveCharWidth);
        EXPECT_EQ(tm.tmWeight, c.tmWeight);
        EXPECT_EQ(tm.tmItalic, c.italic);
        SIZE size;
        ASSERT_TRUE(GetTextExtentPoint32A(dc, "Hello, World", 12, &size));
        EXPECT_EQ(size.cx, c.helloWidth);
        EXPECT_EQ(size.cy, c.tmHeight);
        // Whole-pixel advances without kerning add up; UTF-16 and UTF-8 measure alike.
        EXPECT_EQ(Width(u"Hello, World"), c.helloWidth);
        // A and V are a classic kerning pair, so this equality would break if kerning were
        // applied.
        EXPECT_EQ(Width(u"AV"), Width(u"A") + Width(u"V"));
        EXPECT_EQ(Width(u""), 0);
    }
    SIZE size;
    // The count is 3 because the accented letter takes one UTF-16 unit and the emoji two. The font
    // of the last case is still selected here.
    EXPECT_TRUE(GetTextExtentPoint32W(m_dc, u"\u00e9\U0001F600", 3, &size)) << "non-ASCII and a surrogate pair";
    EXPECT_GT(size.cx, 0);
    EXPECT_FALSE(GetTextExtentPoint32W(m_dc, nullptr, 2, &size));
}

TEST_F(FontTest, LogFontRoundTripAndStockFonts)
{
    LOGFONTW in;
    in.lfHeight = -15;
    in.lfWeight = FW_BOLD;
    in.lfItalic = 1;
    in.lfUnderline = 1;
    in.lfQuality = CLEARTYPE_QUALITY;
    const std::u16string face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), in.lfFaceName);
    HFONT font = CreateFontIndirectW(&in);
    m_fonts.push_back(font);
    EXPECT_EQ(GetObjectType(font), OBJ_FONT);
    LOGFONTW out;
    // GetObject returns the number of bytes written, so comparing it with the structure size shows
    // that the whole record was filled before its fields are read.
    ASSERT_EQ(GetObjectW(font, sizeof out, &out), static_cast<int>(sizeof(LOGFONTW)));
    EXPECT_EQ(out.lfHeight, -15);
    EXPECT_EQ(out.lfWeight, FW_BOLD);
    EXPECT_EQ(out.lfItalic, 1);
    EXPECT_EQ(out.lfUnderline, 1);
    EXPECT_EQ(out.lfQuality, CLEARTYPE_QUALITY);
    EXPECT_EQ(std::u16string(out.lfFaceName), face);
    LOGFONTA narrow;
    // Reads the font made from a UTF-16 description through the narrow call, which has to convert
    // the face name.
    ASSERT_EQ(GetObjectA(font, sizeof narrow, &narrow), static_cast<int>(sizeof(LOGFONTA)));
    EXPECT_STREQ(narrow.lfFaceName, "DejaVu Sans");

    // A face name that is not installed still gives a font: fontconfig's nearest.
    HFONT missing = Font(-12, FW_NORMAL, 0, "No Such Face \xC3\xA9");
    ASSERT_NE(missing, nullptr);
    m_fonts.push_back(missing);
    ASSERT_EQ(GetObjectA(missing, sizeof narrow, &narrow), static_cast<int>(sizeof(LOGFONTA)));
    // The font reports the name that was asked for, not the name of the substitute. The two
    // escaped bytes are one accented letter in UTF-8, so they also check that the name survives
    // the round trip.
    EXPECT_STREQ(narrow.lfFaceName, "No Such Face \xC3\xA9");
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
    // A long UTF-16 face comes back in UTF-8 cut to whole characters within 31 bytes.
    LOGFONTW accented;
    // Each of the 20 letters takes two bytes in UTF-8, 40 in all. Fifteen of them make 30 bytes,
    // and a sixteenth would need 32, so the cut comes at 30 rather than in the middle of a letter
    // at 31.
    std::fill_n(accented.lfFaceName, 20, u'\u00e9');
    HFONT long_ = CreateFontIndirectW(&accented);
    m_fonts.push_back(long_);
    ASSERT_EQ(GetObjectA(long_, sizeof narrow, &narrow), static_cast<int>(sizeof(LOGFONTA)));
    EXPECT_EQ(std::strlen(narrow.lfFaceName), 30u);

    HGDIOBJ gui = GetStockObject(DEFAULT_GUI_FONT);
    ASSERT_EQ(GetObjectW(gui, sizeof out, &out), static_cast<int>(sizeof(LOGFONTW)));
    EXPECT_EQ(out.lfHeight, -11);
    EXPECT_EQ(std::u16string(out.lfFaceName), face);
    // Deleting a stock object reports success but has no effect, which the next check confirms by
    // asking for the handle's type.
    EXPECT_TRUE(DeleteObject(gui));
    EXPECT_EQ(GetObjectType(gui), OBJ_FONT);

    NONCLIENTMETRICSW metrics;
    // The call must refuse a structure whose stated size is wrong, here four bytes short. The size
    // is then set again because the same structure is used for the successful call.
    metrics.cbSize = sizeof metrics - 4;
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0));
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0));
    EXPECT_EQ(metrics.lfMessageFont.lfHeight, -12);
    EXPECT_EQ(std::u16string(metrics.lfMessageFont.lfFaceName), face);
    HFONT message = CreateFontIndirectW(&metrics.lfMessageFont);
    m_fonts.push_back(message);
    TEXTMETRICW tm;
    GetTextMetricsW(Use(message), &tm);
    // Same leading as the -12 row of the metrics test: a 14-pixel cell less 12 pixels of character
    // height.
    EXPECT_EQ(tm.tmInternalLeading, 2);
}

TEST_F(FontTest, DrawTextLayout)
{
    HDC dc = Use(Font(-12));
    // The font has to be selected before this line, since the expected rectangles below are made
    // from widths measured in it.
    const int hello = Width(u"Hello");
    struct Case
    {
        const char* name;
        const char16_t* text;
        UINT format;
        RECT expected; // from (10, 20, 200, 100)
        int height;
    };
    // With DT_CALCRECT the top left corner stays at (10, 20) and the other two edges move to fit
    // the text. Three lines of 14 give a height of 42 and a bottom of 20 + 42 = 62, with the right
    // edge set by the widest line; "\r\n" counts as one break. Width does not interpret '&', so
    // the expected strings spell out what remains after prefix handling.
    const Case cases[] = {
        {"one line", u"Hello", DT_SINGLELINE, {10, 20, 10 + hello, 34}, 14},
        {"prefix removed", u"&Hello", DT_SINGLELINE, {10, 20, 10 + hello, 34}, 14},
        {"prefix kept", u"&&Hello", DT_SINGLELINE | DT_NOPREFIX, {10, 20, 10 + Width(u"&&Hello"), 34}, 14},
        {"double prefix", u"&&Hello", DT_SINGLELINE, {10, 20, 10 + Width(u"&Hello"), 34}, 14},
        {"lines", u"Hello\r\nHello, World\nx", 0, {10, 20, 10 + Width(u"Hello, World"), 62}, 42},
        {"single line keeps breaks out", u"a\nb", DT_SINGLELINE | DT_NOPREFIX, {10, 20, 10 + Width(u"a\nb"), 34}, 14},
        {"ellipsis",
         u"Hello, World, and more words than fit",
         DT_SINGLELINE | DT_END_ELLIPSIS,
         {10, 20, 10 + Width(u"Hello, World, and more words..."), 34},
         14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt for each case because DT_CALCRECT overwrites the rectangle passed in.
        RECT rect{10, 20, 200, 100};
        EXPECT_EQ(DrawTextW(dc, c.text, -1, &rect, c.format | DT_CALCRECT), c.height);
        EXPECT_EQ(rect, c.expected);
    }
}

TEST_F(FontTest, TextIsDrawnWhereTheLayoutSays)
{
    BITMAPINFO info;
    info.bmiHeader.biWidth = 120;
    // A negative height makes the rows run from the top down, so pixel (x, y) is at y * 120 + x in
    // the loops and checks below.
    info.bmiHeader.biHeight = -40;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = Use(Font(-12));
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all{0, 0, 120, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT rect{0, 0, 120, 40};
    DrawTextW(dc, u"Hello", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The ink lies inside the centred cell and spans most of its width.
    const int cellLeft = (120 - Width(u"Hello")) / 2, cellTop = (40 - 14) / 2;
    const auto* px = static_cast<const std::uint32_t*>(bits);
    // The bounds start inside out, so if nothing was drawn inkRight - inkLeft is -121 and the
    // width check fails.
    int inkLeft = 120, inkRight = -1, inkTop = 40, inkBottom = -1;
    // The text is black on white, so the blue byte alone tells ink from background. The threshold
    // of 128 ignores faint smoothed edges.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if ((px[y * 120 + x] & 0xFF) < 128) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    EXPECT_GE(inkLeft, cellLeft);
    EXPECT_LE(inkRight, cellLeft + Width(u"Hello"));
    EXPECT_GT(inkRight - inkLeft, Width(u"Hello") - 4);
    EXPECT_GE(inkTop, cellTop);
    // The cell starts at row (40 - 14) / 2 = 13, and the ascent of 11 puts the limit at row 24.
    EXPECT_LE(inkBottom, cellTop + 11) << "nothing of \"Hello\" goes below the baseline";

    // OPAQUE mode fills the text cell with the background colour.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 0, 0));
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(TextOutW(dc, 3, 2, u"i", 1));
    // The cell starts at (3, 2) and is 14 rows high, so rows 2 to 15 turn red and row 16 stays
    // white. Pixels read as 0xAARRGGBB, whereas a COLORREF keeps red in its lowest byte.
    EXPECT_EQ(px[2 * 120 + 3], 0xFFFF0000u);
    EXPECT_EQ(px[(2 + 13) * 120 + 3], 0xFFFF0000u);
    EXPECT_EQ(px[(2 + 14) * 120 + 3], 0xFFFFFFFFu);
    // The bitmap must leave the DC before it can be deleted; the font stays selected until
    // TearDown.
    SelectObject(dc, old);
    DeleteObject(bitmap);
}

} // namespace

namespace {

// The files of fontconfig's application fonts.
std::vector<std::string> ApplicationFontFiles()
{
    std::vector<std::string> files;
    FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            files.emplace_back(reinterpret_cast<const char*>(file));
    }
    return files;
}

// Widens byte by byte, which is right for ASCII only; the temporary folder's path must therefore
// be ASCII too.
std::u16string Wide(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace

TEST(PrivateFontTest, FilesJoinAndLeaveTheProcessFontsOneByOne)
{
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "private-fonts";
    std::filesystem::create_directories(folder);
    const std::string a = (folder / "a.ttf").string(), b = (folder / "b.ttf").string();
    const std::string text = (folder / "notes.ttf").string();
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", a,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", b,
                               std::filesystem::copy_options::overwrite_existing);
    // The name ends in .ttf, so the refusal below has to come from the content. The temporary
    // stream closes at the end of the statement, which puts the text on disk before the file is
    // added.
    std::ofstream(text) << "not a font";

    EXPECT_EQ(AddFontResourceExW(Wide((folder / "missing.ttf").string()).c_str(), FR_PRIVATE, nullptr), 0);
    EXPECT_EQ(AddFontResourceExW(Wide(text).c_str(), FR_PRIVATE, nullptr), 0);
    EXPECT_EQ(AddFontResourceExW(nullptr, FR_PRIVATE, nullptr), 0);
    EXPECT_EQ(AddFontResourceExW(Wide(a).c_str(), FR_PRIVATE, nullptr), 1);
    // A second add also returns 1, yet the file is listed once and a single removal takes it out,
    // so the second removal below fails.
    EXPECT_EQ(AddFontResourceExW(Wide(a).c_str(), FR_PRIVATE, nullptr), 1) << "counted once";
    EXPECT_EQ(AddFontResourceExW(Wide(b).c_str(), FR_PRIVATE, nullptr), 1);
    std::vector<std::string> files = ApplicationFontFiles();
    EXPECT_EQ(std::count(files.begin(), files.end(), a), 1);
    EXPECT_EQ(std::count(files.begin(), files.end(), b), 1);

    EXPECT_TRUE(RemoveFontResourceExW(Wide(a).c_str(), FR_PRIVATE, nullptr));
    EXPECT_FALSE(RemoveFontResourceExW(Wide(a).c_str(), FR_PRIVATE, nullptr));
    files = ApplicationFontFiles();
    EXPECT_EQ(std::count(files.begin(), files.end(), a), 0);
    EXPECT_EQ(std::count(files.begin(), files.end(), b), 1);
    // A face of a remaining file still makes fonts.
    HFONT serif = Font(-12, FW_NORMAL, 0, "DejaVu Serif");
    EXPECT_NE(serif, nullptr);
    DeleteObject(serif);

    EXPECT_TRUE(RemoveFontResourceExW(Wide(b).c_str(), FR_PRIVATE, nullptr));
    // Holds only if nothing else in the process has left application fonts behind.
    EXPECT_TRUE(ApplicationFontFiles().empty());
    std::filesystem::remove_all(folder);
}
