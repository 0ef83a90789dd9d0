// The formula builders: walk the syntax tree of a formula text and create one function object per
// node, for constants, curves of one named variable and surfaces of two, plain or parametrized.
// Nothing is folded: «1+2» becomes a combination that adds two constants at every evaluation.
#pragma once

#include "core/CharString.h"
#include "math/FormulaSyntax.h"
#include "math/Functions.h"
#include "math/ParametrizedFunction.h"

#include <memory>

// What each kind of formula is built from: its constant, combination, composition and "if".
template <class T>
struct TFormulaKinds;

template <>
struct TFormulaKinds<Tessik::Math::IConstant>
{
    static Tessik::Math::IConstant* Constant(double value);
    static Tessik::Math::IConstant* Combination(Tessik::Math::IConstant* first, Tessik::Math::IConstant* second,
                                                Tessik::Math::IBinaryFunction* operation);
    static Tessik::Math::IConstant* Composition(Tessik::Math::IFunction* operation, Tessik::Math::IConstant* inner);
    static Tessik::Math::IConstant* If(Tessik::Math::IConstant* condition, Tessik::Math::IConstant* whenTrue,
                                       Tessik::Math::IConstant* whenFalse);
};

template <>
struct TFormulaKinds<Tessik::Math::IFunction>
{
    static Tessik::Math::IFunction* Constant(double value);
    static Tessik::Math::IFunction* Combination(Tessik::Math::IFunction* first, Tessik::Math::IFunction* second,
                                                Tessik::Math::IBinaryFunction* operation);
    static Tessik::Math::IFunction* Composition(Tessik::Math::IFunction* operation, Tessik::Math::IFunction* inner);
    static Tessik::Math::IFunction* If(Tessik::Math::IFunction* condition, Tessik::Math::IFunction* whenTrue,
                                       Tessik::Math::IFunction* whenFalse);
};

template <>
struct TFormulaKinds<Tessik::Math::IBinaryFunction>
{
    static Tessik::Math::IBinaryFunction* Constant(double value);
    static Tessik::Math::IBinaryFunction* Combination(Tessik::Math::IBinaryFunction* first,
                                                      Tessik::Math::IBinaryFunction* second,
                                                      Tessik::Math::IBinaryFunction* operation);
    static Tessik::Math::IBinaryFunction* Composition(Tessik::Math::IFunction* operation,
                                                      Tessik::Math::IBinaryFunction* inner);
    static Tessik::Math::IBinaryFunction* If(Tessik::Math::IBinaryFunction* condition,
                                             Tessik::Math::IBinaryFunction* whenTrue,
                                             Tessik::Math::IBinaryFunction* whenFalse);
};

// The tree walk. Every operation returns a new object owned by the caller, or null when the node
// cannot be built; a null anywhere makes the whole build null.
template <class T>
class TLocalFormulaBuilder
{
public:
    virtual ~TLocalFormulaBuilder() = default;

    // Parses and walks text; null for a null text, a syntax error, excessive nesting or any
    // node that cannot be built. Lexical errors alone do not make a text invalid.
    T* Build(const char* text);
    T* BuildNode(CFormulaNode node);
    // Takes operation over, also when the node cannot be built.
    T* BuildBinaryOperation(CFormulaNode node, Tessik::Math::IBinaryFunction* operation);
    T* BuildFunctionCall(CFormulaNode node);

    virtual T* BuildParameter(CFormulaNode node);
    // Takes operation over, also when the node cannot be built.
    virtual T* BuildUnaryOperation(CFormulaNode node, Tessik::Math::IFunction* operation);
    virtual T* BuildUnaryFunctionCall(CFormulaNode node);
    virtual T* BuildBinaryFunctionCall(CFormulaNode node);
    virtual T* BuildTernaryFunctionCall(CFormulaNode node);

protected:
    // The object a variable name stands for, or null; "pi" is decided before.
    virtual T* BuildVariable(const Tessik::Core::CCharString& name) = 0;

private:
    std::unique_ptr<T> Walk(CFormulaNode node) { return std::unique_ptr<T>(BuildNode(node)); }
};

class CConstantFormulaBuilder : public TLocalFormulaBuilder<Tessik::Math::IConstant>
{
protected:
    Tessik::Math::IConstant* BuildVariable(const Tessik::Core::CCharString& name) override;
};

class CFunctionFormulaBuilder : public TLocalFormulaBuilder<Tessik::Math::IFunction>
{
public:
    explicit CFunctionFormulaBuilder(const char* variable = "x");
    void SetVariable(const char* variable) { m_variable = variable; }

protected:
    Tessik::Math::IFunction* BuildVariable(const Tessik::Core::CCharString& name) override;

private:
    Tessik::Core::CCharString m_variable;
};

class CBinaryFunctionFormulaBuilder : public TLocalFormulaBuilder<Tessik::Math::IBinaryFunction>
{
public:
    CBinaryFunctionFormulaBuilder(const char* first = "x", const char* second = "y");
    void SetVariables(const char* first, const char* second);

protected:
    Tessik::Math::IBinaryFunction* BuildVariable(const Tessik::Core::CCharString& name) override;

private:
    Tessik::Core::CCharString m_first;
    Tessik::Core::CCharString m_second;
};

template <class T>
struct TPlainFormulaBuilder;
template <>
struct TPlainFormulaBuilder<Tessik::Math::IConstant>
{
    using Type = CConstantFormulaBuilder;
};
template <>
struct TPlainFormulaBuilder<Tessik::Math::IFunction>
{
    using Type = CFunctionFormulaBuilder;
};
template <>
struct TPlainFormulaBuilder<Tessik::Math::IBinaryFunction>
{
    using Type = CBinaryFunctionFormulaBuilder;
};

// Every other name becomes a scalar parameter, an unknown one-argument call a curve parameter and
// an unknown two-argument call a surface parameter, registered in the function being filled.
template <class T>
class TParametrizedFunctionFormulaBuilder : public TPlainFormulaBuilder<T>::Type
{
public:
    using Base = typename TPlainFormulaBuilder<T>::Type;
    using Base::Base;

    // A new parametrized function holding the tree, or null; on failure nothing is kept.
    Tessik::Math::TIParametrizedFunction<T>* BuildParametrized(const char* text);

    T* BuildParameter(CFormulaNode node) override;
    T* BuildUnaryFunctionCall(CFormulaNode node) override;
    T* BuildBinaryFunctionCall(CFormulaNode node) override;

private:
    TParametrizedFunction<T>* m_function = nullptr;
};

class CParametrizedFunctionFormulaBuilder : public TParametrizedFunctionFormulaBuilder<Tessik::Math::IFunction>
{
public:
    using TParametrizedFunctionFormulaBuilder::TParametrizedFunctionFormulaBuilder;
};

class CParametrizedBinaryFunctionFormulaBuilder
    : public TParametrizedFunctionFormulaBuilder<Tessik::Math::IBinaryFunction>
{
public:
    using TParametrizedFunctionFormulaBuilder::TParametrizedFunctionFormulaBuilder;
};

extern template class TLocalFormulaBuilder<Tessik::Math::IConstant>;
extern template class TLocalFormulaBuilder<Tessik::Math::IFunction>;
extern template class TLocalFormulaBuilder<Tessik::Math::IBinaryFunction>;
extern template class TParametrizedFunctionFormulaBuilder<Tessik::Math::IConstant>;
extern template class TParametrizedFunctionFormulaBuilder<Tessik::Math::IFunction>;
extern template class TParametrizedFunctionFormulaBuilder<Tessik::Math::IBinaryFunction>;
