// The conditional function of formulas: the condition picks the second or the third part.
#pragma once

#include "math/Constants.h"
#include "math/OwnedSlots.h"
#include "math/StatelessFunctions.h"

template <class T>
class TIfFunction : public virtual T
{
public:
    TIfFunction(T* func1, T* func2, T* func3, bool owned)
        : m_func1(func1), m_func2(func2), m_func3(func3), m_owned(owned ? 1 : 0)
    {
    }

    TIfFunction(const TIfFunction& other)
        : m_func1(other.m_func1->Clone()), m_func2(other.m_func2->Clone()), m_func3(other.m_func3->Clone()),
          m_owned(1)
    {
    }

    TIfFunction& operator=(const TIfFunction&) = delete;

    ~TIfFunction() override
    {
        if (m_owned == 1) {
            delete m_func1;
            delete m_func2;
            delete m_func3;
        }
        m_func1 = m_func2 = m_func3 = nullptr;
    }

    bool Serialize(Tessik::Serialization::IWriteDataStream& stream) const override
    {
        return Tessik::Math::Detail::WriteThreeSlots(stream, kNames, m_func1, m_func2, m_func3);
    }

    bool DeSerialize(Tessik::Serialization::IReadDataStream& stream) override
    {
        auto makeDefault = [this] { return CreateDefaultFunction(); };
        return Tessik::Math::Detail::ReadThreeSlots(stream, kNames, m_func1, m_func2, m_func3, m_owned, makeDefault,
                                                    makeDefault, makeDefault);
    }

protected:
    virtual T* CreateDefaultFunction() const = 0;

    template <class... Args>
    double Choose(Args... args) const
    {
        // Only the chosen branch is evaluated; 0, -0 and NaN choose the third part.
        return Tessik::Math::IsTrue((*m_func1)(args...)) ? (*m_func2)(args...) : (*m_func3)(args...);
    }

    T* m_func1;
    T* m_func2;
    T* m_func3;
    int m_owned;

private:
    static constexpr const char* kNames[3] = {"func1", "func2", "func3"};
};

class CConstantsIf : public TIfFunction<Tessik::Math::IConstant>
{
public:
    static constexpr char ClassId[] = "{549EE09F-9F56-4242-88D7-AE4A6F915E8B}";
    CConstantsIf();
    using TIfFunction::TIfFunction;

    double operator()() const override { return Choose(); }
    Tessik::Math::IConstant* Clone() const override { return new CConstantsIf(*this); }
    const char* GetTypeId() const override { return ClassId; }

protected:
    Tessik::Math::IConstant* CreateDefaultFunction() const override { return new Tessik::Math::CConstant(0.0); }
};

class CFunctionsIf : public TIfFunction<Tessik::Math::IFunction>
{
public:
    static constexpr char ClassId[] = "{73BD765D-A0CB-4069-8B58-A08ABA3A88F7}";
    CFunctionsIf();
    using TIfFunction::TIfFunction;

    double operator()(double x) const override { return Choose(x); }
    Tessik::Math::IFunction* Clone() const override { return new CFunctionsIf(*this); }
    const char* GetTypeId() const override { return ClassId; }

protected:
    Tessik::Math::IFunction* CreateDefaultFunction() const override
    {
        return Tessik::Math::GetIdentityFunction().Clone();
    }
};

class CBinaryFunctionsIf : public TIfFunction<Tessik::Math::IBinaryFunction>
{
public:
    static constexpr char ClassId[] = "{3CBEA486-8961-436A-8448-1A70D5E80E37}";
    CBinaryFunctionsIf();
    using TIfFunction::TIfFunction;

    double operator()(double x, double y) const override { return Choose(x, y); }
    Tessik::Math::IBinaryFunction* Clone() const override { return new CBinaryFunctionsIf(*this); }
    const char* GetTypeId() const override { return ClassId; }

protected:
    Tessik::Math::IBinaryFunction* CreateDefaultFunction() const override
    {
        return Tessik::Math::GetAverageFunction().Clone();
    }
};
