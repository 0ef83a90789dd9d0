// Text measuring on the shared measuring surface, text boxes, abbreviation and case mapping.
#include "graphics/TextMeasure.h"

#include "core/CriticalSection.h"
#include "core/WideStringBuffer.h"
#include "graphics/Bitmap.h"
#include "graphics/Font.h"
#include "graphics/Rounding.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Tessik::Graphics {

namespace {

// A 2 x 2 bitmap with a surface over it, remade when it lost its device context.
class CMeasuringSurface
{
public:
    CMeasuringSurface() : m_bitmap(Core::C2DSize(2, 2)) {}

    IDrawSurface* Get()
    {
        if (m_surface && m_surface->GetInterface(kDeviceContextInterfaceId) == nullptr)
            m_surface.reset();
        if (!m_surface)
            m_surface.reset(m_bitmap.CreateDrawSurface());
        // The surface stays owned by this object, and a later call may replace it, so callers must
        // not keep the pointer.
        return m_surface.get();
    }

private:
    CDIBBitmap m_bitmap;
    std::unique_ptr<IDrawSurface> m_surface;
};

System::CCriticalSection& MeasuringLock()
{
    // Built on first use, which the language makes thread-safe. The measuring surface may be used
    // only while this lock is held.
    static System::CCriticalSection lock;
    return lock;
}

CMeasuringSurface& MeasuringSurface()
{
    static CMeasuringSurface surface;
    return surface;
}

CDoubleRectangle MeasureOn(IDrawSurface& surface, const char* text, IFont* font, double scale)
{
    // Without the save and restore, the scale would multiply up from one measurement to the next
    // on the shared surface, and the font would stay behind.
    surface.SaveState();
    surface.GetTransform().Scale(scale, scale);
    // A null font measures with the one already selected on the surface.
    if (font != nullptr)
        surface.GetFont().SetFontDescription(font);
    const CDoubleRectangle box = surface.GetFont().GetTextExtents(text != nullptr ? text : "", kTextAsTypographicLine);
    surface.RestoreState();
    return box;
}

} // namespace

CDoubleRectangle MeasureText(const char* text, IFont* font, IDrawSurface* surface, double scale)
{
    // A caller's surface is used without the lock, so keeping other threads off it is the caller's
    // task.
    if (surface != nullptr)
        return MeasureOn(*surface, text, font, scale);
    Core::CLockGuard guard(MeasuringLock());
    IDrawSurface* shared = MeasuringSurface().Get();
    // The guard lives until the result has been computed. If no surface could be made, the box is
    // an empty default one.
    return shared != nullptr ? MeasureOn(*shared, text, font, scale) : CDoubleRectangle();
}

Core::C2DSize GetTextBoxSize(double width, double height, double angle)
{
    const int w = RoundPixels(width + 3);
    const int h = RoundPixels(height + 3);
    if (angle == 0)
        return {w, h};
    const float radians = static_cast<float>(angle * M_PI / 180.0);
    // Absolute values keep both sides positive for angles in any quadrant. A text of 100 x 20
    // becomes 103 x 23 with the margin, then 23 x 103 at 90 degrees and 89 x 89 at 45.
    const double c = std::fabs(std::cos(radians));
    const double s = std::fabs(std::sin(radians));
    return {static_cast<int>(c * w + s * h + 0.5), static_cast<int>(c * h + s * w + 0.5)};
}

// ---- Abbreviation

namespace {

// Character classes of the "C" locale: bytes of multi-byte characters belong to none of them.
bool IsAsciiPunct(char c)
{
    return c > 0 && c < 0x7F && std::ispunct(static_cast<unsigned char>(c));
}
bool IsAsciiLower(char c)
{
    return c >= 'a' && c <= 'z';
}
bool IsParenthesis(char c)
{
    return c == '(' || c == ')';
}
bool IsRemovablePunct(char c)
{
    // Parentheses are spared by every removal stage and can be lost only in the final cut.
    return IsAsciiPunct(c) && !IsParenthesis(c);
}
bool IsVowel(char c)
{
    // strchr also finds the terminating zero, so a zero byte has to be excluded separately.
    // Capital vowels do not count.
    return std::strchr("aeiouy", c) != nullptr && c != '\0';
}
bool IsLetterOrPunct(char c)
{
    return IsAsciiLower(c) || IsRemovablePunct(c);
}

// One pass from the last word to the first, each word from its end; stops when the excess is gone.
template <class Removable>
void RemovePass(std::vector<std::string>& words, int& excess, Removable removable)
{
    // The excess is shared by reference across the passes, so once it reaches 0 the later ones do
    // nothing. Going from the end, an erase does not shift the characters still to be visited.
    for (auto word = words.rbegin(); word != words.rend() && excess > 0; ++word)
        for (int i = static_cast<int>(word->size()) - 1; i >= 0 && excess > 0; --i)
            if (removable(*word, i)) {
                word->erase(static_cast<std::size_t>(i), 1);
                --excess;
            }
}

} // namespace

Core::CCharString AbbreviateText(const char* text, int maximum)
{
    const std::string input = text != nullptr ? text : "";
    const int length = static_cast<int>(input.size());
    if (length < maximum)
        return Core::CCharString(input.c_str());

    int spaces = 0;
    std::vector<std::string> words;
    std::string current;
    for (char c : input) {
        if (c == ' ') {
            ++spaces;
            if (!current.empty())
                words.push_back(current);
            current.clear();
        } else
            current += c;
    }
    if (!current.empty())
        words.push_back(current);

    // What is still too long once every space is gone. "hello world" has 11 bytes and one space: a
    // maximum of 10 leaves 0 and closing the gap is enough, while 8 leaves 2, so letters must go
    // too.
    int excess = length - maximum - spaces;
    std::string result;
    if (excess <= 0) {
        // Close the gaps from the left, as many as the text is too long.
        int closed = length - maximum;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (i > 0) {
                if (closed > 0)
                    --closed;
                else
                    result += ' ';
            }
            result += words[i];
        }
        return Core::CCharString(result.c_str());
    }

    RemovePass(words, excess, [](const std::string& w, int i) { return IsRemovablePunct(w[i]); });
    // The first letter of a word is kept. For "hello world" with a maximum of 8, the o of "world"
    // goes first, then the last o of "hello", giving "hellwrld".
    RemovePass(words, excess, [](const std::string& w, int i) { return i > 0 && IsVowel(w[i]); });
    // Of an equal pair the right one goes. Capitals, digits and bytes of multi-byte characters are
    // left alone.
    RemovePass(words, excess,
               [](const std::string& w, int i) { return i > 0 && w[i] == w[i - 1] && IsLetterOrPunct(w[i]); });
    // Inner characters first, the last one only after them.
    for (auto word = words.rbegin(); word != words.rend() && excess > 0; ++word) {
        // With enough excess "wrld" loses l, then r, and then its last letter, ending as "w"; a
        // word's first character is never taken here.
        for (int i = static_cast<int>(word->size()) - 2; i >= 1 && excess > 0; --i)
            if (IsLetterOrPunct((*word)[i])) {
                word->erase(static_cast<std::size_t>(i), 1);
                --excess;
            }
        if (excess > 0 && word->size() >= 2 && IsLetterOrPunct(word->back())) {
            word->pop_back();
            --excess;
        }
    }
    // Joined without spaces, because the excess was computed as if all of them were already gone.
    for (const std::string& word : words)
        result += word;
    // Reached when what is left consists of characters no stage removes, such as capitals, digits
    // or first letters.
    if (excess > 0 && static_cast<int>(result.size()) > maximum) {
        // Cut on a character boundary: a split UTF-8 sequence would put cairo's context in error.
        std::size_t cut = static_cast<std::size_t>(std::max(maximum, 0));
        while (cut > 0 && (static_cast<unsigned char>(result[cut]) & 0xC0) == 0x80)
            --cut;
        result.resize(cut);
    }
    return Core::CCharString(result.c_str());
}

// ---- Case mapping

namespace {

// Goes from UTF-8 to UTF-16, maps in place and converts back. One unit maps to one unit, so the
// wide text keeps its length and mappings that would need more characters are not made.
char* MapCase(const char* text, bool upper)
{
    if (text == nullptr)
        return nullptr;
    // Created once and kept for the life of the process, so the result does not depend on the
    // current locale. If it cannot be created, the mapping falls back to the current locale.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    System::CWideStringBuffer buffer;
    std::unique_ptr<char16_t[]> wide(buffer.ToWideDetached(text));
    if (!wide)
        return nullptr;
    // Unit by unit, as the platform's UTF-16 mapping does: surrogate halves stay as they are.
    for (char16_t* p = wide.get(); *p != 0; ++p) {
        if (*p >= 0xD800 && *p <= 0xDFFF)
            continue;
        const wint_t c = *p;
        const wint_t mapped = utf8 != nullptr ? (upper ? towupper_l(c, utf8) : towlower_l(c, utf8))
                                              : (upper ? std::towupper(c) : std::towlower(c));
        // A result that does not fit one UTF-16 unit, or would be a surrogate, is dropped and the
        // character stays as it was.
        if (mapped <= 0xFFFF && (mapped < 0xD800 || mapped > 0xDFFF))
            *p = static_cast<char16_t>(mapped);
    }
    return buffer.FromWide(wide.get());
}

} // namespace

char* ToLowerCase(const char* text)
{
    return MapCase(text, false);
}
char* ToUpperCase(const char* text)
{
    return MapCase(text, true);
}

} // namespace Tessik::Graphics
