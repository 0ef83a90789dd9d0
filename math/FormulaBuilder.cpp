/*
 * Turns formula text into a tree of function objects. Build parses the text and BuildNode picks a
 * builder method by node kind; operands are built before the node that joins them, and
 * TFormulaKinds supplies the matching classes for constants, curves and surfaces. A null from any
 * step travels up and fails the whole formula, while the parts already built are deleted on the
 * way. The parametrized builders turn names their base does not know into parameters of the
 * function being built.
 */
#include "math/FormulaBuilder.h"

#include "math/Constants.h"
#include "math/FunctionProxy.h"
#include "math/FunctionsCombination.h"
#include "math/FunctionsComposition.h"
#include "math/IfFunction.h"
#include "math/StatelessFunctions.h"

#include <cstring>
#include <exception>

using namespace Tessik::Math;
using Tessik::Core::CCharString;

namespace {
constexpr double kPi = 3.141592653589793;

// The one-variable kinds that formulas call by name.
const IFunction* FindUnaryFunction(const char* name)
{
    // The names are matched exactly, including case. The getters return shared prototypes, so a
    // caller must clone the result before putting it into a tree, which deletes its operands.
    static const struct
    {
        const char* name;
        const IFunction& (*prototype)();
    } functions[] = {{"exp", GetExpFunction},     {"log", GetLogFunction},   {"cosh", GetCoshFunction},
                     {"sinh", GetSinhFunction},   {"tanh", GetTanhFunction}, {"sqrt", GetSquareRootFunction},
                     {"cos", GetCosFunction},     {"sin", GetSinFunction},   {"tan", GetTanFunction},
                     {"floor", GetFloorFunction}, {"ceil", GetCeilFunction}, {"round", GetRoundFunction},
                     {"abs", GetAbsFunction}};
    for (const auto& f : functions)
        if (std::strcmp(f.name, name) == 0)
            return &f.prototype();
    return nullptr;
}

// As with the one-variable kinds, the result is a shared prototype to be cloned. "if" is not found
// here, because it takes three operands and is built separately.
const IBinaryFunction* FindBinaryFunction(const char* name)
{
    if (std::strcmp(name, "min") == 0)
        return &GetMinFunction();
    if (std::strcmp(name, "max") == 0)
        return &GetMaxFunction();
    if (std::strcmp(name, "bitvalue") == 0)
        return &GetBitValueFunction();
    return nullptr;
}

// The operator kind of a node of two operands.
const IBinaryFunction* FindOperator(int kind)
{
    switch (kind) {
    case CFormulaNode::kOr:
        return &GetOrFunction();
    case CFormulaNode::kAnd:
        return &GetAndFunction();
    case CFormulaNode::kEquals:
        return &GetEqualityFunction();
    case CFormulaNode::kNotEquals:
        return &GetNotEqualFunction();
    case CFormulaNode::kLowerThan:
        return &GetLowerThanFunction();
    case CFormulaNode::kLowerThanEqual:
        return &GetLowerThanEqualFunction();
    case CFormulaNode::kGreaterThan:
        return &GetGreaterThanFunction();
    case CFormulaNode::kGreaterThanEqual:
        return &GetGreaterThanEqualFunction();
    case CFormulaNode::kPlus:
        return &GetSumFunction();
    case CFormulaNode::kMinus:
        return &GetDifferenceFunction();
    case CFormulaNode::kMult:
        return &GetProductFunction();
    case CFormulaNode::kDiv:
        return &GetDivisionFunction();
    case CFormulaNode::kMod:
        return &GetModuloFunction();
    case CFormulaNode::kPow:
        return &GetPowerFunction();
    // Kinds that are not operators of two operands end here; BuildNode turns the null into a
    // failed formula.
    default:
        return nullptr;
    }
}
} // namespace

IConstant* TFormulaKinds<IConstant>::Constant(double value)
{
    return new CConstant(value);
}
// The new node takes over its operands and the operation; the builder methods give up their
// ownership right after this returns. The other factories with operands work the same way.
IConstant* TFormulaKinds<IConstant>::Combination(IConstant* first, IConstant* second, IBinaryFunction* operation)
{
    return new CConstantsCombination(first, second, operation, true);
}
IConstant* TFormulaKinds<IConstant>::Composition(IFunction* operation, IConstant* inner)
{
    return new CConstantComposition(operation, inner, true);
}
IConstant* TFormulaKinds<IConstant>::If(IConstant* condition, IConstant* whenTrue, IConstant* whenFalse)
{
    return new CConstantsIf(condition, whenTrue, whenFalse, true);
}

IFunction* TFormulaKinds<IFunction>::Constant(double value)
{
    return new CConstantFunction(value);
}
IFunction* TFormulaKinds<IFunction>::Combination(IFunction* first, IFunction* second, IBinaryFunction* operation)
{
    return new CFunctionsCombination(first, second, operation, true);
}
IFunction* TFormulaKinds<IFunction>::Composition(IFunction* operation, IFunction* inner)
{
    // The argument first, then the function applied to its value.
    auto composition = new CFunctionsComposition(2, true);
    composition->SetFunction(0, inner);
    composition->SetFunction(1, operation);
    return composition;
}
IFunction* TFormulaKinds<IFunction>::If(IFunction* condition, IFunction* whenTrue, IFunction* whenFalse)
{
    return new CFunctionsIf(condition, whenTrue, whenFalse, true);
}

IBinaryFunction* TFormulaKinds<IBinaryFunction>::Constant(double value)
{
    return new CConstantBinaryFunction(value);
}
IBinaryFunction* TFormulaKinds<IBinaryFunction>::Combination(IBinaryFunction* first, IBinaryFunction* second,
                                                             IBinaryFunction* operation)
{
    return new CBinaryFunctionsCombination(first, second, operation, true);
}
IBinaryFunction* TFormulaKinds<IBinaryFunction>::Composition(IFunction* operation, IBinaryFunction* inner)
{
    return new CBinaryFunctionComposition(operation, inner, true);
}
IBinaryFunction* TFormulaKinds<IBinaryFunction>::If(IBinaryFunction* condition, IBinaryFunction* whenTrue,
                                                    IBinaryFunction* whenFalse)
{
    return new CBinaryFunctionsIf(condition, whenTrue, whenFalse, true);
}

// Returns null for null text, a syntax error or a node that cannot be built, and also when a
// standard exception is thrown on the way. The caller owns the result.
template <class T>
T* TLocalFormulaBuilder<T>::Build(const char* text)
{
    if (!text)
        return nullptr;
    // The syntax object frees the runtime's parser, streams and tree, whatever happens.
    CFormulaSyntax syntax;
    try {
        if (!syntax.Parse(text))
            return nullptr;
        // The walk has to finish while the syntax object lives, since that object frees the tree
        // the nodes come from.
        return BuildNode(syntax.GetRoot());
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Chooses the builder by node kind. For a sum of 2 and x in a curve of x, the plus node leads to
// BuildBinaryOperation, whose operands become a constant 2 and a clone of the identity;
// Combination joins them with a clone of the sum function.
template <class T>
T* TLocalFormulaBuilder<T>::BuildNode(CFormulaNode node)
{
    const int kind = node.GetKind();
    switch (kind) {
    case CFormulaNode::kParam:
        return BuildParameter(node);
    case CFormulaNode::kNegate:
        return BuildUnaryOperation(node, GetNegateFunction().Clone());
    case CFormulaNode::kNot:
        return BuildUnaryOperation(node, GetNotFunction().Clone());
    case CFormulaNode::kInteger:
    case CFormulaNode::kFloat: {
        double value = 0.0;
        // A literal that does not convert fails the formula instead of counting as 0.
        if (!CCharString(node.GetText()).ToDouble(value))
            return nullptr;
        return TFormulaKinds<T>::Constant(value);
    }
    case CFormulaNode::kBoolean:
        // Truth values are plain numbers, so they can also take part in arithmetic: true + 1
        // combines 1.0 and 1.0.
        if (std::strcmp(node.GetText(), "true") == 0)
            return TFormulaKinds<T>::Constant(1.0);
        if (std::strcmp(node.GetText(), "false") == 0)
            return TFormulaKinds<T>::Constant(0.0);
        return nullptr;
    // A call carries the function's name in its own text and the arguments as children, whereas a
    // kParam node has its name in a child.
    case CFormulaNode::kIdent:
        return BuildFunctionCall(node);
    default:
        // String and date literals are valid syntax, but no formula holding one can be built.
        if (const IBinaryFunction* operation = FindOperator(kind))
            return BuildBinaryOperation(node, operation->Clone());
        return nullptr;
    }
}

// Takes ownership of the operation at once, so callers can hand over a fresh clone and need not
// delete it, whichever return is taken.
template <class T>
T* TLocalFormulaBuilder<T>::BuildBinaryOperation(CFormulaNode node, IBinaryFunction* operation)
{
    std::unique_ptr<IBinaryFunction> owned(operation);
    if (!operation || node.GetChildCount() != 2)
        return nullptr;
    // The order of the operands matters for kinds such as minus, division and power: child 0 is
    // the left one. After a failure the other operand is not built.
    std::unique_ptr<T> first = Walk(node.GetChild(0));
    if (!first)
        return nullptr;
    std::unique_ptr<T> second = Walk(node.GetChild(1));
    if (!second)
        return nullptr;
    T* result = TFormulaKinds<T>::Combination(first.get(), second.get(), owned.get());
    // Ownership is given up only after Combination has returned; if it throws, the operands and
    // the operation are still deleted here.
    first.release();
    second.release();
    owned.release();
    return result;
}

// The counterpart for one operand, with the same ownership rule. It serves negation, logical not
// and every named function of one argument.
template <class T>
T* TLocalFormulaBuilder<T>::BuildUnaryOperation(CFormulaNode node, IFunction* operation)
{
    std::unique_ptr<IFunction> owned(operation);
    if (!operation || node.GetChildCount() != 1)
        return nullptr;
    std::unique_ptr<T> inner = Walk(node.GetChild(0));
    if (!inner)
        return nullptr;
    T* result = TFormulaKinds<T>::Composition(owned.get(), inner.get());
    inner.release();
    owned.release();
    return result;
}

template <class T>
T* TLocalFormulaBuilder<T>::BuildFunctionCall(CFormulaNode node)
{
    // The number of arguments decides where a name is looked up, so min with one argument is
    // sought among the one-variable functions, not found as the minimum. Calls with none or more
    // than three arguments fail.
    switch (node.GetChildCount()) {
    case 1:
        return BuildUnaryFunctionCall(node);
    case 2:
        return BuildBinaryFunctionCall(node);
    case 3:
        return BuildTernaryFunctionCall(node);
    default:
        return nullptr;
    }
}

template <class T>
T* TLocalFormulaBuilder<T>::BuildParameter(CFormulaNode node)
{
    if (node.GetChildCount() != 1)
        return nullptr;
    const CCharString name(node.GetChild(0).GetText());
    // Tested first: a variable named pi cannot be used.
    if (name == "pi")
        return TFormulaKinds<T>::Constant(kPi);
    // What a name means depends on the builder: each one overrides this step and returns null for
    // names it does not know.
    return BuildVariable(name);
}

template <class T>
T* TLocalFormulaBuilder<T>::BuildUnaryFunctionCall(CFormulaNode node)
{
    const IFunction* function = FindUnaryFunction(node.GetText());
    return function ? BuildUnaryOperation(node, function->Clone()) : nullptr;
}

template <class T>
T* TLocalFormulaBuilder<T>::BuildBinaryFunctionCall(CFormulaNode node)
{
    const IBinaryFunction* function = FindBinaryFunction(node.GetText());
    return function ? BuildBinaryOperation(node, function->Clone()) : nullptr;
}

// Handles if(condition, a, b). All three parts are built as the same kind T, so in a curve the
// condition may depend on the variable, as in if(x < 0, 0, x), and a part that cannot be built
// fails the formula even if its branch would not be chosen.
template <class T>
T* TLocalFormulaBuilder<T>::BuildTernaryFunctionCall(CFormulaNode node)
{
    if (node.GetChildCount() != 3 || std::strcmp(node.GetText(), "if") != 0)
        return nullptr;
    std::unique_ptr<T> condition = Walk(node.GetChild(0));
    if (!condition)
        return nullptr;
    std::unique_ptr<T> whenTrue = Walk(node.GetChild(1));
    if (!whenTrue)
        return nullptr;
    std::unique_ptr<T> whenFalse = Walk(node.GetChild(2));
    if (!whenFalse)
        return nullptr;
    // As with the other operations, the parts are released only once the new node holds them.
    T* result = TFormulaKinds<T>::If(condition.get(), whenTrue.get(), whenFalse.get());
    condition.release();
    whenTrue.release();
    whenFalse.release();
    return result;
}

// A constant formula has no variables, so pi is the one name it accepts.
IConstant* CConstantFormulaBuilder::BuildVariable(const CCharString&)
{
    return nullptr;
}

CFunctionFormulaBuilder::CFunctionFormulaBuilder(const char* variable) : m_variable(variable)
{
}

IFunction* CFunctionFormulaBuilder::BuildVariable(const CCharString& name)
{
    // Each occurrence gets a clone of its own, because the tree deletes its nodes one by one; x *
    // x holds two identity objects.
    return name == m_variable ? GetIdentityFunction().Clone() : nullptr;
}

CBinaryFunctionFormulaBuilder::CBinaryFunctionFormulaBuilder(const char* first, const char* second)
    : m_first(first), m_second(second)
{
}

// Takes effect for the next Build; trees built before contain cloned functions and not the names.
void CBinaryFunctionFormulaBuilder::SetVariables(const char* first, const char* second)
{
    m_first = first;
    m_second = second;
}

IBinaryFunction* CBinaryFunctionFormulaBuilder::BuildVariable(const CCharString& name)
{
    // When both names are equal the first wins.
    if (name == m_first)
        return GetXFunction().Clone();
    if (name == m_second)
        return GetYFunction().Clone();
    return nullptr;
}

// Builds the tree while m_function points to the new function, so that the overrides below can
// register parameters with it. Build turns standard exceptions into null, so the pointer is
// cleared after those failures too.
template <class T>
TIParametrizedFunction<T>* TParametrizedFunctionFormulaBuilder<T>::BuildParametrized(const char* text)
{
    std::unique_ptr<TParametrizedFunction<T>> function(new TParametrizedFunction<T>());
    m_function = function.get();
    T* tree = this->Build(text);
    m_function = nullptr;
    // A failed walk has already deleted its nodes, including placeholders registered with the
    // function, so the function is dropped as well.
    if (!tree)
        return nullptr;
    function->SetFunction(tree);
    return function.release();
}

// Names the base resolves, such as pi, take precedence; only the others become parameters. In a *
// x with x as the variable, x stays the variable and a gets a placeholder, which holds 0 until a
// value is set.
template <class T>
T* TParametrizedFunctionFormulaBuilder<T>::BuildParameter(CFormulaNode node)
{
    if (T* known = Base::BuildParameter(node))
        return known;
    // A node without exactly one child yields an empty name and is rejected by the next test, as
    // is any unknown name while no parametrized function is being built.
    const char* name = node.GetChildCount() == 1 ? node.GetChild(0).GetText() : "";
    if (!*name || !m_function)
        return nullptr;
    // Every occurrence has its own placeholder; all of them receive the parameter's value.
    auto* placeholder = new typename TParametrizedFunction<T>::CPlaceholder(0.0);
    m_function->AddConstantParameter(name, placeholder);
    return placeholder;
}

template <class T>
T* TParametrizedFunctionFormulaBuilder<T>::BuildUnaryFunctionCall(CFormulaNode node)
{
    if (T* known = Base::BuildUnaryFunctionCall(node))
        return known;
    const char* name = node.GetText();
    if (node.GetChildCount() != 1 || !*name || !m_function)
        return nullptr;
    // The proxy stands in the tree where the function will be called. It is registered first
    // because BuildUnaryOperation takes ownership of it; m_function learns its address while the
    // tree owns the object.
    auto* proxy = new CFunctionProxy();
    m_function->AddFunctionParameter(name, proxy);
    return this->BuildUnaryOperation(node, proxy);
}

// The same scheme for two arguments: f(x, 2) with an unknown f registers a proxy under "f" and
// combines x and 2 through it.
template <class T>
T* TParametrizedFunctionFormulaBuilder<T>::BuildBinaryFunctionCall(CFormulaNode node)
{
    if (T* known = Base::BuildBinaryFunctionCall(node))
        return known;
    const char* name = node.GetText();
    if (node.GetChildCount() != 2 || !*name || !m_function)
        return nullptr;
    auto* proxy = new CBinaryFunctionProxy();
    m_function->AddBinaryFunctionParameter(name, proxy);
    return this->BuildBinaryOperation(node, proxy);
}

// The template bodies live in this source file, so other sources can link only against the kinds
// instantiated here. A new result kind needs a TFormulaKinds specialisation and its own lines in
// this list.
template class TLocalFormulaBuilder<IConstant>;
template class TLocalFormulaBuilder<IFunction>;
template class TLocalFormulaBuilder<IBinaryFunction>;
template class TParametrizedFunctionFormulaBuilder<IConstant>;
template class TParametrizedFunctionFormulaBuilder<IFunction>;
template class TParametrizedFunctionFormulaBuilder<IBinaryFunction>;
