// What script text may reach the script library's compiler. Its parser and compiler recurse once per level of
// brackets, per statement nested without braces (each "else if" of a chain too), per right-hand operator of an
// expression and per level of a template type, and a template level doubles the parser's look-ahead; an element
// of an initialisation list that is an assignment reaches an assertion of the library. The text is read as the
// library's tokenizer reads it (comments, strings that run across line ends, heredocs, character literals,
// numbers) and refused when it passes one of these bounds. The compile itself runs on a thread whose stack the
// engine chooses (see ASEngine.cpp), large enough for every construct at its bound at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Tessik::AngelScriptEngine {

struct CScriptTextBounds
{
    // Bytes of one section or local script.
    static constexpr std::size_t kMaxBytes = 1u << 20;
    // Bytes of all the sections of a module together, its included files among them.
    static constexpr std::size_t kMaxModuleBytes = 1u << 20;
    // Files included from included files: the script builder reads each include within the one before.
    static constexpr int kMaxIncludeDepth = 32;
    // Brackets, parentheses, blocks and initialisation lists open at once.
    static constexpr int kMaxDepth = 64;
    // Statements open at once without a brace of their own: "if", "else", "for", "while", "do" and "switch"
    // heads whose statement has not ended. A statement ends at its ";" or its block's "}" unless an "else"
    // follows, so a chain of "else if" counts two per branch, as deep as the parser takes it.
    static constexpr int kMaxStatementNesting = 2000;
    // Operators of the expressions open at once, counted from the last ";", "," or block brace of each level
    // (an inner expression's recursion runs on top of the outer one's).
    static constexpr int kMaxOperators = 1000;
    // Levels of a template type ("array<array<int>>" is two).
    static constexpr int kMaxTemplateDepth = 8;
    // Postfix operations of one term: member accesses, calls, indexes, "++" and "--" ("a.b[0](1)" is three).
    static constexpr int kMaxPostfixChain = 64;
};

// Empty when the text may be compiled; otherwise why not, and the row and column (from 1) where the bound was
// passed.
std::string CheckScriptText(std::string_view text, int& row, int& column);

} // namespace Tessik::AngelScriptEngine
