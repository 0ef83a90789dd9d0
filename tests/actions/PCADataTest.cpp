// The decomposition against data with a known structure (signs of the axes are free), the normalised
// projection, and the stored form with hostile counts.
#include "actions/PCAData.h"

#include "core/ObjectsFactory.h"
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Tessik::AppEngine::ModelActions {
namespace {

CPCAModel ModelOf(int variables, const std::vector<std::vector<double>>& rows)
{
    CPCAModel model;
    model.SetVariablesCount(variables);
    for (const auto& row : rows)
        model.AddRow(row.data());
    model.Compute();
    return model;
}

TEST(PCADataTest, AxesFollowTheSpreadOfTheData)
{
    // On one line along (1, 2, 2) / 3: one axis carries everything.
    const CPCAModel line = ModelOf(3, {{0, 0, 0}, {1, 2, 2}, {2, 4, 4}, {-1, -2, -2}});
    EXPECT_NEAR(line.GetAccuracy(2), 1, 1e-12);
    const Eigen::Vector3d axis = line.GetEigenvectors().col(2);
    EXPECT_NEAR(std::fabs(axis.dot(Eigen::Vector3d(1, 2, 2) / 3)), 1, 1e-12);
    // Scatter, not variance: the sum of squared distances from the mean (0.5, 1, 1), times 9.
    EXPECT_NEAR(line.GetEigenvalues()[2], 5 * 9, 1e-9);

    // A rectangle of points, wider in x than in y: x is the first axis, y the second.
    const CPCAModel box = ModelOf(2, {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}});
    EXPECT_NEAR(std::fabs(box.GetEigenvectors()(0, 1)), 1, 1e-12);
    EXPECT_NEAR(box.GetEigenvalues()[1], 16, 1e-9);
    EXPECT_NEAR(box.GetEigenvalues()[0], 4, 1e-9);
    EXPECT_NEAR(box.GetAccuracy(1), 0.8, 1e-12);
    EXPECT_NEAR(box.GetAccuracy(2), 1, 1e-12);
}

TEST(PCADataTest, ProjectionIsScaledOnlyWhenSomethingVaries)
{
    const Eigen::MatrixXd two = ModelOf(2, {{1, 5}, {3, 5}}).GetNormalizedProjection();
    ASSERT_EQ(two.rows(), 2);
    ASSERT_EQ(two.cols(), 2);
    // x is 0 for one row and 1 for the other, whatever the sign of the axis.
    EXPECT_NEAR(two(0, 1) + two(1, 1), 1, 1e-12);
    EXPECT_NEAR(std::fabs(two(0, 1) - two(1, 1)), 1, 1e-12);
    EXPECT_EQ(two(0, 0), 0);
    EXPECT_EQ(two(1, 0), 0);

    const CPCAModel one = ModelOf(2, {{0.25, 0.5}});
    const Eigen::MatrixXd raw = one.GetNormalizedProjection();
    const Eigen::MatrixXd expected = one.GetData() * one.GetEigenvectors();
    EXPECT_TRUE(raw.isApprox(expected));
    EXPECT_EQ(ModelOf(2, {}).GetNormalizedProjection().rows(), 0);
}

TEST(PCADataTest, StoredFormRoundTripsAndRefusesImpossibleCounts)
{
    CPCADataPropertyValue value;
    value.GetModel().SetVariablesCount(2);
    for (const std::vector<double>& row : std::vector<std::vector<double>>{{0.1, 0.9}, {0.4, 0.3}, {0.8, 0.5}})
        value.GetModel().AddRow(row.data());
    value.GetModel().Compute();
    Serialization::CXmlDataObject stored("Value", 0);
    ASSERT_TRUE(value.Serialize(stored));
    CPCADataPropertyValue back;
    ASSERT_TRUE(back.DeSerialize(stored));
    EXPECT_TRUE(back.Equals(value));
    EXPECT_FALSE(back.GetModel().IsDirty());
    EXPECT_TRUE(back.GetModel().GetEigenvalues().isApprox(value.GetModel().GetEigenvalues()));
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(value.Clone());
    EXPECT_TRUE(copy->Equals(value));

    struct Case
    {
        const char* xml;
        bool read;
    };
    const Case cases[] = {
        {"<V variables_count='0' values_count='0'/>", true},
        {"<V variables_count='-1' values_count='2'/>", false},
        {"<V variables_count='4000000000' values_count='4000000000'/>", false},
        {"<V variables_count='65536' values_count='65536'/>", false},
        // Two values announced, one stored; then four announced, two stored.
        {"<V variables_count='1' values_count='2' binary_data='AAAAAAAA8D8='/>", false},
        {"<V variables_count='2' values_count='2' binary_data='AAAAAAAA8D8AAAAAAADwPw=='/>", false},
        {"<V variables_count='1' values_count='2' binary_data='AAAAAAAA8D8AAAAAAADwPw=='/>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        Serialization::CXmlDataObject stream("V", 0);
        ASSERT_TRUE(stream.Parse(c.xml));
        CPCADataPropertyValue read(value);
        EXPECT_EQ(read.DeSerialize(stream), c.read);
        // A refused or empty stored form leaves no data behind.
        if (!c.read || std::string(c.xml).find("'0'") != std::string::npos) {
            EXPECT_EQ(read.GetModel().GetData().size(), 0);
        }
    }
}

TEST(PCADataTest, RegistryMakesTheValueForItsExactIdentifiers)
{
    void* made =
        Runtime::CreateObject(CPCADataPropertyValue::ClassId, DataModel::Objects::IDynamicPropertyValue::InterfaceId);
    ASSERT_NE(made, nullptr);
    delete static_cast<DataModel::Objects::IDynamicPropertyValue*>(made);
    EXPECT_EQ(Runtime::CreateObject(CPCADataPropertyValue::ClassId, CPCADataPropertyValue::ClassId), nullptr);
}

} // namespace
} // namespace Tessik::AppEngine::ModelActions
