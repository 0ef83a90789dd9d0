// The layout elements (ROW, COLUMN, LAYER_STACK, CELL, TABLE, TABLE_ROW) and the layout attributes that every
// cell reads: its options in the parent, and the arrangement of a group.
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
class CSkinUIElementsHandler;
class CSkinUIVocabulary;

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
bool ApplyLayoutCellAttributes(CSkinUIElementsHandler& handler, Layout::IGroupLayoutCell& cell,
                               const Containers::IConstNamedAttributes& attributes);
// The cell attributes, then reflow, flip and spacing flex; publishes the used "<id>.layout_type", "<id>.spacing" and "<id>.reflow".
bool ApplyGroupLayoutAttributes(CSkinUIElementsHandler& handler, Layout::CGroupLayoutCell& cell,
                                const Containers::IConstNamedAttributes& attributes);
void AddLayoutFamily(CSkinUIVocabulary& vocabulary);

} // namespace Tessik::AppEngine
