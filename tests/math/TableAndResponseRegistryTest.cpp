// Every lookup-table, swept and response kind is created by the registry from its exact identifiers.
#include "core/ObjectsFactory.h"
#include "math/BiquadResponse.h"
#include "math/LUTFunction.h"
#include "math/MonoQuadResponse.h"
#include "math/SweptCurvesFunction.h"
#include "math/SweptValues.h"

#include "serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

using namespace Tessik::Math;
using namespace Tessik::Audio::DSP::Functions;

namespace {
// An empty swept ring is no consistent ring: restoring it reports failure, as its saved form says.
template <class C>
void ExpectCreatedAsFunction(bool restoresEmpty = true)
{
    const char* id = C::ClassId;
    std::unique_ptr<IFunction> created(
        static_cast<IFunction*>(Tessik::Runtime::CreateObject(id, IFunction::InterfaceId)));
    ASSERT_NE(created, nullptr) << id;
    EXPECT_STREQ(created->GetTypeId(), id);
    EXPECT_NE(dynamic_cast<C*>(created.get()), nullptr) << id;
    // A fresh kind evaluates at once and saves and restores itself.
    (void)(*created)(0.5);
    Tessik::Serialization::CMemDataObject stream;
    EXPECT_TRUE(created->Serialize(stream)) << id;
    std::unique_ptr<IFunction> copy(created->Clone());
    EXPECT_EQ(copy->DeSerialize(stream), restoresEmpty) << id;

    // One character in another case names nothing; neither does another interface.
    std::string changed(id);
    for (char& c : changed)
        if (std::isalpha(static_cast<unsigned char>(c))) {
            c = std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
            break;
        }
    EXPECT_EQ(Tessik::Runtime::CreateObject(changed.c_str(), IFunction::InterfaceId), nullptr) << changed;
    EXPECT_EQ(Tessik::Runtime::CreateObject(id, IBinaryFunction::InterfaceId), nullptr) << id;
}

TEST(TableAndResponseRegistry, CreatesEveryKind)
{
    ExpectCreatedAsFunction<TLUTFunction<CFloatNearestTable>>();
    ExpectCreatedAsFunction<TLUTFunction<CFloatLinearTable>>();
    ExpectCreatedAsFunction<TLUTFunction<CFloatSplineTable>>();
    ExpectCreatedAsFunction<TLUTFunction<CDoubleNearestTable>>();
    ExpectCreatedAsFunction<TLUTFunction<CDoubleLinearTable>>();
    // The spectrum tables refuse an empty saved form.
    ExpectCreatedAsFunction<TLUTFunction<CDoubleSplineTable>>(false);
    ExpectCreatedAsFunction<TCircularLUTFunction<CFloatNearestTable>>();
    ExpectCreatedAsFunction<TCircularLUTFunction<CFloatLinearTable>>();
    ExpectCreatedAsFunction<TCircularLUTFunction<CFloatSplineTable>>();
    ExpectCreatedAsFunction<TCircularLUTFunction<CDoubleSplineTable>>(false);
    ExpectCreatedAsFunction<TDeprecatedCircularLUTFunction<CFloatSplineTable>>();
    ExpectCreatedAsFunction<CSweptValues>(false);
    ExpectCreatedAsFunction<CBiquadGain>();
    ExpectCreatedAsFunction<CBiquadPhaseShift>();
    ExpectCreatedAsFunction<CFilterCascadeGainResponse>();
    ExpectCreatedAsFunction<CMonoQuadGain>();
    ExpectCreatedAsFunction<CMonoQuadPhaseShift>();

    std::unique_ptr<IBinaryFunction> swept(static_cast<IBinaryFunction*>(
        Tessik::Runtime::CreateObject(CSweptCurvesFunction::ClassId, IBinaryFunction::InterfaceId)));
    ASSERT_NE(swept, nullptr);
    EXPECT_EQ((*swept)(0.0, 1.0), 0.0);
    EXPECT_EQ(Tessik::Runtime::CreateObject(CSweptCurvesFunction::ClassId, IFunction::InterfaceId), nullptr);
}
} // namespace
