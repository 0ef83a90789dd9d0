/*
 * Gives scripts a value type that steps through its own copy of a string by code points, and three
 * functions that work on whole strings, with utfcpp doing the decoding. The iterator's place is a
 * byte offset plus a flag for standing before the first character, where a new one begins, so its
 * first Next(1) yields the first character. Running off either edge or meeting bytes that cannot
 * be decoded gives an empty string, not an exception. Registration places both under the script
 * namespace "utf8".
 */
#include "scripting/ScriptUtf8.h"

#include <angelscript.h>

#include <iterator>
#include <new>
#include <utf8.h>

namespace Tessik::AngelScriptEngine {

using namespace AngelScript;

namespace {

// The byte position after the code point at the position, or npos when none can be decoded there.
std::size_t NextPosition(const std::string& text, std::size_t position)
{
    auto it = text.begin() + static_cast<std::ptrdiff_t>(position);
    try {
        // Moves the iterator past one code point. It throws at the end of the text as well as on a
        // bad sequence, so npos covers both.
        utf8::next(it, text.end());
    } catch (const utf8::exception&) {
        return std::string::npos;
    }
    return static_cast<std::size_t>(it - text.begin());
}

} // namespace

std::string CUtf8Iterator::Current() const
{
    const std::size_t end = NextPosition(m_text, m_position);
    return end != std::string::npos ? m_text.substr(m_position, end - m_position) : std::string();
}

std::string CUtf8Iterator::First()
{
    m_position = 0;
    m_beforeFirst = false;
    return Current();
}

std::string CUtf8Iterator::Last()
{
    // Starts one past the last byte and steps back once; with empty text Previous finds offset 0
    // and returns an empty string.
    m_position = m_text.size();
    return Previous(1);
}

std::string CUtf8Iterator::Next(unsigned count)
{
    if (count != 0) {
        // Going from before the first character onto it uses up one count without moving the
        // offset: on a new iterator over "abc", Next(2) moves once and returns "b".
        if (m_beforeFirst) {
            --count;
            m_beforeFirst = false;
        }
        for (; count != 0; --count) {
            const std::size_t next = NextPosition(m_text, m_position);
            // Bytes that cannot be decoded leave the offset where the last good step put it.
            if (next == std::string::npos)
                return std::string();
            m_position = next;
        }
    }
    // Still set only when the count was 0, which does not enter the text.
    if (m_beforeFirst)
        return std::string();
    return Current();
}

std::string CUtf8Iterator::Previous(unsigned count)
{
    for (; count != 0; --count) {
        if (m_position == 0) {
            // Stepping back from the first character leaves the offset at 0, so a following
            // Next(1) returns that character again.
            m_beforeFirst = true;
            return std::string();
        }
        auto it = m_text.begin() + static_cast<std::ptrdiff_t>(m_position);
        try {
            // Works on a local iterator, so if it throws m_position keeps its value.
            utf8::prior(it, m_text.begin());
        } catch (const utf8::exception&) {
            return std::string();
        }
        m_position = static_cast<std::size_t>(it - m_text.begin());
    }
    // A step back always lands below the size, so this is met only with a count of 0.
    if (m_position >= m_text.size()) {
        m_beforeFirst = true;
        return std::string();
    }
    std::string character = Current();
    if (!character.empty())
        m_beforeFirst = false;
    return character;
}

// Counts bytes: in "éa" the "a" has index 2, since "é" takes two.
int CUtf8Iterator::Index() const
{
    if (m_beforeFirst || m_position >= m_text.size())
        return -1;
    return static_cast<int>(m_position);
}

bool Utf8IsValid(const std::string& text)
{
    return utf8::is_valid(text.begin(), text.end());
}

// Copies valid sequences and puts U+FFFD, the library's default marker, in place of invalid ones.
std::string Utf8ReplaceInvalid(const std::string& text)
{
    std::string repaired;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(repaired));
    return repaired;
}

// Counts code points, so "é" gives 1 although it holds two bytes.
unsigned Utf8Length(const std::string& text)
{
    return static_cast<unsigned>(utf8::distance(text.begin(), text.end()));
}

namespace {

// The engine supplies the memory, so the object is built in place. It comes as the last argument
// in this and the next wrappers, as asCALL_CDECL_OBJLAST requires.
void Construct(void* memory)
{
    new (memory) CUtf8Iterator();
}

void ConstructText(const std::string& text, void* memory)
{
    new (memory) CUtf8Iterator(text);
}

void ConstructCopy(const CUtf8Iterator& other, void* memory)
{
    new (memory) CUtf8Iterator(other);
}

// Runs the destructor only; the memory stays the engine's to free.
void Destruct(CUtf8Iterator* self)
{
    self->~CUtf8Iterator();
}

// Copies the text, the offset and the flag, as the copy constructor does.
CUtf8Iterator& Assign(const CUtf8Iterator& other, CUtf8Iterator* self)
{
    *self = other;
    return *self;
}

} // namespace

void RegisterUtf8ScriptAPI(asIScriptEngine* engine)
{
    // Held as a copy, so it outlasts the change of namespace and can be restored at the end;
    // otherwise later registrations would land in "utf8".
    const std::string previous = engine->GetDefaultNamespace();
    engine->SetDefaultNamespace("utf8");
    engine->RegisterObjectType("iterator", sizeof(CUtf8Iterator), asOBJ_VALUE | asGetTypeTraits<CUtf8Iterator>());
    engine->RegisterObjectBehaviour("iterator", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct),
                                    asCALL_CDECL_OBJLAST);
    // The signature names "string", so that type must already be registered with the engine.
    engine->RegisterObjectBehaviour("iterator", asBEHAVE_CONSTRUCT, "void f(const string &in)",
                                    asFUNCTION(ConstructText), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("iterator", asBEHAVE_CONSTRUCT, "void f(const iterator& in)",
                                    asFUNCTION(ConstructCopy), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("iterator", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct),
                                    asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("iterator", "iterator& opAssign(const iterator& in)", asFUNCTION(Assign),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("iterator", "string first()", asMETHOD(CUtf8Iterator, First), asCALL_THISCALL);
    engine->RegisterObjectMethod("iterator", "string last()", asMETHOD(CUtf8Iterator, Last), asCALL_THISCALL);
    // The default step of 1 exists only in the script declaration; C++ callers must pass the
    // count.
    engine->RegisterObjectMethod("iterator", "string next(uint inc=1)", asMETHOD(CUtf8Iterator, Next), asCALL_THISCALL);
    engine->RegisterObjectMethod("iterator", "string previous(uint inc=1)", asMETHOD(CUtf8Iterator, Previous),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("iterator", "int index()const", asMETHOD(CUtf8Iterator, Index), asCALL_THISCALL);
    engine->RegisterGlobalFunction("bool isValid(const string& in)", asFUNCTION(Utf8IsValid), asCALL_CDECL);
    engine->RegisterGlobalFunction("string replaceInvalid(const string& in)", asFUNCTION(Utf8ReplaceInvalid),
                                   asCALL_CDECL);
    engine->RegisterGlobalFunction("uint length(const string& in)", asFUNCTION(Utf8Length), asCALL_CDECL);
    engine->SetDefaultNamespace(previous.c_str());
}

} // namespace Tessik::AngelScriptEngine
