/*
 * Keeps named values, binary data and nested objects in a tinyxml2 tree: as attributes of an
 * element, as children named after the value, or as children named after a type tag with the
 * value's name in an attribute. Loading bounds the text, splits wide tags into groups of helper
 * children, lets tinyxml2 parse the result and folds the groups into a table beside the document.
 * Later lookups ask that table first and the library second. Nested objects borrow the mode and
 * the table of the object that opened them. The table is keyed by element address, so it must hear
 * of a deletion before the library frees the node.
 */
#include "serialization/XmlDataObject.h"

#include "serialization/Base64.h"

#include "platform/kernel/FileSystem.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <random>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tessik::Serialization {
namespace {
using tinyxml2::XMLElement;

// Numbers are printed and parsed in the "C" locale on this thread only, whatever the host has chosen.
class CCNumericLocale
{
public:
    // uselocale hands back the handle that was in force and the destructor puts it back, so
    // lifetimes have to nest like scopes.
    CCNumericLocale()
    {
        // Made at the first use and kept from then on, so a number does not cost a new locale. If
        // newlocale fails, the thread's locale stays and m_switched remains false.
        static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
        if (cLocale != static_cast<locale_t>(0)) {
            m_previous = uselocale(cLocale);
            m_switched = true;
        }
    }
    ~CCNumericLocale()
    {
        if (m_switched)
            uselocale(m_previous);
    }
    // A copy would put the old locale back a second time, perhaps inside another scope.
    CCNumericLocale(const CCNumericLocale&) = delete;
    CCNumericLocale& operator=(const CCNumericLocale&) = delete;

private:
    locale_t m_previous = static_cast<locale_t>(0);
    bool m_switched = false;
};

struct CNumberText
{
    // The longest text printed here is a double with 20 digits, at most 27 characters with sign,
    // point and an exponent such as e-308.
    char text[64];
};

bool PrintNumber(CNumberText& out, const char* format, ...)
{
    CCNumericLocale cLocale;
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(out.text, sizeof(out.text), format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs without its zero, so 64 already means a
    // cut text and 63 is the longest that fits.
    return n > 0 && n < static_cast<int>(sizeof(out.text));
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Stops at the terminating zero, so a text of nothing but white space gives its end, where
// ScanNumber finds no digit.
const char* SkipSpace(const char* s)
{
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f')
        ++s;
    return s;
}

// Length of the longest beginning of s that is a decimal number: sign and digits, and for reals also
// a fraction and an exponent. 0 when s does not begin with a number.
size_t ScanNumber(const char* s, bool real)
{
    // With real set, "12.5e+" gives 4, as an exponent without digits is left out, and "-.5x" gives
    // 3. Without it "12.5" gives 2.
    size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    size_t digits = 0;
    while (IsDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (real && s[i] == '.') {
        size_t j = i + 1;
        while (IsDigit(s[j]))
            ++j;
        // Digits on either side of the point are enough: ".5" and "5." pass, a lone "." does not,
        // since i moves past the point only once a digit has been seen.
        digits += j - i - 1;
        if (digits > 0)
            i = j;
    }
    if (digits == 0)
        return 0;
    if (real && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (s[j] == '+' || s[j] == '-')
            ++j;
        if (IsDigit(s[j])) {
            while (IsDigit(s[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// A text without a number is refused; integers beyond the type's range read as its limit.
bool ParseInteger(const char* text, int64_t& value)
{
    const char* s = SkipSpace(text);
    if (ScanNumber(s, false) == 0)
        return false;
    const bool negative = *s == '-';
    if (*s == '+' || *s == '-')
        ++s;
    // The negative side reaches one further: 9223372036854775808 against 9223372036854775807.
    const uint64_t limit = negative ? uint64_t(1) << 63 : uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t magnitude = 0;
    for (; IsDigit(*s); ++s) {
        const uint64_t digit = static_cast<uint64_t>(*s - '0');
        // Tests whether magnitude * 10 + digit exceeds the limit without computing it, which could
        // wrap around. With the positive limit and magnitude 922337203685477580, a 7 passes and
        // gives exactly the limit; an 8 makes the quotient 922337203685477579 and the value is
        // clamped.
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    // The lowest int64_t has no positive counterpart, so it is given directly and not by negation.
    if (!negative)
        value = static_cast<int64_t>(magnitude);
    else
        value = magnitude == limit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
    return true;
}

// What is no finite number of the type is refused: no number, "nan", "inf", or one too large for it.
template <class T>
bool ParseReal(const char* text, T& value)
{
    const char* s = SkipSpace(text);
    const size_t length = ScanNumber(s, true);
    if (length == 0)
        return false;
    // Just the scanned part is passed on, because strtod would also take hexadecimal: from "0x10"
    // the scan keeps "0", and the result is 0, not 16.
    const std::string number(s, length);
    T parsed;
    {
        CCNumericLocale cLocale;
        // strtof rounds once, straight to float, and turns 1e39 into infinity, which the check
        // below refuses. Going through a double would round twice.
        if constexpr (std::is_same_v<T, float>)
            parsed = strtof(number.c_str(), nullptr);
        else
            parsed = strtod(number.c_str(), nullptr);
    }
    if (!std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Picks the parser by type. Integers are read as 64 bits and then clamped, so "3000000000" read as
// a 32-bit integer gives 2147483647; a fraction is cut off, "12.7" giving 12. The value is written
// only on success.
template <class T>
bool ParseText(const char* text, T& value)
{
    if constexpr (std::is_floating_point_v<T>) {
        return ParseReal<T>(text, value);
    } else {
        int64_t n = 0;
        if constexpr (std::is_same_v<T, bool>) {
            // Hand-written states say "true" and "false".
            const char* s = SkipSpace(text);
            // Compares the beginning alone, so text after the word does not matter; the first
            // letter then tells the two apart. Other texts fall through to the integer, where
            // nonzero is true.
            if (std::strncmp(s, "true", 4) == 0 || std::strncmp(s, "false", 5) == 0) {
                value = *s == 't';
                return true;
            }
        }
        if (!ParseInteger(text, n))
            return false;
        if constexpr (std::is_same_v<T, bool>)
            value = n != 0;
        else if (n < std::numeric_limits<T>::min())
            value = std::numeric_limits<T>::min();
        else if (n > std::numeric_limits<T>::max())
            value = std::numeric_limits<T>::max();
        else
            value = static_cast<T>(n);
        return true;
    }
}

// The result comes from new[] with its zero copied along; the receiver owns it and frees it with
// delete[].
char* CopyText(const char* text)
{
    const size_t length = strlen(text);
    char* copy = new char[length + 1];
    memcpy(copy, text, length + 1);
    return copy;
}

// Null equals nothing, not even another null, so a child without a name attribute does not match.
bool SameText(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

// An element with more attributes than this keeps them in the index beside the document.
constexpr size_t kWideAttributeCount = 32;

// The names come from files and hosts' chunks: a keyed hash (SipHash-1-3) with a key drawn once per process,
// so that nobody can choose names that share a probe sequence and make a read quadratic in its children.
class CNameHasher
{
public:
    CNameHasher()
    {
        // random_device yields an unsigned int per call, so each 64-bit half of the key takes two
        // draws.
        std::random_device entropy;
        m_k0 = (std::uint64_t(entropy()) << 32) ^ entropy();
        m_k1 = (std::uint64_t(entropy()) << 32) ^ entropy();
    }
    // Groups of eight bytes are mixed in first, then one last word with the remaining bytes and
    // the length. The result has no meaning outside the process, as the next run draws another
    // key.
    std::uint32_t operator()(const char* name) const
    {
        const std::size_t length = std::strlen(name);
        std::uint64_t v0 = m_k0 ^ 0x736f6d6570736575ull;
        std::uint64_t v1 = m_k1 ^ 0x646f72616e646f6dull;
        std::uint64_t v2 = m_k0 ^ 0x6c7967656e657261ull;
        std::uint64_t v3 = m_k1 ^ 0x7465646279746573ull;
        auto round = [&] {
            v0 += v1;
            v1 = Rotate(v1, 13) ^ v0;
            v0 = Rotate(v0, 32);
            v2 += v3;
            v3 = Rotate(v3, 16) ^ v2;
            v0 += v3;
            v3 = Rotate(v3, 21) ^ v0;
            v2 += v1;
            v1 = Rotate(v1, 17) ^ v2;
            v2 = Rotate(v2, 32);
        };
        auto compress = [&](std::uint64_t word) {
            v3 ^= word;
            round();
            v0 ^= word;
        };
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name);
        std::size_t i = 0;
        for (; i + 8 <= length; i += 8) {
            std::uint64_t word = 0;
            for (int b = 7; b >= 0; --b)
                word = (word << 8) | bytes[i + static_cast<std::size_t>(b)];
            compress(word);
        }
        // Zero to seven bytes are left, which fit below the length in the top byte. "name" makes
        // the single word 04 00 00 00 65 6d 61 6e, highest byte first.
        std::uint64_t last = std::uint64_t(length & 0xff) << 56;
        for (std::size_t b = 0; i + b < length; ++b)
            last |= std::uint64_t(bytes[i + b]) << (8 * b);
        compress(last);
        v2 ^= 0xff;
        round();
        round();
        round();
        // Both halves are folded into 32 bits, which keeps a slot small; the tables settle equal
        // hashes with strcmp.
        const std::uint64_t hash = v0 ^ v1 ^ v2 ^ v3;
        return static_cast<std::uint32_t>(hash ^ (hash >> 32));
    }

private:
    static std::uint64_t Rotate(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

    std::uint64_t m_k0 = 0;
    std::uint64_t m_k1 = 0;
};

// The function static gives both kinds of table the same key, and the language makes its creation
// thread-safe.
std::uint32_t NameHash(const char* name)
{
    static const CNameHasher hasher;
    return hasher(name);
}

// An element's children by the name their value is kept under: a flat table of hashes, the names (owned by
// the children, which outlive their entries) and the children, the first child of a name only.
class CChildIndex
{
public:
    XMLElement* Find(const char* name) const
    {
        // FindSlot needs a table with slots. After this test it returns the match or an empty
        // slot, whose child is null.
        if (m_slots.empty())
            return nullptr;
        const CSlot& slot = m_slots[FindSlot(name, NameHash(name))];
        return slot.child != nullptr && slot.child != Removed() ? slot.child : nullptr;
    }
    // Keeps a child already indexed under the name.
    void AddIfNew(const char* name, XMLElement* child)
    {
        // Keeps at least half of the slots empty, so a probe in FindSlot meets one and ends. The
        // 33rd name in 64 slots gives 66 > 64 and a rebuild; with 32 live names that asks for 68
        // and gets 128, while after many removals the new table can stay at 64.
        if (2 * (m_used + 1) > m_slots.size())
            Rehash(std::max<size_t>(64, 2 * m_live + 4));
        const std::uint32_t hash = NameHash(name);
        CSlot& slot = m_slots[FindSlot(name, hash)];
        if (slot.child != nullptr)
            return;
        slot = CSlot{hash, name, child};
        ++m_used;
        ++m_live;
    }
    // The child under the name goes; next, when given, takes its place.
    void Replace(const char* name, const XMLElement* child, XMLElement* next, const char* nextName)
    {
        if (m_slots.empty())
            return;
        CSlot& slot = m_slots[FindSlot(name, NameHash(name))];
        // An empty slot, or one that holds another child of this name, is left alone.
        if (slot.child != child)
            return;
        if (next != nullptr) {
            // The hash stays, as the text is the same, but the name has to point to the new
            // child's own copy, because the old one goes with the old child.
            slot.child = next;
            slot.name = nextName;
            return;
        }
        // A null here would end the probes of names stored further along and hide them. m_used
        // stays, as the slot counts as taken until the next Rehash.
        slot.child = Removed();
        --m_live;
    }

private:
    struct CSlot
    {
        std::uint32_t hash;
        const char* name;
        XMLElement* child; // null: empty
    };
    // Alignment keeps address 1 from belonging to an element; it is compared but not followed.
    static XMLElement* Removed() { return reinterpret_cast<XMLElement*>(std::uintptr_t(1)); }

    // The slot holding the name, else the empty slot that ends its probe.
    size_t FindSlot(const char* name, std::uint32_t hash) const
    {
        // The capacity is a power of two, so the mask replaces a division; with 64 slots the mask
        // is 63 and slot 63 is followed by slot 0.
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const CSlot& slot = m_slots[i];
            if (slot.child == nullptr)
                return i;
            if (slot.child != Removed() && slot.hash == hash && strcmp(slot.name, name) == 0)
                return i;
        }
    }
    // Live entries move with their stored hashes and removed ones are dropped, so m_used equals
    // m_live afterwards. The names are known to differ, so the first empty slot will do without a
    // comparison.
    void Rehash(size_t atLeast)
    {
        size_t capacity = 64;
        while (capacity < atLeast)
            capacity *= 2;
        std::vector<CSlot> old(capacity, CSlot{0, nullptr, nullptr});
        old.swap(m_slots);
        m_used = 0;
        const size_t mask = capacity - 1;
        for (const CSlot& slot : old) {
            if (slot.child == nullptr || slot.child == Removed())
                continue;
            size_t i = slot.hash & mask;
            while (m_slots[i].child != nullptr)
                i = (i + 1) & mask;
            m_slots[i] = slot;
            ++m_used;
        }
    }

    std::vector<CSlot> m_slots;
    size_t m_used = 0; // slots taken, removed ones included
    size_t m_live = 0;
};

// Bytes from 128 up are accepted, so UTF-8 names pass without decoding. Names must be cut where
// tinyxml2 cuts them, or a tag would be split differently from how it is parsed.
bool IsNameStart(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 128 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || c == ':' || c == '_';
}
bool IsNameChar(char c)
{
    return IsNameStart(c) || IsDigit(c) || c == '.' || c == '-';
}
// The white space XML allows between attributes; unlike SkipSpace it takes no vertical tab or form
// feed.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A start tag with many attributes, as the text gives it to the XML library: its attributes split into
// groups of a few, each on a stand-in first child, so that the library parses (and unescapes) each
// group in short time; the stand-ins are folded back into the index after the parse.
struct CWideTag
{
    size_t ordinal; // among the start tags of the text
    // 70 attributes at 32 a group make 3 groups: 32, 32 and 6.
    size_t groups;
};

// Runs once over a text that must stay in memory meanwhile: m_p moves from start to end and the
// attribute ranges point into the text.
class CWideTagSplitter
{
public:
    CWideTagSplitter(const char* text, size_t length) : m_p(text), m_end(text + length) {}

    // The text to parse; false (error set) when a tag holds more attributes than allowed.
    bool Split(std::string& out, std::vector<CWideTag>& wide, std::string& error)
    {
        out.reserve(static_cast<size_t>(m_end - m_p) + 64);
        // Counts start tags, narrow ones too, as FoldStandIns counts elements: from 0 in document
        // order. The two must agree, since this number is what links a wide tag with its element.
        size_t ordinal = 0;
        while (m_p < m_end) {
            const char* open = static_cast<const char*>(memchr(m_p, '<', static_cast<size_t>(m_end - m_p)));
            if (open == nullptr)
                open = m_end;
            out.append(m_p, open);
            m_p = open;
            if (m_p == m_end)
                break;
            const char* tag = m_p;
            // Comments, CDATA sections and processing instructions may hold text that looks like a
            // tag, so they are passed over whole. They are tested before the general
            // exclamation-mark case, which would stop at the first closing bracket.
            if (Starts("<!--"))
                SkipPast("-->");
            else if (Starts("<![CDATA["))
                SkipPast("]]>");
            else if (Starts("<?"))
                SkipPast("?>");
            else if (Starts("<!") || Starts("</") || m_p + 1 == m_end || !IsNameStart(m_p[1]))
                SkipPast(">");
            else {
                // StartTag writes its own output and moves m_p, so the append at the end of the
                // loop must be skipped.
                if (!StartTag(out, wide, ordinal++, error))
                    return false;
                continue;
            }
            out.append(tag, m_p);
        }
        return true;
    }

private:
    bool Starts(const char* marker) const
    {
        const size_t n = strlen(marker);
        return static_cast<size_t>(m_end - m_p) >= n && memcmp(m_p, marker, n) == 0;
    }
    // An unfinished section runs to the end of the text and is copied unchanged, which leaves the
    // complaint to the library.
    void SkipPast(const char* marker)
    {
        const size_t n = strlen(marker);
        const char* found = std::search(m_p + 1, m_end, marker, marker + n);
        m_p = found == m_end ? m_end : found + n;
    }

    // One start tag from its "<"; copied as it is unless it is well formed and wide.
    bool StartTag(std::string& out, std::vector<CWideTag>& wide, size_t ordinal, std::string& error)
    {
        const char* tag = m_p;
        const char* name = m_p + 1;
        const char* q = name;
        while (q < m_end && IsNameChar(*q))
            ++q;
        const char* nameEnd = q;
        m_attributes.clear();
        bool closed = false;
        bool wellFormed = false;
        while (q < m_end) {
            while (q < m_end && IsSpace(*q))
                ++q;
            if (q == m_end)
                break;
            if (*q == '>') {
                ++q;
                wellFormed = true;
                break;
            }
            if (*q == '/' && q + 1 < m_end && q[1] == '>') {
                q += 2;
                closed = wellFormed = true;
                break;
            }
            if (!IsNameStart(*q))
                break;
            const char* attribute = q;
            while (q < m_end && IsNameChar(*q))
                ++q;
            while (q < m_end && IsSpace(*q))
                ++q;
            if (q == m_end || *q != '=')
                break;
            ++q;
            while (q < m_end && IsSpace(*q))
                ++q;
            if (q == m_end || (*q != '"' && *q != '\''))
                break;
            // Looks for the same quote that opened the value, so an angle bracket or the other
            // quote inside it does not end the tag.
            const char* close = static_cast<const char*>(memchr(q + 1, *q, static_cast<size_t>(m_end - q - 1)));
            if (close == nullptr)
                break;
            q = close + 1;
            // The range runs from the name to the closing quote and is copied later as it stands,
            // entities included, so unescaping remains the library's work.
            m_attributes.emplace_back(attribute, q);
            // Checked while collecting, so the list of ranges stops growing at the bound.
            if (m_attributes.size() > static_cast<size_t>(CXmlDataObject::kMaxAttributesPerElement)) {
                error = "an element has more than " + std::to_string(CXmlDataObject::kMaxAttributesPerElement) +
                        " attributes";
                return false;
            }
        }
        // Of a malformed tag just the opening bracket is passed on, and scanning resumes behind
        // it.
        if (!wellFormed || m_attributes.size() <= kWideAttributeCount) {
            // The library reports what is wrong with it, if anything.
            m_p = wellFormed ? q : tag + 1;
            out.append(tag, m_p);
            return true;
        }
        m_p = q;
        // The element keeps its name but no attributes, and the groups follow at once as its first
        // children. A tag with 40 attributes becomes a bare tag with two helper children, of 32
        // and 8 attributes.
        out.append(tag, nameEnd);
        out.push_back('>');
        size_t groups = 0;
        for (size_t i = 0; i < m_attributes.size(); i += kWideAttributeCount, ++groups) {
            out.append("<a");
            for (size_t k = i; k < std::min(m_attributes.size(), i + kWideAttributeCount); ++k) {
                out.push_back(' ');
                out.append(m_attributes[k].first, m_attributes[k].second);
            }
            out.append("/>");
        }
        // A self-closing tag has children now, so it needs an end tag of its own.
        if (closed)
            out.append("</").append(name, nameEnd).append(">");
        wide.push_back({ordinal, groups});
        return true;
    }

    const char* m_p;
    const char* m_end;
    std::vector<std::pair<const char*, const char*>> m_attributes;
};

// Adds the attributes kept beside the document, which the library's printer cannot find in the
// tree.
class CWidePrinter : public tinyxml2::XMLPrinter
{
public:
    CWidePrinter(std::FILE* file, bool compact, const CXmlWideAttributes& wide)
        : XMLPrinter(file, compact), m_wide(wide)
    {
    }
    using XMLPrinter::VisitEnter;
    bool VisitEnter(const XMLElement& element, const tinyxml2::XMLAttribute* attribute) override;

private:
    const CXmlWideAttributes& m_wide;
};
} // namespace

// Side table of one document: attribute lists for elements with many attributes and child indexes
// for parents with many children. Both maps use element addresses as keys. An entry left behind by
// a deleted element would be taken for that of a new element at the same address, so ChildRemoved
// and Forget have to come before a deletion.
class CXmlWideAttributes
{
public:
    // One element's attributes in their order, with an index of the names in use: a flat table of hashes
    // and positions, the texts in blocks that never move (a value handed out stays valid).
    class CList
    {
    public:
        // Values are mostly read in the order they were written: the one after the last found is tried
        // before the index.
        const char* Get(const char* name) const
        {
            // Reading in written order costs one strcmp per value and no hash. Another name, or a
            // removed entry at this place, falls back to the index, and a hit there sets m_next
            // anew.
            if (m_next < m_entries.size() && m_entries[m_next].live && strcmp(m_entries[m_next].name, name) == 0)
                return m_entries[m_next++].value;
            const size_t slot = FindSlot(name, Hash(name));
            if (m_slots.empty() || m_slots[slot].position == kEmpty)
                return nullptr;
            m_next = m_slots[slot].position + 1;
            return m_entries[m_slots[slot].position].value;
        }
        void Reserve(size_t count)
        {
            // Three groups ask for 96 entries and 192 slots, which Rehash rounds up to 256, so
            // filling the list causes no further rebuild.
            m_entries.reserve(count);
            if (m_slots.size() < 2 * count)
                Rehash(2 * count);
        }
        // False when the name is taken already.
        bool Add(const char* name, const char* value)
        {
            // Keeps half of the slots empty, which FindSlot relies on to end. It has to come
            // before the lookup, since Rehash moves the slots.
            if (2 * (m_used + 1) > m_slots.size())
                Rehash(std::max<size_t>(64, 4 * m_entries.size() + 4));
            const std::uint32_t hash = Hash(name);
            const size_t slot = FindSlot(name, hash);
            if (m_slots[slot].position != kEmpty)
                return false;
            // Holds the index the entry is about to get from push_back.
            m_slots[slot] = {hash, static_cast<std::uint32_t>(m_entries.size())};
            ++m_used;
            m_entries.push_back({Store(name), Store(value), true});
            ++m_live;
            return true;
        }
        // Replaced values move to the end, as the library's own do.
        void Set(const char* name, const char* value)
        {
            // Removed texts stay in their blocks, so name and value may even come from this list.
            Remove(name);
            Add(name, value);
        }
        void Remove(const char* name)
        {
            if (m_slots.empty())
                return;
            const size_t slot = FindSlot(name, Hash(name));
            if (m_slots[slot].position == kEmpty)
                return;
            m_entries[m_slots[slot].position].live = false;
            m_slots[slot].position = kRemoved;
            --m_live;
            // Rebuilds once the dead entries outnumber the live ones by more than 16: with 40
            // live, at 97 entries. A rebuild is thus paid for by many removals.
            if (m_entries.size() > 2 * m_live + 16)
                Compact();
        }
        template <class F>
        void ForEach(F visit) const
        {
            // Runs in the order of insertion. visit must not change the list, as that could move
            // m_entries under the loop.
            for (const CEntry& entry : m_entries)
                if (entry.live)
                    visit(entry.name, entry.value);
        }

    private:
        // This and the next value are marks in CSlot::position, so real positions must stay below
        // both.
        static constexpr std::uint32_t kEmpty = 0xffffffffu;
        static constexpr std::uint32_t kRemoved = 0xfffffffeu;
        static constexpr size_t kBlockSize = 64 * 1024;
        struct CEntry
        {
            const char* name;
            const char* value;
            bool live;
        };
        struct CSlot
        {
            std::uint32_t hash;
            // An index into m_entries and not a pointer, since the vector moves its entries when
            // it grows.
            std::uint32_t position;
        };

        static std::uint32_t Hash(const char* name) { return NameHash(name); }
        // The slot holding the name, else the empty slot that ends its probe.
        size_t FindSlot(const char* name, std::uint32_t hash) const
        {
            // The 0 returned here is no slot; callers make sure that the table has slots before
            // they use the result.
            if (m_slots.empty())
                return 0;
            const size_t mask = m_slots.size() - 1;
            for (size_t i = hash & mask;; i = (i + 1) & mask) {
                const CSlot& slot = m_slots[i];
                if (slot.position == kEmpty)
                    return i;
                if (slot.position != kRemoved && slot.hash == hash && strcmp(m_entries[slot.position].name, name) == 0)
                    return i;
            }
        }
        void Rehash(size_t atLeast)
        {
            size_t capacity = 64;
            while (capacity < atLeast)
                capacity *= 2;
            // Drops the removed marks with the old slots. Dead entries stay in m_entries and are
            // skipped, so positions do not change here.
            m_slots.assign(capacity, CSlot{0, kEmpty});
            m_used = 0;
            const size_t mask = capacity - 1;
            for (size_t k = 0; k < m_entries.size(); ++k) {
                if (!m_entries[k].live)
                    continue;
                const std::uint32_t hash = Hash(m_entries[k].name);
                size_t i = hash & mask;
                while (m_slots[i].position != kEmpty)
                    i = (i + 1) & mask;
                m_slots[i] = {hash, static_cast<std::uint32_t>(k)};
                ++m_used;
            }
        }
        void Compact()
        {
            std::vector<CEntry> kept;
            kept.reserve(m_live);
            for (const CEntry& entry : m_entries)
                if (entry.live)
                    kept.push_back(entry);
            // Positions change, so the slots are rebuilt and the read position starts over. The
            // texts stay in m_blocks, where pointers already handed out still lead.
            m_entries.swap(kept);
            m_next = 0;
            Rehash(2 * m_entries.size());
        }
        const char* Store(const char* text)
        {
            const size_t length = strlen(text) + 1;
            // A text that does not fit opens a new block, made larger than 64 KiB when the text
            // needs it. When m_blocks grows, the owning pointers move but the characters do not.
            if (m_blocks.empty() || m_blockUsed + length > m_blockSize) {
                m_blockSize = std::max(kBlockSize, length);
                m_blocks.push_back(std::make_unique<char[]>(m_blockSize));
                m_blockUsed = 0;
            }
            char* copy = m_blocks.back().get() + m_blockUsed;
            memcpy(copy, text, length);
            m_blockUsed += length;
            return copy;
        }

        std::vector<CEntry> m_entries;
        std::vector<CSlot> m_slots;
        size_t m_used = 0; // slots taken, removed ones included
        size_t m_live = 0;
        // The entry Get tries first. Even a const read moves it, so reads of one list must not
        // overlap between threads.
        mutable size_t m_next = 0;
        std::vector<std::unique_ptr<char[]>> m_blocks;
        size_t m_blockSize = 0;
        size_t m_blockUsed = 0;
    };

    // The pointer stays good while other elements are added or dropped, as unordered_map does not
    // move its values; it ends with Forget or Clear.
    CList* Find(const XMLElement* element)
    {
        const auto it = m_lists.find(element);
        return it != m_lists.end() ? &it->second : nullptr;
    }
    const CList* Find(const XMLElement* element) const
    {
        const auto it = m_lists.find(element);
        return it != m_lists.end() ? &it->second : nullptr;
    }
    // Moves every attribute of the element into a new list; false on a name used twice.
    bool Absorb(XMLElement* element, XMLElement* from)
    {
        // Creates the list at the first group and adds to it at later ones, so a name repeated
        // across groups is noticed as well.
        CList& list = m_lists[element];
        bool unique = true;
        // from may be the element itself. The texts are copied before the loop below deletes the
        // originals, and Add stands left of the && so that it still runs after a duplicate.
        for (const tinyxml2::XMLAttribute* a = from->FirstAttribute(); a != nullptr; a = a->Next())
            unique = list.Add(a->Name(), a->Value()) && unique;
        while (const tinyxml2::XMLAttribute* a = from->FirstAttribute())
            from->DeleteAttribute(a->Name());
        return unique;
    }
    // The element and everything below it are about to go; with withElement false the element stays, but
    // loses its children.
    void Forget(const XMLElement* element, bool withElement)
    {
        // Must run while the subtree still exists, because the nodes are walked to find their
        // entries.
        m_children.erase(element);
        if (m_lists.empty() && m_children.empty())
            return;
        if (withElement)
            m_lists.erase(element);
        // A stack of its own and not recursion, so a deep tree cannot use up the call stack.
        std::vector<const XMLElement*> pending;
        for (const XMLElement* c = element->FirstChildElement(); c != nullptr; c = c->NextSiblingElement())
            pending.push_back(c);
        while (!pending.empty() && (!m_lists.empty() || !m_children.empty())) {
            const XMLElement* e = pending.back();
            pending.pop_back();
            m_lists.erase(e);
            m_children.erase(e);
            for (const XMLElement* c = e->FirstChildElement(); c != nullptr; c = c->NextSiblingElement())
                pending.push_back(c);
        }
    }
    void Clear()
    {
        m_lists.clear();
        m_children.clear();
    }

    // The first child a value of that name is kept in (by element name, or by the "name" attribute when
    // typed). An element with many children gets an index of them at its first search, kept up to date by
    // the writes below, so that reading or writing each of many values is not a walk over all the others.
    XMLElement* FindChild(XMLElement* parent, const char* name, bool typed)
    {
        // One parent must be searched with the same value of typed throughout, since its index is
        // built for one kind of name.
        const auto indexed = m_children.find(parent);
        if (indexed != m_children.end())
            return indexed->second.Find(name);
        size_t count = 0;
        XMLElement* found = nullptr;
        for (XMLElement* c = parent->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
            if (found == nullptr && SameText(ChildName(c, typed), name))
                found = c;
            // The walk goes on after a match, so a wide parent gets its index even when the name
            // stands early. At the 33rd child the index is built from the first child on, so
            // AddIfNew keeps the first of equal names; children without a name are left out.
            if (++count > kWideChildCount) {
                CChildIndex& index = m_children[parent];
                for (XMLElement* e = parent->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
                    if (const char* key = ChildName(e, typed))
                        index.AddIfNew(key, e);
                return index.Find(name);
            }
        }
        return found;
    }
    // The child was just appended to the parent.
    void ChildAdded(const XMLElement* parent, XMLElement* child, bool typed)
    {
        // The child must have its name by now, as that is the key. Being last, it does not
        // displace an earlier child of the same name.
        const auto indexed = m_children.find(parent);
        if (indexed != m_children.end())
            if (const char* key = ChildName(child, typed))
                indexed->second.AddIfNew(key, child);
    }
    // The child is about to be deleted from the parent: a later child of the same name takes its place.
    void ChildRemoved(const XMLElement* parent, XMLElement* child, bool typed)
    {
        const auto indexed = m_children.find(parent);
        if (indexed == m_children.end())
            return;
        // The child must still be linked: its name finds the slot and its later siblings supply
        // the successor. If the index holds another child under the name, that one comes earlier
        // and stays.
        const char* name = ChildName(child, typed);
        if (name == nullptr || indexed->second.Find(name) != child)
            return;
        for (XMLElement* next = child->NextSiblingElement(); next != nullptr; next = next->NextSiblingElement())
            if (const char* nextName = ChildName(next, typed); SameText(nextName, name)) {
                indexed->second.Replace(name, child, next, nextName);
                return;
            }
        indexed->second.Replace(name, child, nullptr, nullptr);
    }

    // Folds the stand-ins of the wide tags back into lists, walking the elements in document order.
    bool FoldStandIns(tinyxml2::XMLDocument& document, const std::vector<CWideTag>& wide)
    {
        size_t ordinal = 0;
        size_t next = 0;
        XMLElement* e = document.FirstChildElement();
        while (e != nullptr && next < wide.size()) {
            // The tags were recorded in ascending order, so one cursor into wide is enough.
            if (wide[next].ordinal == ordinal) {
                m_lists[e].Reserve(wide[next].groups * kWideAttributeCount);
                for (size_t g = 0; g < wide[next].groups; ++g) {
                    // The groups were written right behind the start tag, so the first child
                    // element is the next group. It is deleted before the walk goes down, and so
                    // takes no ordinal.
                    XMLElement* standIn = e->FirstChildElement();
                    if (standIn == nullptr || !Absorb(e, standIn))
                        return false;
                    e->DeleteChild(standIn);
                }
                ++next;
            }
            ++ordinal;
            if (XMLElement* child = e->FirstChildElement()) {
                e = child;
                continue;
            }
            // Without a child, climbs to the nearest node with a following sibling element;
            // reaching the document ends the walk.
            const tinyxml2::XMLNode* node = e;
            while (node != &document && node->NextSiblingElement() == nullptr)
                node = node->Parent();
            e = node != &document ? const_cast<XMLElement*>(node->NextSiblingElement()) : nullptr;
        }
        return next == wide.size();
    }

private:
    static constexpr size_t kWideChildCount = 32;

    const char* ChildName(const XMLElement* child, bool typed) const
    {
        if (!typed)
            return child->Name();
        // Once a child's attributes are in a list, the library holds none of them, its name
        // included.
        if (const CList* list = Find(child))
            return list->Get("name");
        return child->Attribute("name");
    }

    std::unordered_map<const XMLElement*, CList> m_lists;
    std::unordered_map<const XMLElement*, CChildIndex> m_children;
};

namespace {
bool CWidePrinter::VisitEnter(const XMLElement& element, const tinyxml2::XMLAttribute* attribute)
{
    // The base call writes the start of the tag and leaves it open, and PushAttribute is valid
    // only until content closes it, so the list has to follow directly.
    XMLPrinter::VisitEnter(element, attribute);
    if (const CXmlWideAttributes::CList* list = m_wide.Find(&element))
        list->ForEach([this](const char* name, const char* value) { PushAttribute(name, value); });
    return true;
}
} // namespace

// Entities are processed and white space is preserved, so leading and repeated blanks in a string
// survive a load.
CXmlDocHolder::CXmlDocHolder()
    : m_document(true, tinyxml2::PRESERVE_WHITESPACE), m_wideAttributes(std::make_unique<CXmlWideAttributes>())
{
}

// Defined here because destroying the unique_ptr needs the complete CXmlWideAttributes.
CXmlDocHolder::~CXmlDocHolder() = default;

CXmlBaseDataObject::CXmlBaseDataObject(XMLElement* element, int mode,
                                       const Containers::IConstNamedAttributes* attributes, bool incremental)
    : m_element(element), m_mode(mode), m_attributes(attributes), m_incremental(incremental)
{
}

// Element, attributes and table are borrowed and must outlive this object.
CXmlBaseDataObject::CXmlBaseDataObject(XMLElement* element, int mode,
                                       const Containers::IConstNamedAttributes* attributes, bool incremental,
                                       CXmlWideAttributes* wide)
    : m_element(element), m_mode(mode), m_attributes(attributes), m_incremental(incremental), m_wide(wide)
{
}

// An element's attributes are in its list or in the library, not in both, so a list's null is the
// final answer.
const char* CXmlBaseDataObject::FindAttribute(const XMLElement* element, const char* name) const
{
    if (m_wide != nullptr)
        if (const CXmlWideAttributes::CList* list = m_wide->Find(element))
            return list->Get(name);
    return element->Attribute(name);
}

void CXmlBaseDataObject::SetAttribute(const char* name, const char* text)
{
    if (m_wide != nullptr)
        if (CXmlWideAttributes::CList* list = m_wide->Find(m_element)) {
            list->Set(name, text);
            return;
        }
    m_element->SetAttribute(name, text);
    if (m_wide == nullptr)
        return;
    // Counted only up to the bound, so that each write stays short.
    size_t count = 0;
    for (const tinyxml2::XMLAttribute* a = m_element->FirstAttribute(); a != nullptr && count <= kWideAttributeCount;
         a = a->Next())
        ++count;
    // The 33rd attribute moves them all into a list, which later writes then use directly.
    if (count > kWideAttributeCount)
        m_wide->Absorb(m_element, m_element);
}

void CXmlBaseDataObject::DeleteChild(XMLElement* child)
{
    if (m_wide != nullptr) {
        // The order matters: ChildRemoved reads the child's name, which may lie in the list that
        // Forget drops, and both need nodes that the library's DeleteChild frees.
        m_wide->ChildRemoved(m_element, child, m_mode == kTypedElementMode);
        m_wide->Forget(child, true);
    }
    m_element->DeleteChild(child);
}

void CXmlBaseDataObject::AppendChild(XMLElement* child)
{
    m_element->InsertEndChild(child);
    if (m_wide != nullptr)
        m_wide->ChildAdded(m_element, child, m_mode == kTypedElementMode);
}

XMLElement* CXmlBaseDataObject::FindChild(const char* name) const
{
    if (m_element == nullptr || name == nullptr)
        return nullptr;
    if (m_wide != nullptr)
        return m_wide->FindChild(m_element, name, m_mode == kTypedElementMode);
    if (m_mode != kTypedElementMode)
        return m_element->FirstChildElement(name);
    for (XMLElement* child = m_element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        if (SameText(FindAttribute(child, "name"), name))
            return child;
    }
    return nullptr;
}

// Null means that there is no such value or that it has no text; HasValue tells the two apart.
// Attribute mode does not look at children. The text belongs to the tree or its table, not to the
// caller.
const char* CXmlBaseDataObject::FindValueText(const char* name) const
{
    if (m_element == nullptr || name == nullptr)
        return nullptr;
    if (m_mode == kAttributeMode)
        return FindAttribute(m_element, name);
    const XMLElement* child = FindChild(name);
    return child != nullptr ? child->GetText() : nullptr;
}

bool CXmlBaseDataObject::HasValue(const char* name) const
{
    if (m_element == nullptr || name == nullptr)
        return false;
    // Objects are stored as children in attribute mode too, so a missing attribute does not end
    // the search.
    if (m_mode == kAttributeMode && FindAttribute(m_element, name) != nullptr)
        return true;
    return FindChild(name) != nullptr;
}

bool CXmlBaseDataObject::RemoveValue(const char* name)
{
    if (m_element == nullptr)
        return false;
    if (name == nullptr)
        return true;
    // In attribute mode the name may stand for an attribute or for an object's child, so both are
    // removed. A missing value is no failure.
    if (m_mode == kAttributeMode) {
        CXmlWideAttributes::CList* list = m_wide != nullptr ? m_wide->Find(m_element) : nullptr;
        if (list != nullptr)
            list->Remove(name);
        else
            m_element->DeleteAttribute(name);
    }
    if (XMLElement* child = FindChild(name))
        DeleteChild(child);
    return true;
}

void CXmlBaseDataObject::Clear()
{
    if (m_element == nullptr)
        return;
    // Comes before the nodes go, as Forget walks them. The element's own list is dropped in
    // attribute mode alone: elsewhere attributes are no values, and in typed mode "name" is what
    // the parent finds this element by.
    if (m_wide != nullptr)
        m_wide->Forget(m_element, m_mode == kAttributeMode);
    if (m_mode == kAttributeMode) {
        // Deleting frees the attribute, so the first one is fetched anew each time.
        while (const tinyxml2::XMLAttribute* attribute = m_element->FirstAttribute())
            m_element->DeleteAttribute(attribute->Name());
    }
    m_element->DeleteChildren();
}

template <class T>
bool CXmlBaseDataObject::ReadNumber(const char* name, T* value)
{
    const char* text = FindValueText(name);
    // A text that is no number leaves the value alone.
    return text != nullptr && value != nullptr && ParseText<T>(text, *value);
}

bool CXmlBaseDataObject::ReadDouble(const char* name, double* value)
{
    return ReadNumber(name, value);
}
bool CXmlBaseDataObject::ReadFloat(const char* name, float* value)
{
    return ReadNumber(name, value);
}
bool CXmlBaseDataObject::ReadInt64(const char* name, std::int64_t* value)
{
    return ReadNumber(name, value);
}
bool CXmlBaseDataObject::ReadInt(const char* name, std::int32_t* value)
{
    return ReadNumber(name, value);
}
bool CXmlBaseDataObject::ReadBool(const char* name, bool* value)
{
    return ReadNumber(name, value);
}

bool CXmlBaseDataObject::ReadString(const char* name, char*& text)
{
    // Separates a missing value, false with text untouched, from an empty one, which gives an
    // empty string. The copy is the caller's to free with delete[].
    if (!HasValue(name))
        return false;
    const char* value = FindValueText(name);
    text = CopyText(value != nullptr ? value : "");
    return true;
}

bool CXmlBaseDataObject::ReadNewData(const char* name, char*& data, std::size_t& size) const
{
    if (!HasValue(name))
        return false;
    const char* text = FindValueText(name);
    size = 0;
    // A value without text still counts as found: true, with null data and size 0.
    data = text != nullptr ? DecodeBase64(text, size) : nullptr;
    return true;
}

bool CXmlBaseDataObject::ReadData(const char* name, char*& data, std::size_t& size)
{
    return ReadNewData(name, data, size);
}

bool CXmlBaseDataObject::ReadData(const char* name, char*& data, int& size)
{
    size_t decoded = 0;
    if (!ReadNewData(name, data, decoded))
        return false;
    size = static_cast<int>(decoded);
    return true;
}

// Can be called twice: with a null buffer size receives the bytes needed, then with a buffer size
// is its capacity. If 10 bytes are offered and 12 needed, the answer is false, size becomes 12 and
// nothing is decoded. A missing value also gives false, but leaves size alone.
bool CXmlBaseDataObject::ReadData(const char* name, void* buffer, std::size_t& size)
{
    if (!HasValue(name))
        return false;
    const char* text = FindValueText(name);
    if (text == nullptr) {
        size = 0;
        return true;
    }
    const size_t needed = GetDecodedBase64Size(text, strlen(text));
    if (buffer != nullptr && size < needed) {
        size = needed;
        return false;
    }
    if (buffer != nullptr)
        DecodeBase64Into(buffer, text);
    size = needed;
    return true;
}

bool CXmlBaseDataObject::ReadObject(const char* name, IDeSerialize& object)
{
    XMLElement* child = FindChild(name);
    if (child == nullptr)
        return false;
    // Lives on the stack for this one call, so the object must not keep a reference to it.
    CXmlBaseDataObject nested(child, m_mode, m_attributes, m_incremental, m_wide);
    return object.DeSerialize(nested);
}

bool CXmlBaseDataObject::WriteText(const char* name, const char* typeTag, const char* text)
{
    if (m_element == nullptr || name == nullptr || m_element->GetDocument() == nullptr)
        return false;
    // Replacing means removing and appending, so the new value goes to the end, whatever kind the
    // old one was. The checks come first, so a refused write leaves the tree as it was.
    RemoveValue(name);
    if (m_mode == kAttributeMode) {
        SetAttribute(name, text);
        return true;
    }
    tinyxml2::XMLDocument* document = m_element->GetDocument();
    XMLElement* child = document->NewElement(m_mode == kTypedElementMode ? typeTag : name);
    // Set before AppendChild, which indexes the child under this name.
    if (m_mode == kTypedElementMode)
        child->SetAttribute("name", name);
    // An empty text gets no node: a parsed "<a></a>" has none either, so copies print the same.
    if (*text != 0)
        child->InsertEndChild(document->NewText(text));
    AppendChild(child);
    return true;
}

bool CXmlBaseDataObject::WriteInt(const char* name, std::int32_t value)
{
    CNumberText text;
    // If printing fails, WriteText is not reached and the old value stays; the other number
    // writers work the same way.
    return PrintNumber(text, "%d", value) && WriteText(name, "INTEGER", text.text);
}

bool CXmlBaseDataObject::WriteInt64(const char* name, std::int64_t value)
{
    CNumberText text;
    return PrintNumber(text, "%" PRId64, value) && WriteText(name, "INTEGER64", text.text);
}

bool CXmlBaseDataObject::WriteFloat(const char* name, float value)
{
    CNumberText text;
    // Nine digits are enough to restore a float exactly, so 11 lose nothing: 0.1f is written as
    // 0.10000000149.
    return PrintNumber(text, "%.11g", static_cast<double>(value)) && WriteText(name, "FLOAT", text.text);
}

bool CXmlBaseDataObject::WriteDouble(const char* name, double value)
{
    CNumberText text;
    // For a double 17 digits suffice; 0.1 is written as 0.10000000000000000555 and reads back as
    // the same value.
    return PrintNumber(text, "%.20g", value) && WriteText(name, "DOUBLE", text.text);
}

bool CXmlBaseDataObject::WriteBool(const char* name, bool value)
{
    return WriteText(name, "BOOL", value ? "1" : "0");
}

bool CXmlBaseDataObject::WriteString(const char* name, const char* text)
{
    // Null is written as an empty string and so comes back as one.
    return WriteText(name, "STRING", text != nullptr ? text : "");
}

bool CXmlBaseDataObject::WriteData(const char* name, const void* data, std::size_t size)
{
    // Freed with delete[] on return, after WriteText has copied it into the tree. A null result
    // ends before the old value is removed.
    const std::unique_ptr<char[]> text(EncodeBase64(data, size));
    if (text == nullptr)
        return false;
    return WriteText(name, "DATA", text.get());
}

bool CXmlBaseDataObject::WriteObject(const char* name, const ISerialize& object)
{
    if (m_element == nullptr || name == nullptr || m_element->GetDocument() == nullptr)
        return false;
    RemoveValue(name);
    // Attribute mode gets a child as well, whose attributes then hold the object's own values.
    XMLElement* child = m_element->GetDocument()->NewElement(m_mode == kTypedElementMode ? "OBJECT" : name);
    if (m_mode == kTypedElementMode)
        child->SetAttribute("name", name);
    // Linked and indexed before the object writes into it. If Serialize fails, the child remains
    // with what was written so far.
    AppendChild(child);
    CXmlBaseDataObject nested(child, m_mode, m_attributes, m_incremental, m_wide);
    return object.Serialize(nested);
}

// The document and the table must exist before the value base is built, which takes the table's
// address. The root does not exist yet, so the element is null until SetElement.
CXmlDataObject::CXmlDataObject(const char* rootName, int mode)
    : CXmlBaseDataObject(nullptr, mode, nullptr, false, m_wideAttributes.get())
{
    m_document.InsertEndChild(m_document.NewDeclaration());
    XMLElement* root = m_document.NewElement(rootName != nullptr ? rootName : "");
    m_document.InsertEndChild(root);
    SetElement(root);
}

CXmlDataObject::CXmlDataObject(const CXmlDataObject& other)
    : CXmlDocHolder(),
      CXmlBaseDataObject(nullptr, other.GetMode(), other.GetAttributes(), other.IsIncremental(), m_wideAttributes.get())
{
    // Copies by printing and parsing, since nodes belong to their document and the table is keyed
    // by their addresses. If the parse fails, the copy has no element, and its reads and writes
    // return false.
    char* text = nullptr;
    if (other.ToString(text)) {
        const std::unique_ptr<char[]> held(text);
        ParseText(text, strlen(text));
    }
}

bool CXmlDataObject::TakeFirstElement(tinyxml2::XMLError result)
{
    SetElement(result == tinyxml2::XML_SUCCESS ? m_document.FirstChildElement() : nullptr);
    if (result != tinyxml2::XML_SUCCESS)
        m_error = m_document.ErrorStr();
    else if (GetElement() == nullptr)
        m_error = "no element";
    return GetElement() != nullptr;
}

bool CXmlDataObject::ParseText(const char* text, size_t length)
{
    // Expects an empty document and table, which the callers provide. The bound is checked before
    // the splitter copies the text.
    if (length > kMaxDocumentSize) {
        m_error = "the document is larger than " + std::to_string(kMaxDocumentSize >> 20) + " MiB";
        return false;
    }
    std::string split;
    std::vector<CWideTag> wide;
    // Split, parse and fold have to run in this order, and the tree is not fit for reading until
    // the fold has removed the helper children. The split text may go afterwards, because tinyxml2
    // parses in a copy of its own.
    if (!CWideTagSplitter(text, length).Split(split, wide, m_error))
        return false;
    if (!TakeFirstElement(m_document.Parse(split.data(), split.size())))
        return false;
    if (!m_wideAttributes->FoldStandIns(m_document, wide)) {
        // Some groups may be folded already, so the whole document is dropped rather than left
        // half done.
        m_document.Clear();
        m_wideAttributes->Clear();
        SetElement(nullptr);
        m_error = "an attribute is given twice";
        return false;
    }
    return true;
}

bool CXmlDataObject::LoadFile(const char* path)
{
    // The former document is gone even when the new file cannot be read. The element is reset
    // along with it, as it would point to a freed node.
    m_document.Clear();
    m_wideAttributes->Clear();
    SetElement(nullptr);
    m_error.clear();
    std::string content;
    if (path == nullptr || !Platform::ReadRegularFile(path, content, m_error, kMaxDocumentSize + 1)) {
        if (path == nullptr)
            m_error = "no file name";
        return false;
    }
    return ParseText(content.c_str(), content.size());
}

bool CXmlDataObject::Parse(const char* text, int length)
{
    m_document.Clear();
    m_wideAttributes->Clear();
    SetElement(nullptr);
    m_error.clear();
    if (text == nullptr) {
        m_error = "no text";
        return false;
    }
    // A negative length stands for a text that ends at its zero.
    return ParseText(text, length < 0 ? strlen(text) : static_cast<size_t>(length));
}

bool CXmlDataObject::SaveFile(const char* path) const
{
    if (path == nullptr)
        return false;
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr)
        return false;
    const bool printed = Print(file, false, nullptr);
    // ferror has to be asked before fclose, after which the stream is invalid.
    const bool written = std::ferror(file) == 0;
    // fclose stands first so that the file is closed whatever the other results are. It also
    // flushes, so a write error may show only here.
    return std::fclose(file) == 0 && printed && written;
}

bool CXmlDataObject::ToString(char*& text) const
{
    // With no file the printer collects the text in memory; the caller gets a copy to free with
    // delete[].
    return Print(nullptr, true, &text);
}

bool CXmlDataObject::Print(std::FILE* file, bool compact, char** text) const
{
    CWidePrinter printer(file, compact, *m_wideAttributes);
    m_document.Print(&printer);
    // CStr belongs to the printer, which ends with this function, hence the copy.
    if (text != nullptr)
        *text = CopyText(printer.CStr());
    return true;
}
} // namespace Tessik::Serialization
