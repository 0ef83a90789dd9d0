/*
 * Reads script text token by token and refuses it at the first bound it passes, before any
 * compiler sees it. CheckScriptText runs one CScanner, whose Scan draws tokens from CTokenizer and
 * hands each to Take. Take keeps a stack of open levels with running totals of operators,
 * statement heads and postfix links, and gives a level's share back when its expression, statement
 * or bracket ends. The kind of the previous token decides whether a "{" opens a list or a block
 * and whether a "(" is a call. Position then tells where the scan stopped.
 */
#include "scripting/ScriptTextBounds.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace Tessik::AngelScriptEngine {

namespace {

// The casts are needed because the character functions are undefined for negative values. Bytes
// from 0x80 up count as letters, so a name holding UTF-8 text stays one word.
bool IsIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_' || (static_cast<unsigned char>(c) & 0x80) != 0;
}

bool IsIdentifierChar(char c)
{
    return IsIdentifierStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Longest first, so that ">>=" is not read as ">>" and "=".
constexpr const char* kPunctuation[] = {
    ">>>=", "**=", "<<=", ">>=", ">>>", "!is", "==", "!=", "<=", ">=", "&&", "||", "^^", "++",
    "--",   "+=",  "-=",  "*=",  "/=",  "%=",  "&=", "|=", "^=", "<<", ">>", "**", "::"};

// Any operator that ends in "=" except the four comparisons: "=", "+=" and ">>>=" count, "==" and
// "<=" do not.
bool IsAssignment(std::string_view op)
{
    return !op.empty() && op.back() == '=' && op != "==" && op != "!=" && op != "<=" && op != ">=";
}

enum class EKind
{
    End,
    Word,
    Constant,
    Punctuation,
};

// The text is a view into the scanned script and lives only as long as that does. Row and column
// are those of the token's first byte; at the end of the text the kind stays End.
struct CToken
{
    EKind kind = EKind::End;
    std::string_view text;
    int row = 1;
    int column = 1;
    bool Is(const char* s) const { return kind != EKind::Constant && text == s; }
};

// The library's tokenizer, for what the bounds need: a string ends at its own quote only (a line end does not
// end it), a heredoc at the next three quotes, a comment at its end marker, an unterminated one of them at the
// end of the text.
class CTokenizer
{
public:
    explicit CTokenizer(std::string_view text) : m_text(text) {}

    CToken Next()
    {
        SkipSpaceAndComments();
        CToken token;
        token.row = m_row;
        token.column = m_column;
        const std::size_t start = m_at;
        if (m_at >= m_text.size())
            return token;
        const char c = m_text[m_at];
        // With fewer than six characters left, three quotes are no heredoc: the first two are then
        // read as an empty string and the third opens another.
        if (m_text.compare(m_at, 3, "\"\"\"") == 0 && m_text.size() - m_at >= 6) {
            const std::size_t end = m_text.find("\"\"\"", m_at + 3);
            Advance(end == std::string_view::npos ? m_text.size() - m_at : end + 3 - m_at);
            token.kind = EKind::Constant;
        } else if (c == '"' || c == '\'') {
            Advance(1);
            bool escaped = false;
            while (m_at < m_text.size() && (m_text[m_at] != c || escaped)) {
                // A backslash that is itself escaped clears the flag, so the string "a\\" ends at
                // its last quote, while in "a\"b" the middle quote is passed over.
                escaped = m_text[m_at] == '\\' && !escaped;
                Advance(1);
            }
            // Steps over the closing quote; for an unterminated string Advance is already at the
            // end and does nothing.
            Advance(1);
            token.kind = EKind::Constant;
        } else if (IsDigit(c) || (c == '.' && m_at + 1 < m_text.size() && IsDigit(m_text[m_at + 1]))) {
            while (m_at < m_text.size()) {
                const char d = m_text[m_at];
                const char before = m_at > start ? m_text[m_at - 1] : '\0';
                // A sign belongs to the number only after a decimal exponent: "1e-5" is one token,
                // but "0x1e-5" is "0x1e", "-" and "5". Without the hexadecimal test that operator
                // would go uncounted.
                const bool exponentSign = (d == '+' || d == '-') && (before == 'e' || before == 'E') &&
                                          !(m_at - start > 1 && (m_text[start + 1] == 'x' || m_text[start + 1] == 'X'));
                if (!IsIdentifierChar(d) && d != '.' && !exponentSign)
                    break;
                Advance(1);
            }
            token.kind = EKind::Constant;
        } else if (IsIdentifierStart(c)) {
            while (m_at < m_text.size() && IsIdentifierChar(m_text[m_at]))
                Advance(1);
            token.kind = EKind::Word;
        } else {
            // An unlisted character is taken alone, so each call moves forward and the scan ends.
            std::size_t length = 1;
            for (const char* op : kPunctuation) {
                if (m_text.compare(m_at, std::strlen(op), op) == 0) {
                    length = std::strlen(op);
                    break;
                }
            }
            Advance(length);
            token.kind = EKind::Punctuation;
        }
        token.text = m_text.substr(start, m_at - start);
        return token;
    }

private:
    // Stops at the end of the text, so callers may ask for more than is left. Columns count bytes,
    // not characters.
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

    void SkipSpaceAndComments()
    {
        while (m_at < m_text.size()) {
            if (std::isspace(static_cast<unsigned char>(m_text[m_at])) != 0) {
                Advance(1);
            } else if (m_text.compare(m_at, 2, "//") == 0) {
                const std::size_t end = m_text.find('\n', m_at);
                Advance(end == std::string_view::npos ? m_text.size() - m_at : end - m_at);
            } else if (m_text.compare(m_at, 2, "/*") == 0) {
                const std::size_t end = m_text.find("*/", m_at + 2);
                Advance(end == std::string_view::npos ? m_text.size() - m_at : end + 2 - m_at);
            } else {
                return;
            }
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    int m_row = 1;
    int m_column = 1;
};

// What a "{" after a token opens, as the library's parser decides it: a list where an expression term may
// start, a block anywhere else.
enum class EPrevious
{
    Start,
    Operand,
    Operator,
    Open,
    OpenList,
    Separator,
    Colon,
    // Kept apart from Colon because "case 1: {" opens a block, while "a ? b : {" opens a list.
    CaseColon,
    Return,
    Other,
};

enum class ELevel
{
    Top,
    Block,
    List,
    Bracket,
};

// One open bracket, block or list. Its operators and heads are this level's share of the scanner's
// totals, kept so that closing it can take back exactly what it added.
struct CLevel
{
    ELevel kind;
    char close;
    int operators = 0;
    int heads = 0;
    // The chain length of the term before the bracket, put back when it closes. In "a.b(x.y).c"
    // the call is link 2, "x.y" counts from 0 inside, and ".c" becomes link 3.
    int outerLinks = 0;
    // Set by a ";" or a closing block but acted on at the next token, since only that shows
    // whether an "else" carries the statement on.
    bool statementEnded = false;
    bool caseOpen = false;
};

bool IsStatementHead(std::string_view word)
{
    return word == "if" || word == "else" || word == "for" || word == "while" || word == "do" || word == "switch";
}

bool IsWordOperator(std::string_view word)
{
    return word == "not" || word == "and" || word == "or" || word == "xor" || word == "is";
}

// Tokens a template argument list is made of; anything else ends the library's look-ahead for one.
bool IsTypeToken(const CToken& token)
{
    return token.kind == EKind::Word || token.Is("::") || token.Is(",") || token.Is("@") || token.Is("&") ||
           token.Is("[") || token.Is("]") || token.Is("?") || token.Is("<") || token.Is(">") || token.Is(">>") ||
           token.Is(">>>");
}

// Good for one Scan: neither the tokenizer nor the totals are reset.
class CScanner
{
public:
    explicit CScanner(std::string_view text) : m_text(text), m_tokens(text) {}

    void Position(int& row, int& column) const
    {
        row = m_row;
        column = m_column;
    }

    std::string Scan()
    {
        if (m_text.size() > CScriptTextBounds::kMaxBytes)
            return "script text longer than " + std::to_string(CScriptTextBounds::kMaxBytes) + " bytes";
        // The top level is never popped, so Level() has an element to return throughout the scan.
        m_levels.push_back({ELevel::Top, '\0'});
        for (;;) {
            // A cheap copy (a view and three counters) from which the template look-ahead can read
            // the current token again.
            const CTokenizer before = m_tokens;
            const CToken token = m_tokens.Next();
            if (token.kind == EKind::End)
                return {};
            // Set before Take, so a fault is reported at this token unless Take moves it. Text
            // that passes leaves the position at its last token.
            m_row = token.row;
            m_column = token.column;
            if (!Take(token, before))
                return m_fault;
        }
    }

private:
    CLevel& Level() { return m_levels.back(); }

    bool Fault(std::string why)
    {
        m_fault = std::move(why);
        return false;
    }

    bool Take(const CToken& token, const CTokenizer& before)
    {
        // A typed list ("array<int> = {1, 2}") is the one assignment an element may hold.
        if (m_listAssignment) {
            m_listAssignment = false;
            if (!token.Is("{")) {
                // The fault belongs to the "=", which is one token back by now.
                m_row = m_assignmentRow;
                m_column = m_assignmentColumn;
                return Fault("an assignment as an element of an initialisation list must be in parentheses");
            }
        }
        CLevel& level = Level();
        if (level.statementEnded) {
            level.statementEnded = false;
            if (!token.Is("else")) {
                // In "if (a) b; else if (c) d; e" the "else" keeps the first head open, so three
                // are counted, and "e" drops all three.
                m_heads -= level.heads;
                level.heads = 0;
            }
        }
        const bool statementLevel = level.kind == ELevel::Top || level.kind == ELevel::Block;
        if (token.kind == EKind::Constant) {
            Operand(false);
            m_typeTerm = false;
            return true;
        }
        if (token.kind == EKind::Word) {
            if (statementLevel && IsStatementHead(token.text)) {
                ++level.heads;
                if (++m_heads > CScriptTextBounds::kMaxStatementNesting)
                    return Fault("statements nested deeper than " +
                                 std::to_string(CScriptTextBounds::kMaxStatementNesting) +
                                 " levels without braces (\"else if\" counts two)");
                m_links = 0;
                // Not an operand, so the "(" after "if" or "while" is not counted as a call.
                m_previous = EPrevious::Other;
                return true;
            }
            if (token.text == "case" || token.text == "default") {
                level.caseOpen = true;
                m_previous = EPrevious::Other;
                return true;
            }
            if (token.text == "return") {
                m_links = 0;
                m_previous = EPrevious::Return;
                return true;
            }
            if (IsWordOperator(token.text))
                return Operator();
            Operand(true);
            return true;
        }
        const std::string_view p = token.text;
        if (p == "(" || p == "[" || p == "{")
            return Open(p[0]);
        if (p == ")" || p == "]" || p == "}") {
            Close();
            return true;
        }
        if (p == ";" || p == ",") {
            EndExpression();
            // A ";" within the parentheses of a "for" sits in a bracket level and does not end the
            // statement.
            if (p == ";" && statementLevel)
                level.statementEnded = true;
            m_previous = p == "," ? EPrevious::Separator : EPrevious::Other;
            m_links = 0;
            m_typeTerm = true;
            return true;
        }
        // Only the colon of a case label is taken here; others, as in "a ? b : c", go on to be
        // counted as operators.
        if (p == ":" && level.caseOpen) {
            level.caseOpen = false;
            m_previous = EPrevious::CaseColon;
            m_links = 0;
            return true;
        }
        const bool typeLike = p == "<" || p == ">" || p == ">>" || p == ">>>" || p == "::" || p == "@";
        // Constants, dots, "(" and ordinary operators rule out a type, so in a list "a.b = {1}" is
        // refused while "array<int> = {1}" is not.
        if (!typeLike && !IsAssignment(p))
            m_typeTerm = false;
        if (p == ".") {
            const bool chained = m_previous == EPrevious::Operand;
            m_previous = EPrevious::Other;
            // Lets the member name that follows carry the chain on instead of starting a new one.
            m_afterDot = chained;
            return !chained || Link();
        }
        // After an operand these are postfix links; elsewhere they are prefix operators and are
        // counted below.
        if ((p == "++" || p == "--") && m_previous == EPrevious::Operand)
            return Link();
        if (p == "::") {
            m_previous = EPrevious::Other;
            return true;
        }
        // Handle-of and reference: no recursion of their own, but a term may follow.
        if (p == "@" || p == "&") {
            m_previous = EPrevious::Operator;
            m_links = 0;
            return true;
        }
        if (IsAssignment(p) && level.kind == ELevel::List) {
            // The parser takes "type = {" at the start of an element as a typed list, and any other
            // assignment as an assignment.
            if (p != "=" || !m_typeTerm)
                return Fault("an assignment as an element of an initialisation list must be in parentheses");
            // Allowed only provisionally: the next token must be "{", which Take checks first.
            m_listAssignment = true;
            m_assignmentRow = token.row;
            m_assignmentColumn = token.column;
        }
        if (p == "<" && m_previous == EPrevious::Operand && m_lastWasWord && !TemplateWithinBounds(before))
            return false;
        const bool colon = p == ":";
        // Template brackets are counted too: "array<int> x;" holds two operators until its ";".
        if (!Operator())
            return false;
        if (colon)
            m_previous = EPrevious::Colon;
        return true;
    }

    // A new term starts its chain at zero unless it is the member name after a dot.
    void Operand(bool word)
    {
        if (!m_afterDot)
            m_links = 0;
        m_afterDot = false;
        m_previous = EPrevious::Operand;
        m_lastWasWord = word;
    }

    bool Link()
    {
        if (++m_links > CScriptTextBounds::kMaxPostfixChain)
            return Fault("a chain of more than " + std::to_string(CScriptTextBounds::kMaxPostfixChain) +
                         " member accesses, calls or indexes");
        m_lastWasWord = false;
        return true;
    }

    // Counts in both the level and the total, which must move together for EndExpression to
    // balance them.
    bool Operator()
    {
        m_previous = EPrevious::Operator;
        m_links = 0;
        m_afterDot = false;
        ++Level().operators;
        if (++m_operators <= CScriptTextBounds::kMaxOperators)
            return true;
        return Fault("expressions with more than " + std::to_string(CScriptTextBounds::kMaxOperators) +
                     " operators open at once");
    }

    // Gives back this level's operators only. In "a + (b * c)" the total reaches 2, and the ")"
    // brings it to 1 because the "+" is still open.
    void EndExpression()
    {
        m_operators -= Level().operators;
        Level().operators = 0;
    }

    // From a "<" after a name the library looks ahead for a template argument list; the levels of the one that
    // starts here are counted once, and the look-ahead starts again only after where this one ended.
    bool TemplateWithinBounds(const CTokenizer& before)
    {
        // Works on a copy, so the scan itself does not move.
        CTokenizer ahead = before;
        CToken token = ahead.Next();
        // This "<" lies within a stretch already looked through. Without the check, "a<a<a<" would
        // be read again from each "<", at a cost that grows with the square of its length.
        if (token.row < m_templateRow || (token.row == m_templateRow && token.column < m_templateColumn))
            return true;
        int depth = 0;
        while (IsTypeToken(token)) {
            if (token.Is("<")) {
                if (++depth > CScriptTextBounds::kMaxTemplateDepth)
                    return Fault("template types nested deeper than " +
                                 std::to_string(CScriptTextBounds::kMaxTemplateDepth) + " levels");
            } else if (token.Is(">") || token.Is(">>") || token.Is(">>>")) {
                // A token closes as many levels as it has characters: "array<array<int>>" reaches
                // depth 2, and ">>" brings it to 0.
                depth -= static_cast<int>(token.text.size());
                if (depth <= 0)
                    break;
            }
            token = ahead.Next();
        }
        m_templateRow = token.row;
        m_templateColumn = token.column;
        return true;
    }

    bool Open(char c)
    {
        ELevel kind = ELevel::Bracket;
        if (c == '{') {
            const ELevel outer = Level().kind;
            // A comma leads to a list only inside brackets or another list, as in "f(a, {1})"; at
            // statement level the brace opens a block.
            const bool list = m_previous == EPrevious::Operator || m_previous == EPrevious::Open ||
                              m_previous == EPrevious::OpenList || m_previous == EPrevious::Colon ||
                              m_previous == EPrevious::Return ||
                              (m_previous == EPrevious::Separator && outer != ELevel::Top && outer != ELevel::Block);
            kind = list ? ELevel::List : ELevel::Block;
            // A block ends the expression or head before it.
            if (!list)
                EndExpression();
        }
        // Directly after an operand the bracket is a call or an index; otherwise it only groups
        // and starts no chain.
        const bool link = c != '{' && m_previous == EPrevious::Operand;
        if (link && !Link())
            return false;
        // The stack also holds the top level, so with 64 brackets open its size is 65 and the next
        // one is refused.
        if (static_cast<int>(m_levels.size()) > CScriptTextBounds::kMaxDepth)
            return Fault("brackets, blocks and lists nested deeper than " +
                         std::to_string(CScriptTextBounds::kMaxDepth) + " levels");
        CLevel level{kind, c == '(' ? ')' : c == '[' ? ']' : '}'};
        level.outerLinks = link ? m_links : 0;
        m_levels.push_back(level);
        m_links = 0;
        m_previous = kind == ELevel::List    ? EPrevious::OpenList
                     : kind == ELevel::Block ? EPrevious::Other
                                             : EPrevious::Open;
        if (c == '(')
            m_typeTerm = false;
        if (kind == ELevel::List)
            m_typeTerm = true;
        return true;
    }

    void Close()
    {
        // An unbalanced close is the compiler's to report.
        if (m_levels.size() <= 1) {
            m_previous = EPrevious::Operand;
            return;
        }
        // A copy, because the level is popped before its links are needed. EndExpression must run
        // before the pop, while this level is still the current one.
        const CLevel closed = Level();
        EndExpression();
        m_heads -= closed.heads;
        m_levels.pop_back();
        if (closed.kind == ELevel::Block) {
            // A block is a statement (or a body) of its own: what stood before it has ended.
            EndExpression();
            // Marks the outer level so that the heads this block was the body of, as in "if (a) {
            // }", are dropped at the next token unless that is "else".
            if (Level().kind == ELevel::Top || Level().kind == ELevel::Block)
                Level().statementEnded = true;
            m_previous = EPrevious::Other;
            m_links = 0;
            return;
        }
        // A closed bracket or list is an operand, so "f(x)[0]" goes on with the chain of "f(x)".
        m_links = closed.outerLinks;
        m_previous = EPrevious::Operand;
        m_lastWasWord = false;
        m_afterDot = false;
    }

    std::string_view m_text;
    CTokenizer m_tokens;
    int m_row = 1;
    int m_column = 1;
    std::vector<CLevel> m_levels;
    // Equals the sum of the operators of all levels in m_levels; m_heads does the same for heads.
    // Change a level's count and its total together.
    int m_operators = 0;
    int m_heads = 0;
    int m_links = 0;
    bool m_afterDot = false;
    bool m_lastWasWord = false;
    bool m_listAssignment = false;
    // Whether the tokens since the start of the current list element can be a type.
    bool m_typeTerm = true;
    int m_assignmentRow = 0;
    int m_assignmentColumn = 0;
    // Where the last look-ahead ended. Rows start at 1, so the zeros let the first one run.
    int m_templateRow = 0;
    int m_templateColumn = 0;
    EPrevious m_previous = EPrevious::Start;
    std::string m_fault;
};

} // namespace

// Row and column are written whether or not the text is refused; text over the byte limit is not
// scanned and gives 1, 1.
std::string CheckScriptText(std::string_view text, int& row, int& column)
{
    CScanner scanner(text);
    std::string why = scanner.Scan();
    scanner.Position(row, column);
    return why;
}

} // namespace Tessik::AngelScriptEngine
