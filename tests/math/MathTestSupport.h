// Shared helpers of the math tests: typed saving and reading, value comparison, a counting curve.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "MemoryStream.h"
#include "core/ObjectsFactory.h"
#include "math/Functions.h"
#include "math/TypedObjects.h"

namespace TestSupport {

// Same value, NaN equal to NaN, and the sign of zero taken into account.
inline bool SameDouble(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// Saves an object as a typed object ("isNull", "type", content) into a fresh stream.
inline CMemoryStream SaveTyped(const Tessik::Serialization::ITypeSerializable* object)
{
    CMemoryStream stream;
    Tessik::Serialization::CTypeSerializer(object).Serialize(stream);
    return stream;
}

// Creates and reads an object of interface T back from a typed object.
template <class T>
std::unique_ptr<T> LoadTyped(Tessik::Serialization::IReadDataStream& stream)
{
    T* object = nullptr;
    auto reader = Tessik::Math::Detail::ReaderInto(&object);
    if (!reader.DeSerialize(stream)) {
        delete object;
        return nullptr;
    }
    return std::unique_ptr<T>(object);
}

// The nested object holding a typed object's own values.
inline CMemoryStream& Content(CMemoryStream& typed, const char* classId)
{
    std::unique_ptr<char[]> key(Tessik::Serialization::MakeTypedContentKey(classId));
    return typed.Object(key.get());
}

// A curve y = value that counts its living instances, to show who owns and deletes what.
class CCountingFunction : public virtual Tessik::Math::IFunction
{
public:
    static inline int alive = 0;
    static constexpr char ClassId[] = "{00000000-0000-0000-0000-00000000C0DE}";

    explicit CCountingFunction(double value = 0.0) : m_value(value) { ++alive; }
    CCountingFunction(const CCountingFunction& other) : m_value(other.m_value) { ++alive; }
    ~CCountingFunction() override { --alive; }

    double operator()(double) const override { return m_value; }
    Tessik::Math::IFunction* Clone() const override { return new CCountingFunction(*this); }
    const char* GetTypeId() const override { return ClassId; }
    bool Serialize(Tessik::Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteDouble("value", m_value);
    }
    bool DeSerialize(Tessik::Serialization::IReadDataStream& stream) override
    {
        return stream.ReadDouble("value", &m_value) || stream.IsIncremental();
    }

    double m_value;
};

// A new object of interface T made through the registry, or null.
template <class T>
std::unique_ptr<T> Create(const char* classId)
{
    return std::unique_ptr<T>(static_cast<T*>(Tessik::Runtime::CreateObject(classId, Tessik::Runtime::TypeIdOf<T>)));
}

// Tests whose counting curves must all be gone at the end.
class CountingTest : public ::testing::Test
{
protected:
    void TearDown() override { EXPECT_EQ(CCountingFunction::alive, 0); }
};

} // namespace TestSupport
