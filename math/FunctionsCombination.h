// Two function objects of one kind joined by a two-variable function.
#pragma once

#include "math/Constants.h"
#include "math/OwnedSlots.h"
#include "math/StatelessFunctions.h"

namespace Tessik::Math {

template <class T>
class TNFunctionsCombination : public virtual T
{
public:
    TNFunctionsCombination(T* func1, T* func2, IBinaryFunction* combineFunction, bool owned)
        : m_func1(func1), m_func2(func2), m_combineFunction(combineFunction), m_owned(owned ? 1 : 0)
    {
    }

    // A copy owns clones of everything, whatever the source's flag.
    TNFunctionsCombination(const TNFunctionsCombination& other)
        : m_func1(other.m_func1->Clone()), m_func2(other.m_func2->Clone()),
          m_combineFunction(other.m_combineFunction->Clone()), m_owned(1)
    {
    }

    TNFunctionsCombination& operator=(const TNFunctionsCombination&) = delete;

    ~TNFunctionsCombination() override { DeleteOwned(); }

    void SetFunctions(T* func1, T* func2, IBinaryFunction* combineFunction, bool owned)
    {
        DeleteOwned();
        m_func1 = func1;
        m_func2 = func2;
        m_combineFunction = combineFunction;
        m_owned = owned ? 1 : 0;
    }

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return Detail::WriteThreeSlots(stream, kNames, m_func1, m_func2, m_combineFunction);
    }

    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        auto makeOperand = [this] { return CreateDefaultFunction(); };
        auto makeCombine = [] { return GetAverageFunction().Clone(); };
        return Detail::ReadThreeSlots(stream, kNames, m_func1, m_func2, m_combineFunction, m_owned, makeOperand,
                                      makeOperand, makeCombine);
    }

protected:
    virtual T* CreateDefaultFunction() const = 0;

    T* m_func1;
    T* m_func2;
    IBinaryFunction* m_combineFunction;
    int m_owned;

private:
    static constexpr const char* kNames[3] = {"func1", "func2", "combineFunction"};

    void DeleteOwned()
    {
        if (m_owned == 1) {
            delete m_func1;
            delete m_func2;
            delete m_combineFunction;
        }
        m_func1 = nullptr;
        m_func2 = nullptr;
        m_combineFunction = nullptr;
    }
};

class CConstantsCombination : public TNFunctionsCombination<IConstant>
{
public:
    static constexpr char ClassId[] = "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}";
    CConstantsCombination();
    using TNFunctionsCombination::TNFunctionsCombination;

    double operator()() const override { return (*m_combineFunction)((*m_func1)(), (*m_func2)()); }
    IConstant* Clone() const override { return new CConstantsCombination(*this); }
    const char* GetTypeId() const override { return ClassId; }

protected:
    IConstant* CreateDefaultFunction() const override { return new CConstant(0.0); }
};

class CFunctionsCombination : public TNFunctionsCombination<IFunction>
{
public:
    static constexpr char ClassId[] = "{FA439331-DF20-4e00-8922-1FEEE83F9B39}";
    CFunctionsCombination();
    using TNFunctionsCombination::TNFunctionsCombination;

    double operator()(double x) const override
    {
        return (*m_combineFunction)((*m_func1)(x), (*m_func2)(x));
    }
    IFunction* Clone() const override { return new CFunctionsCombination(*this); }
    const char* GetTypeId() const override { return ClassId; }

protected:
    IFunction* CreateDefaultFunction() const override { return GetIdentityFunction().Clone(); }
};

class CBinaryFunctionsCombination : public TNFunctionsCombination<IBinaryFunction>
{
public:
    static constexpr char ClassId[] = "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}";
    CBinaryFunctionsCombination();
    using TNFunctionsCombination::TNFunctionsCombination;

    double operator()(double x, double y) const override
    {
        return (*m_combineFunction)((*m_func1)(x, y), (*m_func2)(x, y));
    }
    IBinaryFunction* Clone() const override { return new CBinaryFunctionsCombination(*this); }
    const char* GetTypeId() const override { return ClassId; }

protected:
    IBinaryFunction* CreateDefaultFunction() const override { return GetAverageFunction().Clone(); }
};

} // namespace Tessik::Math
