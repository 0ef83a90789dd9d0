// GDI fonts: a LOGFONT resolved through fontconfig to a font file, opened with FreeType and held as a
// cairo-ft scaled font at the character height; text metrics from the font's own tables.
#include "platform/win/FontResources.h"
#include "platform/win/GdiObjects.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace Tessik::Win {

using namespace Detail;

namespace {

// Em size in pixels for a font with lfHeight 0, and the size of the probe font in Resolve.
constexpr double kDefaultEm = 12;

// The synthesize flags are part of the key because cairo keeps them on the font face: a plain and
// an emboldened use of one file need two faces.
struct FaceKey
{
    std::string file;
    int index = 0;
    int synthesize = 0;
    bool operator<(const FaceKey& other) const
    {
        return std::tie(file, index, synthesize) < std::tie(other.file, other.index, other.synthesize);
    }
};

// Faces stay open for the life of the process: fonts come and go with DPI changes, files do not.
struct FaceCache
{
    FT_Library library = nullptr;
    std::map<FaceKey, cairo_font_face_t*> faces;
};

// Allocated once and not deleted, so no static destructor closes faces at exit. If FreeType fails
// to start, library stays null and OpenFace fails from then on.
FaceCache& Cache()
{
    static FaceCache* cache = [] {
        auto* c = new FaceCache;
        if (FT_Init_FreeType(&c->library) != 0)
            c->library = nullptr;
        return c;
    }();
    return *cache;
}

// cairo identifies user data by the address of the key; its contents do not matter.
const cairo_user_data_key_t kFaceKey{};

void DoneFace(void* face)
{
    FT_Done_Face(static_cast<FT_Face>(face));
}

// The cache keeps the returned reference, so callers must not destroy the face. A failure is not
// cached, and a later request tries the file again.
cairo_font_face_t* OpenFace(const FaceKey& key)
{
    FaceCache& cache = Cache();
    auto it = cache.faces.find(key);
    if (it != cache.faces.end())
        return it->second;
    FT_Face ftFace = nullptr;
    if (!cache.library || FT_New_Face(cache.library, key.file.c_str(), key.index, &ftFace) != 0)
        return nullptr;
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    // Ties the FreeType face to the cairo face, which does not own it otherwise. When attaching
    // fails, DoneFace will not run, so the FreeType face is closed by hand.
    if (cairo_font_face_set_user_data(face, &kFaceKey, ftFace, DoneFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        FT_Done_Face(ftFace);
        return nullptr;
    }
    if (key.synthesize)
        cairo_ft_font_face_set_synthesize(face, static_cast<unsigned>(key.synthesize));
    cache.faces.emplace(key, face);
    return face;
}

// The installed font nearest the request, as fontconfig chooses it.
bool Match(const LOGFONTW& logFont, FaceKey* key, int* weight)
{
    FcPattern* pattern = FcPatternCreate();
    const std::string face = ToUtf8(logFont.lfFaceName, -1);
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(face.empty() ? "sans-serif" : face.c_str()));
    // Zero or negative weights become 400, and larger ones stop at 1000, the top of the OpenType
    // scale: 1200 is asked for as 1000.
    const int wanted = logFont.lfWeight > 0 ? static_cast<int>(std::min<LONG>(logFont.lfWeight, 1000)) : FW_NORMAL;
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(wanted));
    FcPatternAddInteger(pattern, FC_SLANT, logFont.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // fontconfig expects both substitutions before a match: first the configured rules, such as
    // family aliases, then defaults for whatever the pattern still lacks.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* matched = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!matched)
        return false;
    FcChar8* file = nullptr;
    // These defaults stand when the matched pattern lacks the property.
    int index = 0, matchedWeight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    const bool found = FcPatternGetString(matched, FC_FILE, 0, &file) == FcResultMatch;
    FcPatternGetInteger(matched, FC_INDEX, 0, &index);
    FcPatternGetInteger(matched, FC_WEIGHT, 0, &matchedWeight);
    FcPatternGetInteger(matched, FC_SLANT, 0, &slant);
    if (found) {
        // The string belongs to the matched pattern, so it is copied before the pattern is
        // destroyed.
        key->file = reinterpret_cast<const char*>(file);
        key->index = index;
        key->synthesize = 0;
        *weight = FcWeightToOpenType(matchedWeight);
        // A bold or italic request the family cannot meet is drawn emboldened or slanted.
        if (wanted >= FW_SEMIBOLD && *weight < FW_SEMIBOLD) {
            // A request for 700 answered by a font of 400 is emboldened and reported as 700; a
            // request for 500 answered by 400 is left as it is.
            key->synthesize |= CAIRO_FT_SYNTHESIZE_BOLD;
            *weight = FW_BOLD;
        }
        if (logFont.lfItalic && slant == FC_SLANT_ROMAN)
            key->synthesize |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
    }
    FcPatternDestroy(matched);
    return found;
}

// Lengths are in design units, with descent positive below the baseline; Resolve scales them to
// pixels.
struct FaceTables
{
    double unitsPerEm = 2048;
    double ascent = 0, descent = 0, lineGap = 0, hheaHeight = 0;
    double averageWidth = 0, maxWidth = 0;
    int weight = FW_NORMAL;
    bool fixedPitch = false;
};

FaceTables Tables(FT_Face face)
{
    FaceTables t;
    // FreeType gives 0 for faces that are not scalable; the fallback keeps Resolve from dividing
    // by zero.
    t.unitsPerEm = face->units_per_EM ? face->units_per_EM : 2048;
    t.ascent = face->ascender;
    // FreeType's descender is normally negative, so the sign is turned to let ascent + descent be
    // the cell height.
    t.descent = -face->descender;
    // Taken before the OS/2 values replace ascent and descent, because the external leading needs
    // the difference between the two heights.
    t.hheaHeight = face->ascender - face->descender;
    t.maxWidth = face->max_advance_width;
    t.fixedPitch = FT_IS_FIXED_WIDTH(face);
    if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA)))
        t.lineGap = hhea->Line_Gap;
    // GDI measures by the Windows ascent and descent of the OS/2 table.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        // When both Windows values are zero, FreeType's ascent and descent stay, as they do for a
        // face without an OS/2 table.
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            t.ascent = os2->usWinAscent;
            t.descent = os2->usWinDescent;
        }
        t.averageWidth = os2->xAvgCharWidth;
        t.weight = os2->usWeightClass;
    }
    return t;
}

// Turns font.logFont into emPixels, scaled and metrics. On false the object may be partly filled,
// and CreateFontIndirectW discards it; its destructor frees whatever scaled font was made.
bool Resolve(FontObject& font)
{
    FaceKey key;
    int weight = FW_NORMAL;
    if (!Match(font.logFont, &key, &weight))
        return false;
    cairo_font_face_t* face = OpenFace(key);
    if (!face)
        return false;
    // Measured once at the em size of the design units to learn the tables.
    cairo_matrix_t unit, identity;
    cairo_matrix_init_identity(&identity);
    cairo_matrix_init_scale(&unit, kDefaultEm, kDefaultEm);
    cairo_font_options_t* options = cairo_font_options_create();
    // The probe's size has no effect on the result, because Tables reads design units.
    cairo_scaled_font_t* probe = cairo_scaled_font_create(face, &unit, &identity, options);
    FT_Face ftFace = cairo_ft_scaled_font_lock_face(probe);
    if (!ftFace) {
        cairo_scaled_font_destroy(probe);
        cairo_font_options_destroy(options);
        return false;
    }
    // The values are copied out, so the face can be unlocked and the probe destroyed straight
    // after.
    const FaceTables t = Tables(ftFace);
    cairo_ft_scaled_font_unlock_face(probe);
    cairo_scaled_font_destroy(probe);

    const LONG height = font.logFont.lfHeight;
    // A negative height is the em size itself: -16 gives 16 pixels. A positive one is the cell
    // height and is converted: 20 with 2048 units per em, ascent 1900 and descent 500 gives 20 *
    // 2048 / 2400, about 17.07 pixels.
    font.emPixels = height < 0   ? -static_cast<double>(height)
                    : height > 0 ? height * t.unitsPerEm / (t.ascent + t.descent)
                                 : kDefaultEm;
    const double scale = font.emPixels / t.unitsPerEm;

    // Unhinted outlines with whole-pixel advances: the same widths on every machine, as GDI's are whole.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_antialias(options, font.logFont.lfQuality == NONANTIALIASED_QUALITY ? CAIRO_ANTIALIAS_NONE
                                                                                               : CAIRO_ANTIALIAS_GRAY);
    cairo_matrix_t size;
    cairo_matrix_init_scale(&size, font.emPixels, font.emPixels);
    font.scaled = cairo_scaled_font_create(face, &size, &identity, options);
    cairo_font_options_destroy(options);
    if (cairo_scaled_font_status(font.scaled) != CAIRO_STATUS_SUCCESS)
        return false;

    TEXTMETRICW& m = font.metrics;
    m.tmAscent = static_cast<LONG>(std::lround(t.ascent * scale));
    m.tmDescent = static_cast<LONG>(std::lround(t.descent * scale));
    // The sum of the rounded parts, not a rounded sum, so that height equals ascent plus descent
    // exactly.
    m.tmHeight = m.tmAscent + m.tmDescent;
    // With em 16 and the units 2048, 1900 and 500, ascent rounds to 15 and descent to 4; the
    // height of 19 leaves an internal leading of 3.
    m.tmInternalLeading = std::max<LONG>(0, m.tmHeight - static_cast<LONG>(std::lround(font.emPixels)));
    // The line gap less what the Windows cell already adds over the hhea height. A gap of 400, a
    // cell of 2400 and an hhea height of 2200 leave 200 units, which is 2 pixels at em 16; a
    // negative remainder becomes 0.
    m.tmExternalLeading =
        std::max<LONG>(0, static_cast<LONG>(std::lround((t.lineGap - (t.ascent + t.descent - t.hheaHeight)) * scale)));
    m.tmAveCharWidth = static_cast<LONG>(std::lround(t.averageWidth * scale));
    m.tmMaxCharWidth = static_cast<LONG>(std::lround(t.maxWidth * scale));
    // The file's own weight says nothing of synthesized bold, so that case is reported as FW_BOLD.
    m.tmWeight = key.synthesize & CAIRO_FT_SYNTHESIZE_BOLD ? FW_BOLD : t.weight;
    m.tmDigitizedAspectX = m.tmDigitizedAspectY = static_cast<LONG>(ScreenDpi());
    m.tmFirstChar = 0x20;
    m.tmLastChar = 0xFFFC;
    m.tmDefaultChar = 0x1F;
    m.tmBreakChar = 0x20;
    m.tmItalic = font.logFont.lfItalic ? 1 : 0;
    m.tmUnderlined = font.logFont.lfUnderline ? 1 : 0;
    m.tmStruckOut = font.logFont.lfStrikeOut ? 1 : 0;
    // TMPF_FIXED_PITCH set means variable pitch; outline (vector) TrueType fonts.
    m.tmPitchAndFamily = static_cast<BYTE>((t.fixedPitch ? 0 : 0x01) | 0x02 | 0x04);
    m.tmCharSet = font.logFont.lfCharSet;
    return true;
}

// The private font files, each with its face count. fontconfig has no removal of one file: a removal clears
// the application fonts and adds the others back.
std::map<std::string, int>& PrivateFonts()
{
    // Reached only with the GDI lock held, by the add and remove functions.
    static auto* files = new std::map<std::string, int>;
    return *files;
}

// Queries index after index until the count fontconfig reports is reached: a collection of 4 faces
// stops after index 3. A file it cannot read gives a null pattern at index 0, and so 0 faces.
int CountFaces(const std::string& file)
{
    int faces = 0;
    for (unsigned index = 0;; ++index) {
        int count = 0;
        FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), index, nullptr, &count);
        if (pattern == nullptr)
            break;
        FcPatternDestroy(pattern);
        ++faces;
        if (static_cast<int>(index) + 1 >= count)
            break;
    }
    return faces;
}

std::string FileNameOf(LPCWSTR fileName)
{
    return ToUtf8(fileName, -1);
}

LOGFONTW MessageFont()
{
    LOGFONTW font;
    font.lfHeight = -12; // 9 points at 96 DPI
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    const std::u16string face = u"DejaVu Sans";
    // Copies no terminator; the zeroed rest of lfFaceName ends the name.
    std::copy(face.begin(), face.end(), font.lfFaceName);
    return font;
}

} // namespace

FontObject::~FontObject()
{
    if (scaled)
        cairo_scaled_font_destroy(scaled);
}

// The GDI lock also guards the face cache, which is reached only through Resolve.
HFONT CreateFontIndirectW(const LOGFONTW* logFont)
{
    if (!logFont)
        return nullptr;
    GdiLock lock(GdiMutex());
    auto font = std::make_unique<FontObject>();
    font->logFont = *logFont;
    // A caller may fill all 32 units, and Match passes the name on without a length, so the last
    // unit is forced to zero.
    font->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    if (!Resolve(*font))
        return nullptr;
    return static_cast<HFONT>(AddObject(std::move(font)));
}

HFONT CreateFontIndirectA(const LOGFONTA* logFont)
{
    if (!logFont)
        return nullptr;
    LOGFONTW wide;
    CopyFontFields(*logFont, wide);
    // The scan stops at 31 bytes, so a name without a terminator is not read past its array.
    const std::u16string face =
        ToUtf16(logFont->lfFaceName, static_cast<int>(strnlen(logFont->lfFaceName, LF_FACESIZE - 1)));
    std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), wide.lfFaceName);
    return CreateFontIndirectW(&wide);
}

// Copies what Resolve worked out when the font was created; nothing is measured here.
BOOL GetTextMetricsW(HDC handle, TEXTMETRICW* metrics)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    FontObject* font = dc ? FontOf(*dc) : nullptr;
    if (!font || !metrics)
        return FALSE;
    *metrics = font->metrics;
    return TRUE;
}

BOOL SystemParametersInfoW(UINT action, UINT, void* data, UINT)
{
    if (action != SPI_GETNONCLIENTMETRICS || !data)
        return FALSE;
    auto* metrics = static_cast<NONCLIENTMETRICSW*>(data);
    // The whole record is written below, so a caller with another size is refused before its
    // memory is touched.
    if (metrics->cbSize != sizeof(NONCLIENTMETRICSW))
        return FALSE;
    // The values an unaware caller sees, at 96 DPI: the layer draws no frames of its own.
    NONCLIENTMETRICSW answer;
    answer.cbSize = sizeof answer;
    answer.iBorderWidth = 1;
    answer.iScrollWidth = 17;
    answer.iScrollHeight = 17;
    answer.iCaptionWidth = 22;
    answer.iCaptionHeight = 22;
    answer.iSmCaptionWidth = 22;
    answer.iSmCaptionHeight = 22;
    answer.iMenuWidth = 19;
    answer.iMenuHeight = 19;
    answer.lfCaptionFont = MessageFont();
    answer.lfSmCaptionFont = MessageFont();
    answer.lfMenuFont = MessageFont();
    answer.lfStatusFont = MessageFont();
    answer.lfMessageFont = MessageFont();
    *metrics = answer;
    return TRUE;
}

// Files are known by their path text. Adding a known one returns its stored count and leaves
// fontconfig alone: a file of 2 faces answers 2 each time.
int AddFontResourceExW(LPCWSTR fileName, DWORD, void*)
{
    if (fileName == nullptr || fileName[0] == 0)
        return 0;
    GdiLock lock(GdiMutex());
    const std::string file = FileNameOf(fileName);
    auto& files = PrivateFonts();
    if (auto known = files.find(file); known != files.end())
        return known->second;
    // Counted separately because fontconfig's add reports only success or failure. The file is
    // recorded only after both steps succeed, so a failed one can be tried again.
    const int faces = CountFaces(file);
    if (faces == 0 || !FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str())))
        return 0;
    files.emplace(file, faces);
    return faces;
}

// There is no count of additions: one removal undoes them all, and a second one returns FALSE.
BOOL RemoveFontResourceExW(LPCWSTR fileName, DWORD, void*)
{
    if (fileName == nullptr)
        return FALSE;
    GdiLock lock(GdiMutex());
    auto& files = PrivateFonts();
    if (files.erase(FileNameOf(fileName)) == 0)
        return FALSE;
    // The entry is already erased, so the loop adds back just the remaining files. Fonts created
    // earlier hold their own scaled font and are not changed.
    FcConfigAppFontClear(nullptr);
    for (const auto& [file, faces] : files)
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str()));
    return TRUE;
}

} // namespace Tessik::Win
