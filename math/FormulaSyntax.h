// The syntax tree of a formula text, parsed by the lexer and parser generated from Formula.g.
// This header keeps the generated C code and the ANTLR runtime out of every other source.
#pragma once

#include <memory>
#include <set>
#include <string>

// A node of a parsed formula: its kind code, its text and its children. A view only: the
// tree and its texts belong to the CFormulaSyntax that parsed them.
class CFormulaNode
{
public:
    // The kind codes of the formula vocabulary; fixed, because the builders dispatch on them.
    enum EKind
    {
        kParam = 4,
        kNegate,
        kString,
        kOr,
        kAnd,
        kEquals,
        kNotEquals,
        kLowerThan,
        kLowerThanEqual,
        kGreaterThan,
        kGreaterThanEqual,
        kPlus,
        kMinus,
        kMult,
        kDiv,
        kMod,
        kPow,
        kNot,
        kInteger,
        kFloat,
        kDateTime,
        kBoolean,
        kIdent,
        kEscapeSequence,
        kUnicodeEscape,
        kHexDigit,
        kWhiteSpace,
        kOpenParenthesis,
        kCloseParenthesis,
        kComma
    };

    explicit CFormulaNode(void* node = nullptr) : m_node(node) {}

    bool IsNull() const { return m_node == nullptr; }
    int GetKind() const;
    // Never null: the empty text when the node has none.
    const char* GetText() const;
    int GetChildCount() const;
    CFormulaNode GetChild(int index) const;

private:
    void* m_node;
};

namespace Tessik::Core {
class IMessageLog;
} // namespace Tessik::Core

// Where the formula texts parsed on this thread report their errors while the scope lives: the log of the skin
// being read. Each formula gets one report, its first error (what, the formula, the 1-based column): a warning
// when the formula is invalid, an information when the parser recovered (a stray character skipped). A report
// is written once in a scope and in the scopes it holds that write to the same log. Without a scope formulas
// report nothing; scopes nest.
class CFormulaReportScope
{
public:
    explicit CFormulaReportScope(Tessik::Core::IMessageLog* log);
    ~CFormulaReportScope();
    CFormulaReportScope(const CFormulaReportScope&) = delete;
    CFormulaReportScope& operator=(const CFormulaReportScope&) = delete;

    // Writes the report to the innermost scope's log, unless that log already has it.
    static void Report(int type, const char* text);

private:
    CFormulaReportScope* m_previous;
    Tessik::Core::IMessageLog* m_log;
    // The scope whose reports this one shares: itself, or an outer scope of the same log.
    CFormulaReportScope* m_owner;
    std::set<std::string> m_reported;
};

// One parse of one formula text. Its report goes to the log of the current report scope; only syntax errors make
// the text invalid, lexical errors are skipped by the lexer.
class CFormulaSyntax
{
public:
    // Deeper texts are refused before the recursive parser or any recursive walk sees them.
    static constexpr int kMaxParenthesesDepth = 64;
    static constexpr int kMaxTreeDepth = 500;

    CFormulaSyntax();
    ~CFormulaSyntax();
    CFormulaSyntax(const CFormulaSyntax&) = delete;
    CFormulaSyntax& operator=(const CFormulaSyntax&) = delete;

    // Parses text (zero-terminated, read as 8-bit characters). True when the text is a
    // formula: no syntax error and no excessive nesting. A null text is not parsed.
    bool Parse(const char* text);

    CFormulaNode GetRoot() const { return CFormulaNode(m_root); }
    int GetSyntaxErrorCount() const { return m_syntaxErrors; }
    int GetLexicalErrorCount() const { return m_lexicalErrors; }
    bool IsTooDeep() const { return m_tooDeep; }

private:
    void Free();

    struct CRuntime;
    std::unique_ptr<CRuntime> m_runtime;
    void* m_root;
    int m_syntaxErrors;
    int m_lexicalErrors;
    bool m_tooDeep;
};
