// The script namespace "utf8": an iterator that walks a UTF-8 string by code points, and checks, repairs and
// measures UTF-8 text (script strings are byte strings).
#pragma once

#include <string>

namespace AngelScript {
class asIScriptEngine;
}

namespace Tessik::AngelScriptEngine {

class CUtf8Iterator
{
public:
    CUtf8Iterator() = default;
    explicit CUtf8Iterator(const std::string& text) : m_text(text) {}

    // Each returns the character reached (one code point as UTF-8), or the empty string when there is none.
    std::string First();
    std::string Last();
    std::string Next(unsigned count);
    std::string Previous(unsigned count);
    // Byte offset of the current character, or -1 before the first character or at the end.
    int Index() const;

private:
    std::string Current() const;

    std::string m_text;
    std::size_t m_position = 0;
    bool m_beforeFirst = true;
};

bool Utf8IsValid(const std::string& text);
std::string Utf8ReplaceInvalid(const std::string& text);
// Throws utfcpp's exception on invalid text.
unsigned Utf8Length(const std::string& text);

void RegisterUtf8ScriptAPI(AngelScript::asIScriptEngine* engine);

} // namespace Tessik::AngelScriptEngine
