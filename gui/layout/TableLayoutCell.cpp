/*
 * Arranges child cells in rows whose visible cells share column widths by their order in the row.
 * Callers add a row, then cells; a row and a cell insertion point decide where both go, and the
 * current row is the one just before the row insertion point. ComputeContentSize derives column
 * widths, row heights and the content size from the children. UpdateLayout starts from these,
 * applies relative sizes and flex, measures again if something changed, and then places the cells.
 * Column counts include hidden cells, while column positions skip them, and every loop over
 * columns has to do so alike.
 */
#include "gui/layout/TableLayoutCell.h"

#include <algorithm>
#include <numeric>

namespace Tessik::Layout {

CTableLayoutCell::CRow::CRow(const CRowOptions& options, CTableLayoutCell& table)
    : m_relativeHeight(options.relativeHeight), m_height(options.height), m_flex(options.flex), m_table(&table)
{
}

// The table destroys the row in this call, so neither the row nor a pointer to it may be used
// afterwards.
void CTableLayoutCell::CRow::Remove()
{
    m_table->RemoveRow(this);
}

// m_rowInsertionPoint is taken from m_rows, so m_rows must be declared before it in the class. The
// cell insertion point means nothing until a row is current, which is why its readers check
// CurrentRow first.
CTableLayoutCell::CTableLayoutCell(int width, int height, int hMargin, int vMargin, int columnSpacing, int rowSpacing)
    : CBaseGroupLayoutCell(hMargin, vMargin), m_columnSpacing(columnSpacing), m_rowSpacing(rowSpacing),
      m_rowInsertionPoint(m_rows.end())
{
    // Automatic layout is still off: this only stores the size.
    SetDeclaredSize({width, height});
}

CTableLayoutCell::~CTableLayoutCell()
{
    for (auto& row : m_rows)
        ReleaseRow(*row);
}

template <class F>
void CTableLayoutCell::ForEachCell(F&& visit)
{
    for (auto& row : m_rows)
        for (CLayoutElement& element : row->m_cells)
            if (element.cell != nullptr)
                visit(element);
}

// Leaves the cell count, the column count and the insertion points alone; callers drop the row or
// reset these themselves.
void CTableLayoutCell::ReleaseRow(CRow& row)
{
    for (CLayoutElement& element : row.m_cells)
        ReleaseElement(element, true);
    row.m_cells.clear();
}

// With rows A, B, C and the insertion point at C, the current row is B. At the beginning, also in
// an empty table, there is none.
CTableLayoutCell::CRow* CTableLayoutCell::CurrentRow() const
{
    if (m_rowInsertionPoint == m_rows.begin())
        return nullptr;
    return std::prev(Rows::const_iterator(m_rowInsertionPoint))->get();
}

// Compares addresses only and never dereferences the argument; an unknown row gives end().
CTableLayoutCell::Rows::iterator CTableLayoutCell::FindRow(const ITableLayoutRow* row)
{
    return std::find_if(m_rows.begin(), m_rows.end(), [row](const std::unique_ptr<CRow>& r) {
        return static_cast<ITableLayoutRow*>(r.get()) == row;
    });
}

// The row must not be end(). Both insertion points move together, so that new cells are appended
// to the row that is now current.
void CTableLayoutCell::MakeCurrent(Rows::iterator row)
{
    m_rowInsertionPoint = std::next(row);
    m_cellInsertionPoint = (*row)->m_cells.end();
}

void CTableLayoutCell::RecountColumns()
{
    m_columnCount = 0;
    for (const auto& row : m_rows)
        m_columnCount = std::max(m_columnCount, row->m_cellCount);
}

// With rows A, B and A current, the order becomes A, new, B, and a further row goes between new
// and B. The table owns the returned row.
ITableLayoutRow* CTableLayoutCell::AddRow(const CRowOptions& options)
{
    auto it = m_rows.insert(m_rowInsertionPoint, std::make_unique<CRow>(options, *this));
    // The insertion point stays behind the new row, which is thus the current one.
    m_cellInsertionPoint = (*it)->m_cells.end();
    ++m_rowCount;
    RequestLayout();
    return it->get();
}

void CTableLayoutCell::RemoveRow(ITableLayoutRow* row)
{
    auto it = row == nullptr ? m_rows.end() : FindRow(row);
    if (it == m_rows.end())
        return;
    // The row leaves the list before the columns are recounted, since the recount must not see it,
    // but stays alive until its cells are released.
    std::unique_ptr<CRow> removed = std::move(*it);
    m_rows.erase(it);
    --m_rowCount;
    if (removed->m_cellCount == m_columnCount)
        RecountColumns();
    ReleaseRow(*removed);
    removed.reset();
    // The insertion point may have stood at the erased row, so it is set anew: the last remaining
    // row becomes current, whichever one was removed.
    m_rowInsertionPoint = m_rows.end();
    if (!m_rows.empty())
        MakeCurrent(std::prev(m_rows.end()));
    RequestLayout();
}

void CTableLayoutCell::SetCurrentRow(ITableLayoutRow* row)
{
    if (row == GetCurrentRow())
        return;
    // No current row: the next AddRow inserts at the front, and AddCell refuses cells until a row
    // is current again.
    if (row == nullptr) {
        m_rowInsertionPoint = m_rows.begin();
        return;
    }
    auto it = FindRow(row);
    if (it != m_rows.end())
        MakeCurrent(it);
}

ITableLayoutRow* CTableLayoutCell::GetCurrentRow() const
{
    return CurrentRow();
}

// Needs a current row. When null is returned, the cell was not stored and the caller still owns
// it, even with owned set. The returned options live inside the element and go away with it.
ILayoutOptions* CTableLayoutCell::AddCell(ILayoutCell* cell, const CLayoutOptions& options, bool owned)
{
    CRow* row = CurrentRow();
    if (row == nullptr || cell == nullptr)
        return nullptr;
    ILayoutOptions* stored = &InsertElement(row->m_cells, m_cellInsertionPoint, cell, options, owned)->options;
    ++row->m_cellCount;
    m_columnCount = std::max(m_columnCount, row->m_cellCount);
    RequestLayout();
    return stored;
}

void CTableLayoutCell::RemoveCell(ILayoutCell* cell, bool deleteIfOwned)
{
    if (cell == nullptr)
        return;
    for (auto& row : m_rows) {
        auto it = std::find_if(row->m_cells.begin(), row->m_cells.end(),
                               [cell](const CLayoutElement& e) { return e.cell == cell; });
        if (it == row->m_cells.end())
            continue;
        ReleaseElement(*it, deleteIfOwned);
        row->m_cells.erase(it);
        // Compared before the decrement: only a row that had the full column count can lower it.
        // With rows of 3 and 2 cells, removing one from the first recounts to 2.
        const bool widest = row->m_cellCount == m_columnCount;
        --row->m_cellCount;
        if (widest)
            RecountColumns();
        if (row.get() == CurrentRow())
            m_cellInsertionPoint = row->m_cells.end();
        RequestLayout();
        return;
    }
}

// Naming a cell of another row also makes that row current. A cell that is not in the table moves
// the insertion point to the end of the last row.
void CTableLayoutCell::SetInsertAfter(ILayoutCell* cell)
{
    if (cell == GetInsertAfter())
        return;
    if (cell == nullptr) {
        if (CRow* row = CurrentRow())
            m_cellInsertionPoint = row->m_cells.begin();
        return;
    }
    for (auto rowIt = m_rows.begin(); rowIt != m_rows.end(); ++rowIt) {
        Elements& cells = (*rowIt)->m_cells;
        auto it = std::find_if(cells.begin(), cells.end(), [cell](const CLayoutElement& e) { return e.cell == cell; });
        if (it == cells.end())
            continue;
        m_rowInsertionPoint = std::next(rowIt);
        m_cellInsertionPoint = std::next(it);
        return;
    }
    if (!m_rows.empty())
        MakeCurrent(std::prev(m_rows.end()));
}

// Null has two meanings here: no current row, or insertion at the front of the current one.
ILayoutCell* CTableLayoutCell::GetInsertAfter() const
{
    const CRow* row = CurrentRow();
    if (row == nullptr || m_cellInsertionPoint == row->m_cells.begin())
        return nullptr;
    return std::prev(Elements::const_iterator(m_cellInsertionPoint))->cell;
}

// The rows go as well, so row pointers handed out earlier become invalid and a new row is needed
// before the next AddCell.
void CTableLayoutCell::RemoveAllCells()
{
    for (auto& row : m_rows)
        ReleaseRow(*row);
    m_rows.clear();
    m_rowInsertionPoint = m_rows.end();
    m_columnCount = 0;
    m_rowCount = 0;
    m_columnWidths.clear();
    m_rowHeights.clear();
    RequestLayout();
}

void CTableLayoutCell::UpdateVisibility()
{
    ForEachCell([](CLayoutElement& element) { element.cell->UpdateVisibility(); });
}

void CTableLayoutCell::SetAutoLayout(bool enable, bool applyPending)
{
    // The children are told not to apply pending changes; the caller's applyPending goes only to
    // the table's own call, after all children are switched.
    ForEachCell([enable](CLayoutElement& element) { element.cell->SetAutoLayout(enable, false); });
    CLayoutCell::SetAutoLayout(enable, applyPending);
}

bool CTableLayoutCell::EnableNotifications(bool enable)
{
    ForEachCell([enable](CLayoutElement& element) { element.cell->EnableNotifications(enable); });
    return CLayoutCell::EnableNotifications(enable);
}

// With full set, this measures before the table's height is shared out, and rows of relative
// height count as 0. Without it, such rows keep the heights UpdateLayout has just given them.
void CTableLayoutCell::ComputeContentSize(bool full)
{
    if (m_columnCount == 0)
        return;
    m_columnWidths.assign(static_cast<std::size_t>(m_columnCount), 0);
    // Unlike the widths, the heights are not reset as a whole: the second pass reads the relative
    // rows' heights from here.
    m_rowHeights.resize(m_rows.size());
    std::size_t r = 0;
    int height = 0;
    for (const auto& row : m_rows) {
        const bool natural = !row->HasHeight() && !row->HasRelativeHeight();
        if (natural)
            m_rowHeights[r] = 0;
        std::size_t column = 0;
        for (const CLayoutElement& element : row->m_cells) {
            // A hidden cell does not advance the column: with A, hidden B and C, C is measured in
            // the second column.
            if (element.cell == nullptr || !element.cell->IsVisible() || column >= m_columnWidths.size())
                continue;
            Core::C2DSize size;
            GetChildLayoutSize(size, element, full);
            m_columnWidths[column] = std::max(m_columnWidths[column], size.width);
            if (natural)
                m_rowHeights[r] = std::max(m_rowHeights[r], size.height);
            ++column;
        }
        if (row->HasHeight())
            m_rowHeights[r] = row->m_height;
        else if (full && row->HasRelativeHeight())
            m_rowHeights[r] = 0;

        // Rows of fixed height 30, natural height 20 and relative height 0.5 in an inner height of
        // 200 add up to 50 with full set, and to 150 in the second pass.
        if (row->HasHeight())
            height += row->m_height;
        else if (!row->HasRelativeHeight() || (!full && row->m_relativeHeight != 0.0))
            height += m_rowHeights[r];
        ++r;
    }
    // Three columns of 40 with spacing 5 and margin 10 give 2 * 5 + 2 * 10 + 120 = 150.
    m_contentSize.width = (m_columnCount - 1) * m_columnSpacing + 2 * GetHMargin() +
                          std::accumulate(m_columnWidths.begin(), m_columnWidths.end(), 0);
    m_contentSize.height = (static_cast<int>(m_rows.size()) - 1) * m_rowSpacing + 2 * GetVMargin() + height;
}

void CTableLayoutCell::UpdateLayout(const Core::C2DVector& position, const Core::C2DPoint& relativePosition)
{
    if (!IsShown()) {
        ForEachCell([](CLayoutElement& element) { element.cell->UpdateLayout({0.0, 0.0}, {0, 0}); });
        return;
    }
    StorePosition(position);
    SetRelativePosition(relativePosition, true);
    std::vector<bool> saved;
    // The flags of all rows go into one flat list, in row order, while the children are resized
    // and moved.
    for (const auto& row : m_rows)
        SuspendNotifications(row->m_cells, saved);

    // A size mismatch means that rows or columns came or went since the last measuring. Without
    // columns it can persist after ComputeContentSize, and then nothing is placed.
    const auto measured = [this]() {
        return m_columnWidths.size() == static_cast<std::size_t>(m_columnCount) && m_rowHeights.size() == m_rows.size();
    };
    if (!measured())
        ComputeContentSize(true);
    if (measured()) {
        const Core::C2DSize own = Size();
        const int innerWidth = own.width - 2 * GetHMargin();
        const int innerHeight = own.height - 2 * GetVMargin();

        // Relative sizes, and the flex of each column (the largest of its visible cells).
        std::vector<double> columnFlex(m_columnWidths.size(), 0.0);
        bool changed = false;
        double rowsFlex = 0.0;
        std::size_t r = 0;
        for (const auto& row : m_rows) {
            // A fixed height wins over a relative one. The fraction is of the inner height without
            // deducting row spacing: 0.25 of 200 gives 50.
            if (row->HasRelativeHeight() && !row->HasHeight()) {
                m_rowHeights[r] = TruncateTowardZero(innerHeight * row->m_relativeHeight);
                changed = true;
            }
            rowsFlex += row->m_flex;
            std::size_t column = 0;
            for (CLayoutElement& element : row->m_cells) {
                if (element.cell == nullptr)
                    continue;
                const CLayoutOptions& o = element.options;
                const Core::C2DSize before = GetScaledChildSize(element.cell);
                Core::C2DSize size = before;
                // The width is a fraction of the table's inner width, not of the column, while the
                // height below is a fraction of the row.
                if (o.GetRelativeWidthValue() >= 0.0)
                    size.width = TruncateTowardZero(innerWidth * o.GetRelativeWidthValue());
                if (o.GetRelativeHeightValue() >= 0.0)
                    size.height = TruncateTowardZero(m_rowHeights[r] * o.GetRelativeHeightValue());
                const bool visible = element.cell->IsVisible();
                // Hidden cells are resized too, but do not affect the content size and so need no
                // second measuring.
                if (size != before) {
                    SetChildSize(element.cell, size);
                    changed = changed || visible;
                }
                if (visible && column < columnFlex.size()) {
                    columnFlex[column] = std::max(columnFlex[column], o.GetFlexValue());
                    ++column;
                }
            }
            ++r;
        }
        if (changed)
            ComputeContentSize(false);

        // The rows' share of extra or missing height. The heights it gives are the table's own, not its
        // cells': they are put back after the re-measure below, which would otherwise undo them.
        std::vector<int> flexedHeights;
        if (own.height != m_contentSize.height && rowsFlex != 0.0) {
            // Own height 300, content 240 and row flex 1 and 2 give 20 per unit, so the rows grow
            // by 20 and 40. Missing height makes the unit negative and shrinks them.
            CFlexCarry flex((own.height - m_contentSize.height) / rowsFlex);
            flexedHeights.assign(m_rows.size(), -1);
            r = 0;
            for (const auto& row : m_rows) {
                if (row->m_flex != 0.0) {
                    m_rowHeights[r] += flex.Next(row->m_flex);
                    flexedHeights[r] = m_rowHeights[r];
                    changed = true;
                }
                ++r;
            }
        }

        // The columns' share of extra or missing width, given to their flexible cells.
        const double totalColumnFlex = std::accumulate(columnFlex.begin(), columnFlex.end(), 0.0);
        const double perWidth = totalColumnFlex != 0.0 ? (own.width - m_contentSize.width) / totalColumnFlex : 0.0;
        r = 0;
        for (const auto& row : m_rows) {
            CFlexCarry flex(perWidth);
            std::size_t column = 0;
            for (CLayoutElement& element : row->m_cells) {
                if (element.cell == nullptr || !element.cell->IsVisible() || column >= columnFlex.size())
                    continue;
                const CLayoutOptions& o = element.options;
                // A cell of the column's largest flex gets the whole column width plus its share;
                // a smaller flex gets a proportional part. With 10 per unit, width 80 and column
                // flex 2, a cell of flex 2 becomes 20 + 80 = 100 and one of flex 1 becomes 10 + 40
                // = 50.
                const double f = o.GetFlexValue();
                const Core::C2DSize before = GetScaledChildSize(element.cell);
                Core::C2DSize size = before;
                // A column's flex is the largest of its cells' and starts at 0, so a column of negative flex
                // has none to divide by: its cells keep their widths.
                if (f != 0.0 && columnFlex[column] != 0.0)
                    size.width = flex.Next(f) + RoundHalfAway(m_columnWidths[column] * f / columnFlex[column]);
                // Taken again because row flex may have changed the row height since the first
                // pass.
                if (o.GetRelativeHeightValue() >= 0.0)
                    size.height = TruncateTowardZero(m_rowHeights[r] * o.GetRelativeHeightValue());
                if (size != before) {
                    SetChildSize(element.cell, size);
                    changed = true;
                }
                ++column;
            }
            ++r;
        }
        if (changed) {
            ComputeContentSize(false);
            // A natural row with a cell of height 20 that was flexed to 50 measures as 20 again:
            // the content height gets the missing 30 back and the row returns to 50.
            for (std::size_t i = 0; i < flexedHeights.size(); ++i)
                if (flexedHeights[i] >= 0) {
                    m_contentSize.height += flexedHeights[i] - m_rowHeights[i];
                    m_rowHeights[i] = flexedHeights[i];
                }
        }

        // Placement: every visible cell in the box of its column and row.
        const double absoluteScale = GetAbsoluteScale();
        // The content size already contains margins and spacing, so the difference is the space
        // left over, or negative when the content is too large.
        const int startX = AlignedStart(m_internalHAlign, own.width - m_contentSize.width);
        int y = AlignedStart(m_internalVAlign, own.height - m_contentSize.height);
        r = 0;
        for (const auto& row : m_rows) {
            int x = startX;
            std::size_t column = 0;
            for (CLayoutElement& element : row->m_cells) {
                ILayoutCell* cell = element.cell;
                if (cell == nullptr)
                    continue;
                if (CollapseHidden(cell) || column >= m_columnWidths.size())
                    continue;
                const CLayoutOptions& o = element.options;
                const Core::C2DSize size = GetScaledChildSize(cell);
                const int boxWidth = m_columnWidths[column];
                const int px = x + AlignedInSlot(o.GetHAlignValue(), boxWidth - size.width, 0);
                const int py = y + AlignedInSlot(o.GetVAlignValue(), m_rowHeights[r] - size.height, 0);
                cell->UpdateLayout(GetChildOrigin(StoredPosition(), {px, py}, absoluteScale), {px, py - y});
                x += boxWidth + m_columnSpacing;
                ++column;
            }
            y += m_rowHeights[r] + m_rowSpacing;
            ++r;
        }
    }

    // Runs even when nothing was placed, and walks the rows in the order of suspension so that
    // each child gets its own flag back.
    std::size_t next = 0;
    for (const auto& row : m_rows)
        ResumeNotifications(row->m_cells, saved, next);
}

} // namespace Tessik::Layout
