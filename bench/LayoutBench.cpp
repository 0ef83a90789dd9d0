// Laying out a skin-like tree of 200 layout cells (a column of rows with flexible, relative, stacked and
// wrapping children, and a table) at a changing width, against the same rows placed by a plain loop over
// an array of boxes: the cost of the cell tree's generality per layout. Items are cells laid out.
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/TableLayoutCell.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Tessik;
using namespace Tessik::Layout;

namespace {

constexpr int kCells = 200;
constexpr int kRows = 10;
constexpr int kWidths[2] = {800, 640};

class CBox : public CGroupLayoutCell
{
public:
    CBox(int width, int height) : CGroupLayoutCell(width, height, 0, 0, 0, kHorizontal) { SetAutoSize(false); }
};

template <class T, class... A>
T* Add(IGroupLayoutCell& group, int& count, const CLayoutOptions& options, A... arguments)
{
    auto cell = std::make_unique<T>(arguments...);
    group.AddCell(cell.get(), options, true);
    ++count;
    return cell.release();
}

CLayoutOptions Flex(float flex)
{
    CLayoutOptions options;
    options.SetFlex(flex);
    return options;
}

CLayoutOptions RelativeWidth(float fraction)
{
    CLayoutOptions options;
    options.SetRelativeWidth(fraction);
    return options;
}

// The root column and its rows of leaves (every third row wraps); the fifth row also holds a stack of
// three and a 2 x 4 table, and the last row takes the leaves that make 200 cells.
std::unique_ptr<CGroupLayoutCell> BuildSkinTree(int& count)
{
    auto root = std::make_unique<CGroupLayoutCell>(kWidths[0], 0, 8, 8, 4, kVertical);
    root->SetAutoWidth(false);
    count = 1;
    for (int r = 0; r < kRows; ++r) {
        const bool wraps = r % 3 == 0;
        auto* row = Add<CGroupLayoutCell>(*root, count, CLayoutOptions(), 0, 0, 4, 2, 6, kHorizontal);
        row->SetReflow(wraps);
        if (wraps)
            row->SetAutoWidth(false);
        if (r == 4) {
            auto* stack = Add<CGroupLayoutCell>(*row, count, Flex(1.0f), 0, 0, 2, 2, 0, kStack);
            for (int i = 0; i < 3; ++i)
                Add<CBox>(*stack, count, Flex(i == 0 ? 1.0f : 0.0f), 40 - 10 * i, 30 - 5 * i);
            auto* table = Add<CTableLayoutCell>(*row, count, CLayoutOptions(), 0, 0, 2, 2, 4, 3);
            for (int t = 0; t < 2; ++t) {
                CTableLayoutCell::CRowOptions options;
                options.flex = 1.0;
                table->AddRow(options);
                for (int c = 0; c < 4; ++c)
                    Add<CBox>(*table, count, CLayoutOptions(), 20 + 5 * c, 12 + 4 * t);
            }
        }
        const int leaves = r < kRows - 1 ? 14 : kCells - count;
        for (int i = 0; i < leaves; ++i) {
            if (i % 5 == 0)
                Add<CBox>(*row, count, Flex(1.0f + i % 3), 30 + i, 20);
            else if (i % 7 == 0)
                Add<CBox>(*row, count, RelativeWidth(0.1f), 10, 24);
            else
                Add<CBox>(*row, count, CLayoutOptions(), 24 + 3 * (i % 4), 16 + i % 5);
        }
    }
    return root;
}

void BM_SkinTreeLayout(benchmark::State& state)
{
    int count = 0;
    std::unique_ptr<CGroupLayoutCell> root = BuildSkinTree(count);
    if (count != kCells)
        state.SkipWithError("the tree does not have 200 cells");
    int width = 0;
    for (auto _ : state) {
        // A new width re-measures the root and re-places every cell (a resize of the editor).
        root->SetDeclaredWidth(kWidths[width ^= 1]);
        root->Layout({0.0, 0.0});
        Core::C2DSize size;
        benchmark::DoNotOptimize(root->GetSize(size));
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_SkinTreeLayout);

// The same number of boxes in rows of 14, with the same spacing and flex arithmetic, in a flat array.
void BM_SkinTreeLayout_Reference(benchmark::State& state)
{
    struct CPlainBox
    {
        int width, height;
        double flex;
        int x = 0, y = 0, placedWidth = 0;
    };
    std::vector<CPlainBox> boxes;
    for (int i = 0; i < kCells; ++i)
        boxes.push_back({24 + 3 * (i % 4), 16 + i % 5, i % 5 == 0 ? 1.0 + i % 3 : 0.0});
    int width = 0;
    for (auto _ : state) {
        const int available = kWidths[width ^= 1] - 16;
        int y = 8;
        for (std::size_t first = 0; first < boxes.size(); first += 14) {
            const std::size_t last = std::min(boxes.size(), first + 14);
            int content = 4;
            int tallest = 0;
            double flex = 0.0;
            for (std::size_t i = first; i < last; ++i) {
                content += boxes[i].width + 6;
                tallest = std::max(tallest, boxes[i].height);
                flex += boxes[i].flex;
            }
            content += 4 - 6;
            const double share = flex != 0.0 ? (available - content) / flex : 0.0;
            double carry = 0.0;
            int x = 0;
            for (std::size_t i = first; i < last; ++i) {
                const double v = share * boxes[i].flex + carry;
                const int grown = RoundHalfAway(v);
                carry = v - grown;
                boxes[i].placedWidth = boxes[i].width + grown;
                boxes[i].x = 8 + 4 + x;
                boxes[i].y = y + 2 + (tallest - boxes[i].height) / 2;
                x += boxes[i].placedWidth + 6;
            }
            y += tallest + 4 + 4;
        }
        benchmark::DoNotOptimize(boxes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_SkinTreeLayout_Reference);

// One leaf grows while automatic layout is on: the request climbs to the root, which re-lays the tree.
void BM_LeafResizeRequest(benchmark::State& state)
{
    int count = 0;
    std::unique_ptr<CGroupLayoutCell> root = BuildSkinTree(count);
    root->SetAutoLayout(true, true);
    auto* row = dynamic_cast<CGroupLayoutCell*>(root->GetInsertAfter());
    ILayoutCell* leaf = row != nullptr ? row->GetInsertAfter() : nullptr;
    int grow = 0;
    for (auto _ : state) {
        if (leaf != nullptr)
            leaf->SetFixedWidth(30 + (grow ^= 1));
    }
}
BENCHMARK(BM_LeafResizeRequest);

} // namespace
