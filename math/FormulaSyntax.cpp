// Runs the generated formula lexer and parser on the ANTLR 3 C runtime.
#include "math/FormulaSyntax.h"

#include "core/MessageLog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// The generated headers define a macro per token name: include them after everything else.
#include "formula/FormulaLexer.h"
#include "formula/FormulaParser.h"

static_assert(CFormulaNode::kParam == PARAM && CFormulaNode::kNegate == NEGATE);
static_assert(CFormulaNode::kString == STRING && CFormulaNode::kOr == OR && CFormulaNode::kAnd == AND);
static_assert(CFormulaNode::kEquals == EQUALS && CFormulaNode::kNotEquals == NOTEQUALS);
static_assert(CFormulaNode::kLowerThan == LTH && CFormulaNode::kLowerThanEqual == LTEQ);
static_assert(CFormulaNode::kGreaterThan == GT && CFormulaNode::kGreaterThanEqual == GTEQ);
static_assert(CFormulaNode::kPlus == PLUS && CFormulaNode::kMinus == MINUS && CFormulaNode::kMult == MULT);
static_assert(CFormulaNode::kDiv == DIV && CFormulaNode::kMod == MOD && CFormulaNode::kPow == POW);
static_assert(CFormulaNode::kNot == NOT && CFormulaNode::kInteger == INTEGER && CFormulaNode::kFloat == FLOAT);
static_assert(CFormulaNode::kDateTime == DATETIME && CFormulaNode::kBoolean == BOOLEAN);
static_assert(CFormulaNode::kIdent == IDENT && CFormulaNode::kEscapeSequence == EscapeSequence);
static_assert(CFormulaNode::kUnicodeEscape == UnicodeEscape && CFormulaNode::kHexDigit == HexDigit);
static_assert(CFormulaNode::kWhiteSpace == WS && CFormulaNode::kOpenParenthesis == T__31);
static_assert(CFormulaNode::kCloseParenthesis == T__32 && CFormulaNode::kComma == T__33);

namespace {
thread_local CFormulaReportScope* t_reportScope = nullptr;

// The first error of the parse under way on this thread, in the system's words; the runtime's own texts are
// rule dumps and class names.
struct CFirstError
{
    // Where the text starts: the 8-bit stream's positions are addresses in it.
    const char* text = nullptr;
    bool noted = false;
    bool lexical = false;
    // A lone '|' or '&': the lexer takes it for the start of "||" or "&&" and drops what follows with it.
    bool loneOperator = false;
    int column = 0;
    std::string what;
};
thread_local CFirstError* t_firstError = nullptr;

std::string Quoted(const char* text)
{
    return std::string("'") + text + "'";
}

std::string DescribeCharacter(ANTLR3_UCHAR c)
{
    if (c == ANTLR3_CHARSTREAM_EOF)
        return "unexpected end of the formula";
    if (c >= 0x20 && c < 0x7F)
        return "unexpected character " + Quoted(std::string(1, static_cast<char>(c)).c_str());
    char code[32];
    std::snprintf(code, sizeof code, "unexpected character 0x%02X", static_cast<unsigned>(c));
    return code;
}

const char* ExpectedText(ANTLR3_UINT32 type)
{
    switch (type) {
    case CFormulaNode::kOpenParenthesis:
        return "'('";
    case CFormulaNode::kCloseParenthesis:
        return "')'";
    case CFormulaNode::kComma:
        return "','";
    default:
        return "an operand";
    }
}

std::string DescribeToken(const pANTLR3_EXCEPTION exception)
{
    const auto token = static_cast<pANTLR3_COMMON_TOKEN>(exception->token);
    if (exception->type == ANTLR3_MISSING_TOKEN_EXCEPTION)
        return std::string("missing ") + ExpectedText(exception->expecting);
    if (token == nullptr || token->getType(token) == ANTLR3_TOKEN_EOF)
        return "unexpected end of the formula";
    const pANTLR3_STRING text = token->getText(token);
    if (text == nullptr || text->chars == nullptr)
        return "unexpected input";
    return "unexpected " + Quoted(reinterpret_cast<const char*>(text->chars));
}

// In place of the runtime's own display, which writes to the standard error output of the host.
void NoteRecognitionError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8*)
{
    const pANTLR3_EXCEPTION exception = recognizer->state->exception;
    if (t_firstError == nullptr || t_firstError->noted || exception == nullptr)
        return;
    CFirstError& first = *t_firstError;
    first.noted = true;
    first.lexical = recognizer->type == ANTLR3_TYPE_LEXER;
    // The runtime's line positions do not follow this stream: the column is the offset of the character or the
    // token. At the end it is the one after the last character (0 here).
    const auto column = [&first](ANTLR3_MARKER at) {
        const auto offset = static_cast<std::ptrdiff_t>(at - reinterpret_cast<ANTLR3_MARKER>(first.text));
        return offset >= 0 && offset < static_cast<std::ptrdiff_t>(std::strlen(first.text))
                   ? static_cast<int>(offset) + 1
                   : 0;
    };
    if (first.lexical) {
        first.what = DescribeCharacter(exception->c);
        first.column = exception->c == ANTLR3_CHARSTREAM_EOF ? 0 : column(exception->index);
        // The character the lexer stopped at is the one after the operator's first half.
        const int at = first.column > 0 ? first.column - 1 : static_cast<int>(std::strlen(first.text));
        const char before = at > 0 ? first.text[at - 1] : '\0';
        if ((before == '|' || before == '&') && static_cast<ANTLR3_UCHAR>(before) != exception->c) {
            first.loneOperator = true;
            first.column = at;
            first.what = before == '|' ? "lone '|' (write '||' or 'or')" : "lone '&' (write '&&' or 'and')";
        }
    } else {
        first.what = DescribeToken(exception);
        const auto token = static_cast<pANTLR3_COMMON_TOKEN>(exception->token);
        first.column =
            token == nullptr || token->getType(token) == ANTLR3_TOKEN_EOF ? 0 : column(token->getStartIndex(token));
    }
}

pANTLR3_BASE_TREE Tree(void* node)
{
    return static_cast<pANTLR3_BASE_TREE>(node);
}
} // namespace

int CFormulaNode::GetKind() const
{
    return m_node ? static_cast<int>(Tree(m_node)->getType(Tree(m_node))) : 0;
}

const char* CFormulaNode::GetText() const
{
    if (!m_node)
        return "";
    pANTLR3_STRING text = Tree(m_node)->getText(Tree(m_node));
    return text && text->chars ? reinterpret_cast<const char*>(text->chars) : "";
}

int CFormulaNode::GetChildCount() const
{
    return m_node ? static_cast<int>(Tree(m_node)->getChildCount(Tree(m_node))) : 0;
}

CFormulaNode CFormulaNode::GetChild(int index) const
{
    if (!m_node || index < 0 || index >= GetChildCount())
        return CFormulaNode();
    return CFormulaNode(Tree(m_node)->getChild(Tree(m_node), static_cast<ANTLR3_UINT32>(index)));
}

struct CFormulaSyntax::CRuntime
{
    pANTLR3_INPUT_STREAM input = nullptr;
    pFormulaLexer lexer = nullptr;
    pANTLR3_COMMON_TOKEN_STREAM tokens = nullptr;
    pFormulaParser parser = nullptr;

    CRuntime() = default;
    CRuntime(const CRuntime&) = delete;
    CRuntime& operator=(const CRuntime&) = delete;
    // The order the runtime needs: the tree goes with the parser, the texts with the streams.
    ~CRuntime()
    {
        if (parser)
            parser->free(parser);
        if (tokens)
            tokens->free(tokens);
        if (lexer)
            lexer->free(lexer);
        if (input)
            input->close(input);
    }
};

CFormulaSyntax::CFormulaSyntax() : m_root(nullptr), m_syntaxErrors(0), m_lexicalErrors(0), m_tooDeep(false)
{
}

CFormulaSyntax::~CFormulaSyntax() = default;

void CFormulaSyntax::Free()
{
    m_runtime.reset();
    m_root = nullptr;
}

namespace {
bool IsOperator(ANTLR3_UINT32 type)
{
    return type >= static_cast<ANTLR3_UINT32>(CFormulaNode::kOr) &&
           type <= static_cast<ANTLR3_UINT32>(CFormulaNode::kNot);
}

// The parser recurses once per level of parentheses, and its error recovery takes long over long runs of
// operators (thousands of unary minus signs): refuse both before it runs. No valid formula holds more than two
// operators in a row.
bool NestedTooDeep(pANTLR3_COMMON_TOKEN_STREAM tokens)
{
    pANTLR3_VECTOR all = tokens->getTokens(tokens);
    if (!all)
        return false;
    int depth = 0;
    int operators = 0;
    for (ANTLR3_UINT32 i = 0; i < all->count; ++i) {
        auto token = static_cast<pANTLR3_COMMON_TOKEN>(all->get(all, i));
        if (!token)
            continue;
        const ANTLR3_UINT32 type = token->getType(token);
        if (type == static_cast<ANTLR3_UINT32>(CFormulaNode::kWhiteSpace))
            continue;
        operators = IsOperator(type) ? operators + 1 : 0;
        if (operators > CFormulaSyntax::kMaxParenthesesDepth)
            return true;
        if (type == static_cast<ANTLR3_UINT32>(CFormulaNode::kOpenParenthesis)) {
            if (++depth > CFormulaSyntax::kMaxParenthesesDepth)
                return true;
        } else if (type == static_cast<ANTLR3_UINT32>(CFormulaNode::kCloseParenthesis) && depth > 0)
            --depth;
    }
    return false;
}

// Long operator chains nest without parentheses; measured without recursion.
bool TreeTooDeep(CFormulaNode root)
{
    std::vector<std::pair<CFormulaNode, int>> pending;
    pending.emplace_back(root, 1);
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > CFormulaSyntax::kMaxTreeDepth)
            return true;
        const int children = node.GetChildCount();
        for (int i = 0; i < children; ++i)
            pending.emplace_back(node.GetChild(i), depth + 1);
    }
    return false;
}
} // namespace

namespace {
// A long formula is cut in its report: the column says where to look.
std::string Excerpt(const char* text)
{
    constexpr std::size_t kShown = 60;
    const std::size_t length = std::strlen(text);
    return length <= kShown ? Quoted(text) : Quoted((std::string(text, kShown - 3) + "...").c_str());
}

// Notes the first error of one parse on this thread while it lives.
class CFirstErrorScope
{
public:
    explicit CFirstErrorScope(CFirstError& first) : m_previous(t_firstError) { t_firstError = &first; }
    ~CFirstErrorScope() { t_firstError = m_previous; }
    CFirstErrorScope(const CFirstErrorScope&) = delete;
    CFirstErrorScope& operator=(const CFirstErrorScope&) = delete;

private:
    CFirstError* m_previous;
};
} // namespace

CFormulaReportScope::CFormulaReportScope(Tessik::Core::IMessageLog* log)
    : m_previous(t_reportScope), m_log(log), m_owner(this)
{
    if (m_previous != nullptr && m_previous->m_log == log)
        m_owner = m_previous->m_owner;
    t_reportScope = this;
}

CFormulaReportScope::~CFormulaReportScope()
{
    t_reportScope = m_previous;
}

void CFormulaReportScope::Report(int type, const char* text)
{
    CFormulaReportScope* scope = t_reportScope;
    if (scope == nullptr || scope->m_log == nullptr || !scope->m_owner->m_reported.insert(text).second)
        return;
    scope->m_log->LogMessage(type, text, 0);
}

namespace {
// A parse's one report, from the first error the runtime noted.
void ReportFirstError(const char* text, const CFirstError& first, bool invalid)
{
    std::string report;
    if (!first.noted) {
        report = "formula error in " + Excerpt(text) + ": not a formula";
    } else {
        const int column = first.column > 0 ? first.column : static_cast<int>(std::strlen(text)) + 1;
        report = (invalid ? "formula error in " : "formula ") + Excerpt(text) + " at column " + std::to_string(column) +
                 ": " + first.what +
                 (invalid              ? ""
                  : first.loneOperator ? ", skipped with what follows"
                                       : ", skipped");
    }
    // A skipped stray character changes nothing else; a lone operator changes what the formula computes.
    const bool warn = invalid || (first.noted && first.loneOperator);
    CFormulaReportScope::Report(warn ? Tessik::Core::IMessageLog::Warning : Tessik::Core::IMessageLog::Information,
                                report.c_str());
}
} // namespace

bool CFormulaSyntax::Parse(const char* text)
{
    Free();
    m_syntaxErrors = 0;
    m_lexicalErrors = 0;
    m_tooDeep = false;
    if (!text)
        return false;

    m_runtime = std::make_unique<CRuntime>();
    auto bytes = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(text));
    m_runtime->input =
        antlr3StringStreamNew(bytes, ANTLR3_ENC_8BIT, static_cast<ANTLR3_UINT32>(std::strlen(text)), bytes);
    if (!m_runtime->input)
        return false;
    m_runtime->lexer = FormulaLexerNew(m_runtime->input);
    if (!m_runtime->lexer)
        return false;
    m_runtime->lexer->pLexer->rec->displayRecognitionError = &NoteRecognitionError;
    m_runtime->tokens = antlr3CommonTokenStreamSourceNew(1025, TOKENSOURCE(m_runtime->lexer));
    if (!m_runtime->tokens)
        return false;
    m_runtime->parser = FormulaParserNew(m_runtime->tokens);
    if (!m_runtime->parser)
        return false;
    m_runtime->parser->pParser->rec->displayRecognitionError = &NoteRecognitionError;

    CFirstError first;
    first.text = text;
    const CFirstErrorScope noting(first);
    const bool deepParentheses = NestedTooDeep(m_runtime->tokens);
    m_lexicalErrors = static_cast<int>(m_runtime->lexer->pLexer->rec->state->errorCount);
    if (deepParentheses) {
        m_tooDeep = true;
        char message[96];
        std::snprintf(message, sizeof message, ": more than %d nested parentheses or operators in a row",
                      kMaxParenthesesDepth);
        CFormulaReportScope::Report(Tessik::Core::IMessageLog::Warning,
                                    ("formula error in " + Excerpt(text) + message).c_str());
        return false;
    }

    FormulaParser_formula_return result = m_runtime->parser->formula(m_runtime->parser);
    m_syntaxErrors = static_cast<int>(m_runtime->parser->pParser->rec->state->errorCount);
    m_lexicalErrors = static_cast<int>(m_runtime->lexer->pLexer->rec->state->errorCount);
    m_root = result.tree;
    if (m_syntaxErrors != 0 || m_lexicalErrors != 0 || !m_root)
        ReportFirstError(text, first, m_syntaxErrors != 0 || !m_root);
    if (m_syntaxErrors != 0 || !m_root)
        return false;
    if (TreeTooDeep(GetRoot())) {
        m_tooDeep = true;
        char message[96];
        std::snprintf(message, sizeof message, ": expression nested deeper than %d levels", kMaxTreeDepth);
        CFormulaReportScope::Report(Tessik::Core::IMessageLog::Warning,
                                    ("formula error in " + Excerpt(text) + message).c_str());
        return false;
    }
    return true;
}
