// A function tree built from a formula, with the places where named parameter values go in.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/HashMap.h"
#include "core/Iterator.h"
#include "math/Constants.h"
#include "math/FunctionProxy.h"

namespace Tessik::Math {

template <class T>
class TIParametrizedFunction
{
public:
    virtual T* GetFunction() = 0;
    virtual bool SetConstantParameter(const char* name, double value) = 0;
    virtual bool SetFunctionParameter(const char* name, const IFunction& function) = 0;
    virtual bool SetBinaryFunctionParameter(const char* name, const IBinaryFunction& function) = 0;
    // New iterators over the parameter names, owned by the caller; delete them before the function changes.
    virtual Containers::IConstValueIterator<const char*>* GetConstantParameterNames() = 0;
    virtual Containers::IConstValueIterator<const char*>* GetFunctionParameterNames() = 0;
    virtual Containers::IConstValueIterator<const char*>* GetBinaryFunctionParameterNames() = 0;
    virtual ~TIParametrizedFunction() = default;
};

namespace Detail {

// The constant kind that stands for a scalar parameter in a tree of each kind.
template <class T>
struct TPlaceholderOf;
template <>
struct TPlaceholderOf<IConstant>
{
    using Type = CConstant;
};
template <>
struct TPlaceholderOf<IFunction>
{
    using Type = CConstantFunction;
};
template <>
struct TPlaceholderOf<IBinaryFunction>
{
    using Type = CConstantBinaryFunction;
};

// The names of a parameter map, in the map's own order.
template <class Map>
class TMapKeysIterator : public Containers::THashMapWalk<Containers::IConstValueIterator<const char*>, Map>
{
    using Walk = Containers::THashMapWalk<Containers::IConstValueIterator<const char*>, Map>;

public:
    explicit TMapKeysIterator(const Map& map) : Walk(map) {}

    const char* GetValue() const override
    {
        return this->m_current == this->m_map.end() ? nullptr : this->m_current->first.c_str();
    }
};

} // namespace Detail

} // namespace Tessik::Math

template <class T>
class TParametrizedFunction : public virtual Tessik::Math::TIParametrizedFunction<T>
{
public:
    using CPlaceholder = typename Tessik::Math::Detail::TPlaceholderOf<T>::Type;
    template <class P>
    using TParameterMap = std::unordered_map<std::string, std::vector<P*>>;
    using Iterator = Tessik::Containers::IConstValueIterator<const char*>;

    TParametrizedFunction() = default;
    TParametrizedFunction(const TParametrizedFunction&) = delete;
    TParametrizedFunction& operator=(const TParametrizedFunction&) = delete;

    ~TParametrizedFunction() override = default;

    // Takes the function.
    virtual void SetFunction(T* function)
    {
        if (function != m_function.get())
            m_function.reset(function);
    }

    // Registration by the formula builders while they walk the text, in the order of appearance.
    void AddConstantParameter(const char* name, CPlaceholder* placeholder) { m_constants[name].push_back(placeholder); }
    void AddFunctionParameter(const char* name, Tessik::Math::CFunctionProxy* proxy)
    {
        m_functions[name].push_back(proxy);
    }
    void AddBinaryFunctionParameter(const char* name, Tessik::Math::CBinaryFunctionProxy* proxy)
    {
        m_binaryFunctions[name].push_back(proxy);
    }

    T* GetFunction() override { return m_function.get(); }

    bool SetConstantParameter(const char* name, double value) override
    {
        const auto* list = Find(m_constants, name);
        if (!list)
            return false;
        bool set = false;
        for (CPlaceholder* placeholder : *list)
            if (placeholder) {
                placeholder->SetValue(value);
                set = true;
            }
        return set;
    }

    bool SetFunctionParameter(const char* name, const Tessik::Math::IFunction& function) override
    {
        return SetProxies(m_functions, name, function);
    }

    bool SetBinaryFunctionParameter(const char* name, const Tessik::Math::IBinaryFunction& function) override
    {
        return SetProxies(m_binaryFunctions, name, function);
    }

    Iterator* GetConstantParameterNames() override { return MakeIterator(m_constants); }
    Iterator* GetFunctionParameterNames() override { return MakeIterator(m_functions); }
    Iterator* GetBinaryFunctionParameterNames() override { return MakeIterator(m_binaryFunctions); }

private:
    template <class P>
    static const std::vector<P*>* Find(const TParameterMap<P>& map, const char* name)
    {
        if (!name)
            return nullptr;
        const auto found = map.find(name);
        return found == map.end() || found->second.empty() ? nullptr : &found->second;
    }

    // One clone for all proxies of the name: the first owns it, the others borrow it.
    template <class P, class F>
    static bool SetProxies(const TParameterMap<P>& map, const char* name, const F& function)
    {
        const auto* list = Find(map, name);
        if (!list)
            return false;
        const F* clone = nullptr;
        for (P* proxy : *list) {
            if (!proxy)
                continue;
            const bool first = clone == nullptr;
            if (first)
                clone = function.Clone();
            proxy->SetFunction(clone, first);
        }
        return clone != nullptr;
    }

    template <class P>
    static Iterator* MakeIterator(const TParameterMap<P>& map)
    {
        return new Tessik::Math::Detail::TMapKeysIterator<TParameterMap<P>>(map);
    }

    TParameterMap<CPlaceholder> m_constants;
    TParameterMap<Tessik::Math::CFunctionProxy> m_functions;
    TParameterMap<Tessik::Math::CBinaryFunctionProxy> m_binaryFunctions;
    // The placeholders belong to the function's tree; the lists only point at them.
    std::unique_ptr<T> m_function;
};
