// ROW, COLUMN, LAYER_STACK, CELL, TABLE and TABLE_ROW: group cells and tables, with the layout attributes that
// every cell reads (LayoutAttributes.h).
#include "skin/ui/SkinUILayoutElements.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/TableLayoutCell.h"
#include "skin/ui/LayoutAttributes.h"
#include "skin/ui/SkinUI.h"
#include "skin/ui/SkinUIElementsHandler.h"

#include "core/CStringUtils.h"

namespace Tessik::AppEngine {

namespace {

using Attributes = Containers::IConstNamedAttributes;

// Turns the layout tags into group cells, tables and table rows. Each tag gets a start and an end
// callback: the start callbacks push the element's text attributes, then build a cell or a row,
// and the end callbacks call the elements handler's matching end step. The handler carries the
// shared state between them, above all the current table, so a TABLE_ROW has to open inside a
// TABLE. AddLayoutFamily offers the whole set to a vocabulary.
bool Present(const Attributes& attributes, const char* name)
{
    const char* text = attributes.GetValue(name);
    return text != nullptr && *text != '\0';
}

class CLayoutFamily : public ISkinUIElementFamily
{
public:
    explicit CLayoutFamily(CSkinUIElementsHandler& handler) : m_handler(handler) {}

    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        // The number is the layout type; -1 marks CELL, which takes its type from its own
        // attributes when the element starts. The fixed types must stay non-negative for the test
        // below to tell them apart.
        const std::pair<const char*, int> groups[] = {
            {"ROW", Layout::kHorizontal}, {"COLUMN", Layout::kVertical}, {"LAYER_STACK", Layout::kStack}, {"CELL", -1}};
        for (const auto& [tag, type] : groups) {
            // The callbacks hold this family and the handler by address, so both must outlive the
            // registrations.
            handler.RegisterStart(tag, [this, type = type](const Attributes& attributes) {
                return StartGroup(attributes,
                                  type < 0 ? ReadLayoutType(attributes) : static_cast<Layout::ELayoutType>(type));
            });
            handler.RegisterEnd(tag, [&handler] { return handler.EndLayoutCell(); });
        }
        handler.RegisterStart("TABLE", [this](const Attributes& attributes) { return StartTable(attributes); });
        handler.RegisterEnd("TABLE", [&handler] { return handler.EndTable(); });
        handler.RegisterStart("TABLE_ROW", [this](const Attributes& attributes) { return StartTableRow(attributes); });
        handler.RegisterEnd("TABLE_ROW", [&handler] { return handler.EndTableRow(); });
    }

private:
    bool StartGroup(const Attributes& attributes, Layout::ELayoutType type)
    {
        m_handler.PushTextAttributes(attributes, false);
        // The cast drops the fraction, so "10.7" gives 10.
        const int width = static_cast<int>(attributes.GetStrictDoubleValue("width", 0));
        const int height = static_cast<int>(attributes.GetStrictDoubleValue("height", 0));
        const CLayoutMargins margins(attributes);
        auto* cell = new Layout::CGroupLayoutCell(width, height, margins.h, margins.v, margins.spacing, type);
        const bool applied = ApplyGroupLayoutAttributes(m_handler, *cell, attributes);
        // Set after the group attributes, so presence of the attribute has the last word:
        // width="0" gives a fixed width of 0, while width="" or no width leaves it automatic.
        cell->SetAutoWidth(!Present(attributes, "width"));
        cell->SetAutoHeight(!Present(attributes, "height"));
        // AddCell stands first so that the cell is added even when its attributes failed; the
        // failure still reaches the caller.
        return m_handler.AddCell(cell, attributes) && applied;
    }

    bool StartTable(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        const CLayoutMargins margins(attributes);
        int hSpacing = attributes.GetIntValue("h_spacing", -1);
        int vSpacing = attributes.GetIntValue("v_spacing", -1);
        // With h_spacing="4" and a general spacing of 10, the table gets 4 horizontally and 10
        // vertically.
        if (hSpacing == -1)
            hSpacing = margins.spacing;
        if (vSpacing == -1)
            vSpacing = margins.spacing;
        auto* table = new Layout::CTableLayoutCell(0, 0, margins.h, margins.v, hSpacing, vSpacing);
        m_handler.PushTable(table);
        const int width = attributes.GetIntValue("width", -1);
        const int height = attributes.GetIntValue("height", -1);
        table->SetAutoWidth(width == -1);
        table->SetAutoHeight(height == -1);
        // A missing dimension stays -1 here: width="300" alone declares 300 by -1, with only the
        // height automatic.
        table->SetDeclaredSize(Core::C2DSize(width, height));
        // Its result does not decide the element's; the parser has logged a bad scale.
        ApplyLayoutCellAttributes(m_handler, *table, attributes);
        return m_handler.AddCell(table, attributes);
    }

    bool StartTableRow(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        Layout::CTableLayoutCell* table = m_handler.GetCurrentTable();
        if (table == nullptr) {
            m_handler.GetModelFactory().Log(Core::IMessageLog::Error,
                                            "Cannot TABLE_ROW element outside a TABLE element.");
            return false;
        }
        Layout::CTableLayoutCell::CRowOptions options;
        if (const char* height = attributes.GetValue("height")) {
            float fraction = 0;
            if (EndsWithPercent(height)) {
                if (ReadPercent(height, fraction))
                    options.relativeHeight = fraction;
            } else {
                // The conversion's result is tested, not the number read; if it is not positive,
                // the row keeps its default height.
                int value = 0;
                if (Core::StrToInt(height, value, 10) > 0)
                    options.height = value;
            }
        }
        options.flex = attributes.GetFloatValue("flex", 0);
        Layout::ITableLayoutRow* row = table->AddRow(options);
        // Only rows of the base state's table are handed to the skin UI; rows of other tables stay
        // known to their table alone.
        if (table == m_handler.GetBaseState().table && row != nullptr)
            m_handler.GetSkinUI().AddTableRow(row);
        return true;
    }

    CSkinUIElementsHandler& m_handler;
};

} // namespace

void AddLayoutFamily(CSkinUIVocabulary& vocabulary)
{
    // Each call builds a new family bound to the handler it is given, so handlers share no family
    // object.
    vocabulary.AddFamily("layout",
                         [](CSkinUIElementsHandler& handler) { return std::make_unique<CLayoutFamily>(handler); });
}

} // namespace Tessik::AppEngine
