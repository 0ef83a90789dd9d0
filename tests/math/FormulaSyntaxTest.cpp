// Tree shapes, token kinds and error counts of the formula grammar.
#include "math/FormulaSyntax.h"

#include "core/MessageLog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {
// Finds the name by the kind's offset from kParam, so the table must list the kinds in the order
// of their values, without gaps, from kParam to kNot. Kinds outside that range give null, which
// tells Shape to print the node's own text.
const char* KindName(int kind)
{
    static const char* const names[] = {"PARAM",     "NEGATE", "STRING", "OR",  "AND",  "EQUALS",
                                        "NOTEQUALS", "LTH",    "LTEQ",   "GT",  "GTEQ", "PLUS",
                                        "MINUS",     "MULT",   "DIV",    "MOD", "POW",  "NOT"};
    // kString lies inside the range but is a literal, so it is turned away here. Its table entry
    // is never returned; it only keeps the later names at their right offsets.
    if (kind == CFormulaNode::kString || kind < CFormulaNode::kParam || kind > CFormulaNode::kNot)
        return nullptr;
    return names[kind - CFormulaNode::kParam];
}

// Operators and imaginary nodes by kind name, everything else by text: «1+x» is PLUS(1,PARAM(x)).
std::string Shape(CFormulaNode node)
{
    // Goes by kind rather than text because operators have several spellings: "x <> 1" and "x !=
    // 1" must both give NOTEQUALS(PARAM(x),1).
    const char* name = KindName(node.GetKind());
    std::string shape = name ? name : node.GetText();
    // A node without children gets no parentheses, so the call "f()" has the shape "f", while a
    // plain name "f" would be PARAM(f).
    if (node.GetChildCount() > 0) {
        shape += "(";
        for (int i = 0; i < node.GetChildCount(); ++i)
            shape += (i ? "," : "") + Shape(node.GetChild(i));
        shape += ")";
    }
    return shape;
}

// A formula and the exact string Shape must give for its tree.
struct ShapeCase
{
    const char* text;
    const char* shape;
};

class FormulaShape : public testing::TestWithParam<ShapeCase>
{};

// Parse must succeed without counting a syntax error before the tree is compared. The ASSERT stops
// the case there, so Shape never walks the tree of a refused formula.
TEST_P(FormulaShape, ParsesToTree)
{
    CFormulaSyntax syntax;
    ASSERT_TRUE(syntax.Parse(GetParam().text)) << GetParam().text;
    EXPECT_EQ(syntax.GetSyntaxErrorCount(), 0);
    EXPECT_EQ(Shape(syntax.GetRoot()), GetParam().shape) << GetParam().text;
}

// The shapes fix some rules that differ from common notation. The minus sign binds tighter than
// the power, so "-2^2" is (-2)^2, and powers group from the left, so "2^3^2" is (2^3)^2. Order
// comparisons bind tighter than equality, and arithmetic binds tighter than both. Keywords are
// case-sensitive: "OR" and "True" are ordinary names.
INSTANTIATE_TEST_SUITE_P(
    Grammar, FormulaShape,
    testing::Values(
        // Precedence and associativity.
        ShapeCase{"1+2*3", "PLUS(1,MULT(2,3))"}, ShapeCase{"(1+2) * 3", "MULT(PLUS(1,2),3)"},
        ShapeCase{"a - b - c", "MINUS(MINUS(PARAM(a),PARAM(b)),PARAM(c))"}, ShapeCase{"2^3^2", "POW(POW(2,3),2)"},
        ShapeCase{"-2^2", "POW(NEGATE(2),2)"}, ShapeCase{"-x^2", "POW(NEGATE(PARAM(x)),2)"},
        ShapeCase{"2 * -3", "MULT(2,NEGATE(3))"}, ShapeCase{"a or b and c", "OR(PARAM(a),AND(PARAM(b),PARAM(c)))"},
        ShapeCase{"a or b || c", "OR(OR(PARAM(a),PARAM(b)),PARAM(c))"},
        ShapeCase{"not a and b", "AND(NOT(PARAM(a)),PARAM(b))"}, ShapeCase{"1 < 2 < 3", "LTH(LTH(1,2),3)"},
        ShapeCase{"a == b != c", "NOTEQUALS(EQUALS(PARAM(a),PARAM(b)),PARAM(c))"},
        ShapeCase{"a + b < c * d == e", "EQUALS(LTH(PLUS(PARAM(a),PARAM(b)),MULT(PARAM(c),PARAM(d))),PARAM(e))"},
        ShapeCase{"7 % 3 / 2", "DIV(MOD(7,3),2)"},
        // Every operator spelling.
        ShapeCase{"x <> 1", "NOTEQUALS(PARAM(x),1)"}, ShapeCase{"x != 1", "NOTEQUALS(PARAM(x),1)"},
        ShapeCase{"x = 1", "EQUALS(PARAM(x),1)"}, ShapeCase{"x == 1", "EQUALS(PARAM(x),1)"},
        ShapeCase{"a<=b>=c<d>e", "GT(LTH(GTEQ(LTEQ(PARAM(a),PARAM(b)),PARAM(c)),PARAM(d)),PARAM(e))"},
        ShapeCase{"a&&b||!c", "OR(AND(PARAM(a),PARAM(b)),NOT(PARAM(c)))"},
        ShapeCase{"x and y", "AND(PARAM(x),PARAM(y))"}, ShapeCase{"true and not false", "AND(true,NOT(false))"},
        // Prefix operators apply to a parenthesised expression.
        ShapeCase{"-(-x)", "NEGATE(NEGATE(PARAM(x)))"}, ShapeCase{"!(not x)", "NOT(NOT(PARAM(x)))"},
        // Calls and names.
        ShapeCase{"min(a, b)", "min(PARAM(a),PARAM(b))"}, ShapeCase{"f()", "f"},
        ShapeCase{"if(x > 0.5, 1, 0)", "if(GT(PARAM(x),0.5),1,0)"}, ShapeCase{"sin(cos(x))", "sin(cos(PARAM(x)))"},
        ShapeCase{"dsp.input0 + $gain * a[1] - _x2",
                  "MINUS(PLUS(PARAM(dsp.input0),MULT(PARAM($gain),PARAM(a[1]))),PARAM(_x2))"},
        // Keywords only where no identifier character follows.
        ShapeCase{"order + andy + note", "PLUS(PLUS(PARAM(order),PARAM(andy)),PARAM(note))"},
        ShapeCase{"true1 * or.x", "MULT(PARAM(true1),PARAM(or.x))"},
        ShapeCase{"OR + True + NOT", "PLUS(PLUS(PARAM(OR),PARAM(True)),PARAM(NOT))"},
        // Literals keep their text as written.
        ShapeCase{".5 + 1.5", "PLUS(.5,1.5)"}, ShapeCase{"'it\\'s'", "'it\\'s'"},
        ShapeCase{"'\\u00e9\\n\\t\\\\' + '\xc3\xa9'", "PLUS('\\u00e9\\n\\t\\\\','\xc3\xa9')"},
        ShapeCase{"#12:00#", "#12:00#"}, ShapeCase{"##", "##"},
        // White space of every kind is hidden.
        ShapeCase{" 1\t+\n2\f*\r3 ", "PLUS(1,MULT(2,3))"}));

// Checks the kind of the root node itself, which Shape hides for literals because it prints their
// text.
TEST(FormulaSyntax, LiteralsHaveTheirKinds)
{
    const struct
    {
        const char* text;
        int kind;
    } cases[] = {{"12", CFormulaNode::kInteger},    {".5", CFormulaNode::kFloat},   {"#1#", CFormulaNode::kDateTime},
                 {"false", CFormulaNode::kBoolean}, {"'s'", CFormulaNode::kString}, {"f(1)", CFormulaNode::kIdent},
                 {"x", CFormulaNode::kParam},       {"-x", CFormulaNode::kNegate}};
    for (const auto& c : cases) {
        CFormulaSyntax syntax;
        ASSERT_TRUE(syntax.Parse(c.text)) << c.text;
        EXPECT_EQ(syntax.GetRoot().GetKind(), c.kind) << c.text;
    }
    // One object parses twice here: after the second Parse, GetRoot must describe "-x" and nothing
    // of "x".
    CFormulaSyntax syntax;
    ASSERT_TRUE(syntax.Parse("x"));
    EXPECT_STREQ(syntax.GetRoot().GetText(), "PARAM");
    // A name is two nodes deep: an imaginary PARAM node with the identifier as its child. Shape
    // therefore prints PARAM(x).
    EXPECT_EQ(syntax.GetRoot().GetChild(0).GetKind(), CFormulaNode::kIdent);
    ASSERT_TRUE(syntax.Parse("-x"));
    EXPECT_STREQ(syntax.GetRoot().GetText(), "NEGATE");
    // NEGATE has one child, at index 0. Asking for the next one gives a null node, which a caller
    // can test with IsNull.
    EXPECT_TRUE(syntax.GetRoot().GetChild(1).IsNull());
}

// The three flags are independent. A formula with a lexical error can still be valid, as "?1+2"
// is, and "1." has errors of both sorts.
struct ErrorCase
{
    const char* text;
    // The expected return value of Parse.
    bool valid;
    bool syntaxError;
    bool lexicalError;
};

class FormulaErrors : public testing::TestWithParam<ErrorCase>
{};

// Compares only whether each count is zero, not its size, so a change in how many errors the
// parser counts while recovering does not fail these cases.
TEST_P(FormulaErrors, AreCounted)
{
    const ErrorCase& c = GetParam();
    CFormulaSyntax syntax;
    EXPECT_EQ(syntax.Parse(c.text), c.valid) << c.text;
    EXPECT_EQ(syntax.GetSyntaxErrorCount() > 0, c.syntaxError) << c.text;
    EXPECT_EQ(syntax.GetLexicalErrorCount() > 0, c.lexicalError) << c.text;
}

// In the lexical group the rest must still be a formula: "[1]" loses both brackets and leaves 1,
// which is valid. In the last group nothing usable is left, so the empty remainder adds a syntax
// error to the lexical one.
INSTANTIATE_TEST_SUITE_P(Grammar, FormulaErrors,
                         testing::Values(
                             // Prefix operators do not chain, and there is no unary plus.
                             ErrorCase{"--x", false, true, false}, ErrorCase{"!!x", false, true, false},
                             ErrorCase{"-!x", false, true, false}, ErrorCase{"not -x", false, true, false},
                             ErrorCase{"+1", false, true, false},
                             // A name followed by anything but an operator, ")", "," or the end.
                             ErrorCase{"a b", false, true, false}, ErrorCase{"a 1", false, true, false},
                             ErrorCase{"x andy", false, true, false}, ErrorCase{"1e3", false, true, false},
                             ErrorCase{"1.5.2", false, true, false},
                             // Incomplete texts.
                             ErrorCase{"", false, true, false}, ErrorCase{"   ", false, true, false},
                             ErrorCase{"1 +", false, true, false}, ErrorCase{"(1", false, true, false},
                             ErrorCase{"1)", false, true, false}, ErrorCase{"min(a b)", false, true, false},
                             ErrorCase{"or", false, true, false},
                             // Lexical errors: skipped, counted only by the lexer.
                             ErrorCase{"?1+2", true, false, true}, ErrorCase{"[1]", true, false, true},
                             ErrorCase{"\"a\"", true, false, true}, ErrorCase{"1 \x80+ 2", true, false, true},
                             ErrorCase{"1 \v+ 2", true, false, true}, ErrorCase{"a | b", true, false, true},
                             ErrorCase{"a & b", true, false, true},
                             // A lexical error that leaves nothing to parse.
                             ErrorCase{"1.", false, true, true}, ErrorCase{"'a", false, true, true},
                             ErrorCase{"'\t'", false, true, true}));

// Dropping the "?" must leave the tree of "1+2" untouched and count exactly one error.
TEST(FormulaSyntax, StrayCharacterIsSkipped)
{
    CFormulaSyntax syntax;
    ASSERT_TRUE(syntax.Parse("?1+2"));
    EXPECT_EQ(Shape(syntax.GetRoot()), "PLUS(1,2)");
    EXPECT_EQ(syntax.GetLexicalErrorCount(), 1);
}

// Null is refused outright and leaves a null root, unlike the empty text, which is parsed and
// counts a syntax error.
TEST(FormulaSyntax, NullTextIsNotParsed)
{
    CFormulaSyntax syntax;
    EXPECT_FALSE(syntax.Parse(nullptr));
    EXPECT_TRUE(syntax.GetRoot().IsNull());
}

// Covers three ways to nest too deeply: parentheses, operator chains and runs of prefix signs.
// Each must make Parse return false with IsTooDeep set, which sets such a formula apart from one
// with a plain syntax error.
TEST(FormulaSyntax, DeepNestingIsRefusedWithoutRecursing)
{
    const int limit = CFormulaSyntax::kMaxParenthesesDepth;
    // nested(2) is "((1))": the depth counts pairs of parentheses.
    auto nested = [](int depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); };
    CFormulaSyntax syntax;
    // The limit itself is still accepted and one more is refused, which pins the boundary from
    // both sides.
    EXPECT_TRUE(syntax.Parse(nested(limit).c_str()));
    EXPECT_FALSE(syntax.Parse(nested(limit + 1).c_str()));
    EXPECT_TRUE(syntax.IsTooDeep());
    // Far beyond any stack: refused from the token count alone.
    EXPECT_FALSE(syntax.Parse(nested(1000000).c_str()));
    EXPECT_TRUE(syntax.IsTooDeep());

    // The parentheses of calls count too. These are never closed, yet the answer must be "too
    // deep", so the check cannot wait for the matching ")".
    std::string calls;
    for (int i = 0; i < 100000; ++i)
        calls += "sin(";
    EXPECT_FALSE(syntax.Parse(calls.c_str()));
    EXPECT_TRUE(syntax.IsTooDeep());

    // Operator chains nest in the tree without parentheses.
    std::string chain = "1";
    // Addition groups from the left, so each "+1" puts another PLUS above the tree so far. With
    // kMaxTreeDepth of them over the first 1, the tree is one level deeper than the limit.
    for (int i = 0; i < CFormulaSyntax::kMaxTreeDepth; ++i)
        chain += "+1";
    EXPECT_FALSE(syntax.Parse(chain.c_str()));
    EXPECT_TRUE(syntax.IsTooDeep());
    // The chain is grammatical, so depth alone refuses it and no syntax error is counted.
    EXPECT_EQ(syntax.GetSyntaxErrorCount(), 0);
    // Cutting the leading "1+" removes one operator and brings the tree back to the limit. The
    // same object accepts it, and IsTooDeep must not keep its value from the refused text.
    EXPECT_TRUE(syntax.Parse(chain.substr(2).c_str()));
    EXPECT_FALSE(syntax.IsTooDeep());

    // Runs of operators recover slowly from their syntax errors; two in a row are valid.
    EXPECT_TRUE(syntax.Parse("1 - -2"));
    // The variant with a blank checks that white space between the signs does not break up the
    // run.
    for (const char* sign : {"-", "- ", "!"}) {
        std::string signs;
        for (int i = 0; i < 10000; ++i)
            signs += sign;
        EXPECT_FALSE(syntax.Parse((signs + "1").c_str())) << sign;
        EXPECT_TRUE(syntax.IsTooDeep()) << sign;
    }
}
} // namespace

namespace {
// Keeps the type and text of each message in order of arrival and drops the last argument, which
// these tests do not compare.
struct CReports : Tessik::Core::IMessageLog
{
    void LogMessage(int type, const char* text, int) override { entries.emplace_back(type, text); }
    std::vector<std::pair<int, std::string>> entries;
};
} // namespace

// One report a formula, in the system's words: what, the formula and the 1-based column; a formula the parser
// recovered from is information, an invalid one a warning.
TEST(FormulaSyntax, EachFormulaReportsItsFirstErrorOnce)
{
    using Tessik::Core::IMessageLog;
    // Columns count from 1 and may point just past the text: "1 +" has three characters, so its
    // unexpected end is at column 4.
    struct Case
    {
        const char* text;
        int type;
        const char* report;
    } const cases[] = {
        {"?1+1", IMessageLog::Information, "formula '?1+1' at column 1: unexpected character '?', skipped"},
        {"1 + [2]", IMessageLog::Information, "formula '1 + [2]' at column 5: unexpected character '[', skipped"},
        {"1 +", IMessageLog::Warning, "formula error in '1 +' at column 4: unexpected end of the formula"},
        {"(1", IMessageLog::Warning, "formula error in '(1' at column 3: missing ')'"},
        {"1)", IMessageLog::Warning, "formula error in '1)' at column 2: unexpected ')'"},
        {"1 * (2 +)", IMessageLog::Warning, "formula error in '1 * (2 +)' at column 9: unexpected ')'"},
        {"", IMessageLog::Warning, "formula error in '' at column 1: unexpected end of the formula"},
        {"'a", IMessageLog::Warning, "formula error in ''a' at column 3: unexpected end of the formula"},
        // A lone half of "||" or "&&" takes what follows with it: a warning that names it and where it stands.
        {"1 | 2", IMessageLog::Warning,
         "formula '1 | 2' at column 3: lone '|' (write '||' or 'or'), skipped with what follows"},
        {"a & b", IMessageLog::Warning,
         "formula 'a & b' at column 3: lone '&' (write '&&' or 'and'), skipped with what follows"},
        {"1|", IMessageLog::Warning,
         "formula '1|' at column 2: lone '|' (write '||' or 'or'), skipped with what follows"},
    };
    for (const Case& c : cases) {
        // A new log for each case, declared outside the block so that it outlives both scopes that
        // were given its address.
        CReports log;
        {
            const CFormulaReportScope scope(&log);
            CFormulaSyntax syntax;
            syntax.Parse(c.text);
            // Read again in a scope of its own over the same log, as a skin's attribute inside its document.
            const CFormulaReportScope inner(&log);
            // The second parse must add nothing: the inner scope names the same log, which has
            // already heard of this formula.
            syntax.Parse(c.text);
        }
        // An ASSERT, since the lines below index the first entry.
        ASSERT_EQ(log.entries.size(), 1u) << c.text;
        EXPECT_EQ(log.entries[0].first, c.type) << c.text;
        EXPECT_EQ(log.entries[0].second, c.report) << c.text;
    }
    // A valid formula reports nothing; another log hears of the same formula again.
    CReports log;
    // Declared before the scopes, so it is destroyed after them.
    CReports other;
    {
        const CFormulaReportScope scope(&log);
        CFormulaSyntax syntax;
        EXPECT_TRUE(syntax.Parse("1 + 2"));
        EXPECT_TRUE(syntax.Parse("?2"));
        // From here on reports go to the other log. "?2" was already reported to the first one,
        // but that must not silence it here, so each log ends with one entry.
        const CFormulaReportScope inner(&other);
        EXPECT_TRUE(syntax.Parse("?2"));
    }
    EXPECT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(other.entries.size(), 1u);
}
