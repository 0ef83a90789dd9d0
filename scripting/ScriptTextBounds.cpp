#include "scripting/ScriptTextBounds.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace Tessik::AngelScriptEngine {

namespace {

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || (static_cast<unsigned char>(c) & 0x80) != 0;
}

// Keywords that open a statement or an operand the parser takes recursively, like an operator.
bool IsChainKeyword(std::string_view word)
{
    for (const char* keyword :
         {"if", "else", "for", "while", "do", "switch", "case", "not", "and", "or", "xor", "is", "cast", "return"}) {
        if (word == keyword)
            return true;
    }
    return false;
}

// Longest first, so that ">>=" is not read as ">>" and "=".
constexpr const char* kOperators[] = {
    ">>>=", "**=", "<<=", ">>=", ">>>", "!is", "==", "!=", "<=", ">=", "&&", "||", "^^", "++",
    "--",   "+=",  "-=",  "*=",  "/=",  "%=",  "&=", "|=", "^=", "<<", ">>", "**", "::"};

bool IsAssignment(std::string_view op)
{
    return op.size() >= 1 && op.back() == '=' && op != "==" && op != "!=" && op != "<=" && op != ">=";
}

class CScanner
{
public:
    explicit CScanner(std::string_view text) : m_text(text) {}

    void Position(int& row, int& column) const
    {
        row = m_row;
        column = m_column;
    }

    std::string Scan()
    {
        if (m_text.size() > CScriptTextBounds::kMaxBytes)
            return "script text longer than " + std::to_string(CScriptTextBounds::kMaxBytes) + " bytes";
        m_levels.push_back({'\0', false, 0});
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (std::isspace(static_cast<unsigned char>(c)) != 0) {
                Advance(1);
            } else if (StartsWith("//")) {
                SkipTo("\n", 0);
            } else if (StartsWith("/*")) {
                Advance(2);
                SkipTo("*/", 2);
            } else if (StartsWith("\"\"\"")) {
                Advance(3);
                SkipTo("\"\"\"", 3);
                Operand();
            } else if (c == '"' || c == '\'') {
                SkipQuoted(c);
                Operand();
            } else if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
                       (c == '.' && m_at + 1 < m_text.size() &&
                        std::isdigit(static_cast<unsigned char>(m_text[m_at + 1])))) {
                SkipNumber();
                Operand();
            } else if (IsIdentifierChar(c)) {
                const std::size_t start = m_at;
                while (m_at < m_text.size() && IsIdentifierChar(m_text[m_at]))
                    Advance(1);
                const std::string_view word = m_text.substr(start, m_at - start);
                if (IsChainKeyword(word) && !Chained())
                    return m_fault;
                m_previous = Token::Operand;
            } else if (!Punctuation()) {
                return m_fault;
            }
        }
        return {};
    }

private:
    enum class Token
    {
        None,
        Operand,
        Assign,
        Open,
        OpenList,
        Separator,
        Other,
    };
    struct CLevel
    {
        char close;
        bool list;
        int chain;
    };

    bool StartsWith(const char* prefix) const { return m_text.compare(m_at, std::strlen(prefix), prefix) == 0; }

    void Advance(std::size_t count)
    {
        for (; count > 0 && m_at < m_text.size(); --count, ++m_at) {
            if (m_text[m_at] == '\n') {
                ++m_row;
                m_column = 1;
            } else {
                ++m_column;
            }
        }
    }

    // Past the end marker, or to the end of the text when there is none.
    void SkipTo(const char* end, std::size_t length)
    {
        const std::size_t found = m_text.find(end, m_at);
        Advance(found == std::string_view::npos ? m_text.size() - m_at : found - m_at + length);
    }

    void SkipQuoted(char quote)
    {
        Advance(1);
        while (m_at < m_text.size() && m_text[m_at] != quote && m_text[m_at] != '\n')
            Advance(m_text[m_at] == '\\' ? 2 : 1);
        Advance(1);
    }

    void SkipNumber()
    {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            const bool exponentSign =
                (c == '+' || c == '-') && m_at > 0 && (m_text[m_at - 1] == 'e' || m_text[m_at - 1] == 'E');
            if (!IsIdentifierChar(c) && c != '.' && !exponentSign)
                break;
            Advance(1);
        }
    }

    void Operand() { m_previous = Token::Operand; }

    // The open operators and keywords of every level count together: the recursion of an inner expression
    // runs on top of the outer one's.
    bool Chained()
    {
        ++m_levels.back().chain;
        if (++m_chain <= CScriptTextBounds::kMaxChain)
            return true;
        m_fault = "expression or statement longer than " + std::to_string(CScriptTextBounds::kMaxChain) + " operators";
        return false;
    }

    void EndChain()
    {
        m_chain -= m_levels.back().chain;
        m_levels.back().chain = 0;
    }

    bool Open(char c)
    {
        const char close = c == '(' ? ')' : c == '[' ? ']' : '}';
        // A brace after "=", "(", "[", "," or inside a list opens an initialisation list; anywhere else a block.
        const bool list =
            c == '{' && (m_previous == Token::Assign || m_previous == Token::Open || m_previous == Token::OpenList ||
                         (m_previous == Token::Separator && (m_levels.back().close != '}' || m_levels.back().list)));
        if (static_cast<int>(m_levels.size()) > CScriptTextBounds::kMaxDepth) {
            m_fault = "brackets nested deeper than " + std::to_string(CScriptTextBounds::kMaxDepth) + " levels";
            return false;
        }
        m_levels.push_back({close, list, 0});
        m_previous = list ? Token::OpenList : Token::Open;
        return true;
    }

    void Close()
    {
        // An unbalanced close is the compiler's to report.
        if (m_levels.size() > 1) {
            EndChain();
            m_levels.pop_back();
        }
        m_previous = Token::Operand;
    }

    bool Punctuation()
    {
        const char c = m_text[m_at];
        if (c == '(' || c == '[' || c == '{') {
            Advance(1);
            return Open(c);
        }
        if (c == ')' || c == ']' || c == '}') {
            Advance(1);
            Close();
            return true;
        }
        if (c == ';' || c == ',') {
            Advance(1);
            EndChain();
            m_previous = c == ',' ? Token::Separator : Token::Other;
            return true;
        }
        std::size_t length = 1;
        for (const char* op : kOperators) {
            if (StartsWith(op)) {
                length = std::strlen(op);
                break;
            }
        }
        const std::string_view op = m_text.substr(m_at, length);
        // The library's compiler asserts on an element of an initialisation list that is an assignment it
        // cannot compile ("{1=2}"); in parentheses the same text is an ordinary compile error.
        if (IsAssignment(op) && m_levels.back().list) {
            m_fault = "an assignment in an initialisation list must be in parentheses";
            return false;
        }
        Advance(length);
        m_previous = op == "=" ? Token::Assign : Token::Other;
        return Chained();
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    int m_row = 1;
    int m_column = 1;
    std::vector<CLevel> m_levels;
    int m_chain = 0;
    Token m_previous = Token::None;
    std::string m_fault;
};

} // namespace

std::string CheckScriptText(std::string_view text, int& row, int& column)
{
    CScanner scanner(text);
    std::string why = scanner.Scan();
    scanner.Position(row, column);
    return why;
}

} // namespace Tessik::AngelScriptEngine
