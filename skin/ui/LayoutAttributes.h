// The layout attributes that every cell reads: its options in the parent, and the arrangement of a group.
// They sit below the elements handler and read through ILayoutAttributesReader, which the handler implements.
#pragma once

#include "gui/layout/LayoutOptions.h"
#include "serialization/NamedAttributes.h"

namespace Tessik::Layout {
class CGroupLayoutCell;
class IGroupLayoutCell;
class ILayoutOptions;
} // namespace Tessik::Layout

namespace Tessik::AppEngine {

class CSkinModelFactory;

// What the readers read numbers through and publish to.
class ILayoutAttributesReader
{
public:
    // The factory that publishes a cell's derived parameters.
    virtual CSkinModelFactory& GetModelFactory() = 0;
    // A number, else a constant formula; false (and a message) when the text is neither.
    virtual bool GetNumberOrFormulaAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                                             double& value) = 0;
    virtual ~ILayoutAttributesReader() = default;
};

// Whether the text ends with its last "%"; ReadPercent gives its fraction ("25%" gives 0.25), false for any
// other text.
bool EndsWithPercent(const char* text);
bool ReadPercent(const char* text, float& fraction);

// "layout_type": "row" a row, "layer_stack" a stack, anything else a column.
Layout::ELayoutType ReadLayoutType(const Containers::IConstNamedAttributes& attributes);

// "margin", "h_margin", "v_margin" (each defaulting to "margin") and "spacing".
struct CLayoutMargins
{
    explicit CLayoutMargins(const Containers::IConstNamedAttributes& attributes);
    int margin, h, v, spacing;
};

// Alignment, position, relative size and flex of a child in its parent; null options are no error. Publishes
// the used "<id>.h_align", "<id>.v_align" and "<id>.flex".
bool ApplyLayoutOptionsAttributes(CSkinModelFactory& factory, Layout::ILayoutOptions* options,
                                  const Containers::IConstNamedAttributes& attributes);
// Internal alignment, display, offset, scale and size limits of any group cell; false for a bad "scaling",
// which publishes nothing. Publishes the used margins, internal alignments, "display" and "scaling".
bool ApplyLayoutCellAttributes(ILayoutAttributesReader& reader, Layout::IGroupLayoutCell& cell,
                               const Containers::IConstNamedAttributes& attributes);
// The cell attributes, then reflow, flip and spacing flex; publishes the used "<id>.layout_type", "<id>.spacing" and "<id>.reflow".
bool ApplyGroupLayoutAttributes(ILayoutAttributesReader& reader, Layout::CGroupLayoutCell& cell,
                                const Containers::IConstNamedAttributes& attributes);

} // namespace Tessik::AppEngine
