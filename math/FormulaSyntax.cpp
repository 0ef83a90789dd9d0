// Runs the generated formula lexer and parser on the ANTLR 3 C runtime.
#include "math/FormulaSyntax.h"

#include "core/MessageLog.h"

#include <cstdio>
#include <cstring>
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
thread_local Tessik::Core::IMessageLog* t_reportLog = nullptr;

void Report(const char* text)
{
    if (t_reportLog != nullptr)
        t_reportLog->LogMessage(Tessik::Core::IMessageLog::Warning, text, 0);
}

// In place of the runtime's own display, which writes to the standard error output of the host.
void ReportRecognitionError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8*)
{
    if (t_reportLog == nullptr)
        return;
    const pANTLR3_EXCEPTION exception = recognizer->state->exception;
    const char* what = exception != nullptr && exception->message != nullptr
                           ? static_cast<const char*>(exception->message)
                           : "unexpected input";
    const int column = exception != nullptr ? static_cast<int>(exception->charPositionInLine) + 1 : 0;
    char text[256];
    std::snprintf(text, sizeof text, "formula error at character %d: %s", column, what);
    Report(text);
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

CFormulaReportScope::CFormulaReportScope(Tessik::Core::IMessageLog* log) : m_previous(t_reportLog)
{
    t_reportLog = log;
}

CFormulaReportScope::~CFormulaReportScope()
{
    t_reportLog = m_previous;
}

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
    m_runtime->lexer->pLexer->rec->displayRecognitionError = &ReportRecognitionError;
    m_runtime->tokens = antlr3CommonTokenStreamSourceNew(1025, TOKENSOURCE(m_runtime->lexer));
    if (!m_runtime->tokens)
        return false;
    m_runtime->parser = FormulaParserNew(m_runtime->tokens);
    if (!m_runtime->parser)
        return false;
    m_runtime->parser->pParser->rec->displayRecognitionError = &ReportRecognitionError;

    const bool deepParentheses = NestedTooDeep(m_runtime->tokens);
    m_lexicalErrors = static_cast<int>(m_runtime->lexer->pLexer->rec->state->errorCount);
    if (deepParentheses) {
        m_tooDeep = true;
        char message[96];
        std::snprintf(message, sizeof message, "formula error: more than %d nested parentheses or operators in a row",
                      kMaxParenthesesDepth);
        Report(message);
        return false;
    }

    FormulaParser_formula_return result = m_runtime->parser->formula(m_runtime->parser);
    m_syntaxErrors = static_cast<int>(m_runtime->parser->pParser->rec->state->errorCount);
    m_lexicalErrors = static_cast<int>(m_runtime->lexer->pLexer->rec->state->errorCount);
    m_root = result.tree;
    if (m_syntaxErrors != 0 || !m_root)
        return false;
    if (TreeTooDeep(GetRoot())) {
        m_tooDeep = true;
        char message[96];
        std::snprintf(message, sizeof message, "formula error: expression nested deeper than %d levels", kMaxTreeDepth);
        Report(message);
        return false;
    }
    return true;
}
