// Rows of cells whose cells line up in columns: every column is as wide as its widest cell, every row as
// tall as its tallest cell unless it has a fixed or a relative height. Rows and columns share extra
// space by flex, with the carry arithmetic of the group cell.
#pragma once

#include "gui/layout/BaseGroupLayoutCell.h"

#include <list>
#include <memory>
#include <vector>

namespace Tessik::Layout {

class ITableLayoutRow
{
public:
    // Removes the row from its table (through the table's RemoveRow), which deletes it.
    virtual void Remove() = 0;
    virtual ~ITableLayoutRow() = default;
};

class CTableLayoutCell : public CBaseGroupLayoutCell
{
public:
    struct CRowOptions
    {
        // A fraction of the table's inner height; below 0: none.
        double relativeHeight = -1.0;
        // A fixed height; below 0: none.
        int height = -1;
        // The row's share of extra or missing height.
        double flex = 0.0;
    };

    class CRow : public virtual ITableLayoutRow
    {
    public:
        CRow(const CRowOptions& options, CTableLayoutCell& table);
        CRow(const CRow&) = delete;
        CRow& operator=(const CRow&) = delete;
        // Rows are deleted by their table only, which first releases their cells.
        ~CRow() override = default;

        void Remove() override;

    private:
        friend class CTableLayoutCell;

        Elements m_cells;
        double m_relativeHeight;
        int m_height;
        double m_flex;
        int m_cellCount = 0;
        CTableLayoutCell* m_table;

        bool HasHeight() const { return m_height >= 0; }
        bool HasRelativeHeight() const { return m_relativeHeight >= 0.0; }
    };

    CTableLayoutCell(int width, int height, int hMargin, int vMargin, int columnSpacing, int rowSpacing);
    ~CTableLayoutCell() override;

    // Inserts a row in front of the row insertion point; it becomes the current row, where AddCell adds.
    ITableLayoutRow* AddRow(const CRowOptions& options);
    virtual void RemoveRow(ITableLayoutRow* row);
    virtual void SetCurrentRow(ITableLayoutRow* row);
    virtual ITableLayoutRow* GetCurrentRow() const;

    void RemoveAllCells() override;
    void UpdateVisibility() override;
    void UpdateLayout(const Core::C2DVector& position, const Core::C2DPoint& relativePosition) override;
    void SetAutoLayout(bool enable, bool applyPending) override;
    bool EnableNotifications(bool enable) override;

    // Into the current row; null without one.
    ILayoutOptions* AddCell(ILayoutCell* cell, const CLayoutOptions& options, bool owned) override;
    void RemoveCell(ILayoutCell* cell, bool deleteIfOwned) override;
    void SetInsertAfter(ILayoutCell* cell) override;
    ILayoutCell* GetInsertAfter() const override;

    void ComputeContentSize(bool full) override;

    int GetColumnCount() const { return m_columnCount; }
    int GetRowCount() const { return m_rowCount; }
    const std::vector<int>& GetColumnWidths() const { return m_columnWidths; }
    const std::vector<int>& GetRowHeights() const { return m_rowHeights; }

private:
    using Rows = std::list<std::unique_ptr<CRow>>;

    CRow* CurrentRow() const;
    Rows::iterator FindRow(const ITableLayoutRow* row);
    // Makes the row current, with the cell insertion point at its end.
    void MakeCurrent(Rows::iterator row);
    void RecountColumns();
    // Deletes the row's owned cells and unlinks the others.
    void ReleaseRow(CRow& row);
    template <class F>
    void ForEachCell(F&& visit);

    int m_columnSpacing;
    int m_rowSpacing;
    int m_columnCount = 0;
    int m_rowCount = 0;
    std::vector<int> m_columnWidths;
    std::vector<int> m_rowHeights;
    Rows m_rows;
    Rows::iterator m_rowInsertionPoint;
    Elements::iterator m_cellInsertionPoint;
};

} // namespace Tessik::Layout
