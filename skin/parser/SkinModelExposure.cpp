// Identifier sets: exact identifiers and wildcard patterns, with collection items folded to "[]".
#include "skin/parser/SkinModelExposure.h"

#include "core/CStringUtils.h"
#include "core/CharString.h"

#include <cstring>

namespace Tessik::AppEngine {

namespace {

// volumes[3].gain -> volumes[].gain: what lies between a '[' and its ']' goes; an unclosed '[' stays whole.
std::string GenericForm(const char* identifier)
{
    // The text is walked once: for a[1].b[22] it copies up to a '[', skips the index, adds the ']'
    // and goes on, which gives a[].b[]. An identifier already written with "[]" comes out
    // unchanged.
    std::string result;
    for (const char* p = identifier; *p != 0; ++p) {
        result += *p;
        if (*p != '[')
            continue;
        const char* close = std::strchr(p + 1, ']');
        if (close == nullptr) {
            result += p + 1;
            break;
        }
        result += ']';
        // The loop's own step then moves past this ']', so it is not added a second time.
        p = close;
    }
    return result;
}

} // namespace

CSkinModelExposure::CSkinModelExposure(bool addPrefixes) : m_exact(16), m_addPrefixes(addPrefixes)
{
    m_exact.max_load_factor(1.0f);
}

CSkinModelExposure::~CSkinModelExposure() = default;

void CSkinModelExposure::Record(const std::string& text)
{
    // A prefix cut at a leading '.' or '[' is empty and is dropped here.
    if (text.empty())
        return;
    if (Core::StrHasWildcards(text.c_str()))
        m_patterns.insert(text);
    else
        m_exact.insert(text);
}

void CSkinModelExposure::ExposeObjects(const char* identifier)
{
    if (identifier == nullptr)
        return;
    Core::CCharString folded(identifier);
    // Folding has to precede the wildcard test in Record: the '*' of volumes[*].gain would make it
    // a pattern, while volumes[].gain is an exact entry that the generic form of volumes[3].gain
    // finds.
    folded.Replace("[*]", "[]");
    const std::string text(folded.GetCString());
    if (!m_addPrefixes) {
        Record(text);
        return;
    }
    // For a.b[].c the dots give a and a.b[], and the bracket loop below gives a.b. A prefix of a
    // pattern can be a pattern too: a.*.c also records a.*, which matches whatever starts with
    // "a.".
    for (std::size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', dot + 1))
        Record(text.substr(0, dot));
    Record(text);
    for (std::size_t bracket = text.find('['); bracket != std::string::npos; bracket = text.find('[', bracket + 1))
        Record(text.substr(0, bracket));
}

bool CSkinModelExposure::Contains(const char* identifier) const
{
    if (m_exact.find(identifier) != m_exact.end())
        return true;
    for (const std::string& pattern : m_patterns)
        if (Core::StrMatchWildcard(identifier, pattern.c_str(), true, 0))
            return true;
    return false;
}

bool CSkinModelExposure::IsExposed(const char* identifier) const
{
    if (identifier == nullptr)
        return false;
    // If just volumes[3].gain is recorded, the generic form finds nothing and the literal lookup
    // below exposes item 3 alone.
    if (std::strchr(identifier, '[') != nullptr) {
        const std::string generic = GenericForm(identifier);
        if (generic != identifier && Contains(generic.c_str()))
            return true;
    }
    return Contains(identifier);
}

void CSkinModelExposure::TransferExposures(ISkinModelExposure& target, const char* prefix,
                                           const char* replacement) const
{
    // The dot belongs to the compared text, so prefix "main" leaves both "mainframe.x" and "main"
    // itself unchanged. With replacement "sub", main.gain is cut at 4, keeping the dot, and
    // becomes sub.gain; without one it is cut at 5 and becomes gain.
    const std::string start = prefix != nullptr && *prefix != 0 ? std::string(prefix) + "." : std::string();
    const auto transfer = [&](const std::string& entry) {
        if (start.empty() || entry.compare(0, start.size(), start) != 0)
            target.ExposeObjects(entry.c_str());
        else if (replacement != nullptr && *replacement != 0)
            target.ExposeObjects((replacement + entry.substr(start.size() - 1)).c_str());
        else
            target.ExposeObjects(entry.substr(start.size()).c_str());
    };
    // The target may be this set: work on copies so that recording cannot disturb the walk.
    const std::unordered_set<std::string> exact = m_exact;
    const std::set<std::string> patterns = m_patterns;
    for (const std::string& entry : exact)
        transfer(entry);
    for (const std::string& entry : patterns)
        transfer(entry);
}

void CSkinModelExposure::Clear()
{
    m_exact.clear();
    m_patterns.clear();
}

} // namespace Tessik::AppEngine
