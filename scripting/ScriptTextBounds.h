// What script text may reach the script library's compiler. Its parser and compiler recurse once per level of
// nesting and once per operator of an expression, and a few malformed constructs reach an assertion of the
// library: either would end the process that hosts the plug-in. The text is checked before it is compiled.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Tessik::AngelScriptEngine {

struct CScriptTextBounds
{
    // Bytes of one section or local script: keeps the compile, which the library cannot interrupt, within the
    // load's budget.
    static constexpr std::size_t kMaxBytes = 1u << 20;
    // Brackets, parentheses and braces open at once.
    static constexpr int kMaxDepth = 64;
    // Operators and statement keywords in one expression or statement head, up to the next ";", ",", "{" or
    // "}": chains of them ("a + b + ...", "if (x) if (x) ...", "- - - x") recurse as deeply as brackets do.
    static constexpr int kMaxChain = 1000;
};

// Empty when the text may be compiled; otherwise why not, and the row and column (from 1) where the bound was
// passed.
std::string CheckScriptText(std::string_view text, int& row, int& column);

} // namespace Tessik::AngelScriptEngine
