// The layout attributes read through a reader of their own, with no elements handler: numbers and formulas
// come through it, and a cell without an "id" asks it for no model factory.
#include "skin/ui/LayoutAttributes.h"
#include "gui/layout/GroupLayoutCell.h"
#include "serialization/NamedAttributes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Tessik;

namespace {

class CNumbersOnlyReader : public virtual AppEngine::ILayoutAttributesReader
{
public:
    CNumbersOnlyReader(bool answers, double number) : m_answers(answers), m_number(number) {}
    AppEngine::CSkinModelFactory& GetModelFactory() override
    {
        ADD_FAILURE() << "a cell without an id publishes nothing";
        std::abort();
    }
    bool GetNumberOrFormulaAttribute(const Containers::IConstNamedAttributes&, const char* name, double& value) override
    {
        asked.emplace_back(name);
        if (m_answers)
            value = m_number;
        return m_answers;
    }
    std::vector<std::string> asked;

private:
    bool m_answers;
    double m_number;
};

} // namespace

TEST(LayoutAttributes, AGroupReadsItsAttributesThroughTheReader)
{
    const struct
    {
        bool answers;
        double number;
        bool result;
        double scale;
    } cases[] = {
        {true, 2.5, true, 2.5},
        // A bad "scaling" (the reader has logged it) leaves the cell at its own scale.
        {false, 0, false, 1.0},
    };
    for (const auto& c : cases) {
        Containers::CNamedAttributes attributes;
        attributes.SetValue("scaling", "5/2");
        attributes.SetValue("internal_h_align", "right");
        attributes.SetValue("display", "false");
        attributes.SetValue("h_offset", "3");
        attributes.SetValue("min_width", "10");
        attributes.SetValue("reflow", "true");
        Layout::CGroupLayoutCell cell(0, 0, 0, 0, 0, AppEngine::ReadLayoutType(attributes));
        CNumbersOnlyReader reader(c.answers, c.number);
        EXPECT_EQ(AppEngine::ApplyGroupLayoutAttributes(reader, cell, attributes), c.result) << c.number;
        EXPECT_EQ(reader.asked, std::vector<std::string>{"scaling"});
        EXPECT_EQ(cell.GetScale(), c.scale);
        EXPECT_EQ(cell.GetInternalHAlign(), Core::Align::kRight);
        EXPECT_FALSE(cell.IsVisible());
        EXPECT_EQ(cell.GetOffset().x, 3);
        EXPECT_EQ(cell.GetMinimumSize().width, 10);
        EXPECT_TRUE(cell.GetReflow());
        EXPECT_EQ(cell.GetLayoutType(), Layout::kVertical);
    }
}
