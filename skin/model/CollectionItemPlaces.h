// The places an item factory keeps for a collection's items: grown and shrunk at the end, empty until an item
// is built there, the item handed over when detached.
#pragma once

#include "skin/parser/SkinCollection.h"

#include <memory>
#include <vector>

namespace Tessik::AppEngine {

template <class Item>
class TCollectionItemPlaces : public virtual ICollectionItemFactory
{
public:
    int GetCount() const override { return static_cast<int>(m_items.size()); }
    void BeginUpdate() override {}
    void EndUpdate(bool) override {}
    void GrowItems(int n) override
    {
        if (n > 0)
            m_items.resize(m_items.size() + static_cast<std::size_t>(n));
    }
    void ShrinkItems(int n) override
    {
        const int size = GetCount() + n;
        if (n < 0 && size >= 0)
            m_items.resize(static_cast<std::size_t>(size));
    }
    DataModel::ICollectionItem* DetachItem(int index) override
    {
        return IsPlace(index) ? m_items[static_cast<std::size_t>(index)].release() : nullptr;
    }
    DataModel::ICollectionItem* GetItem(int index) const override
    {
        return IsPlace(index) ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
    }

protected:
    bool IsPlace(int index) const { return index >= 0 && index < GetCount(); }
    void SetItem(int index, std::unique_ptr<Item> item) { m_items[static_cast<std::size_t>(index)] = std::move(item); }
    void ClearItems() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<Item>> m_items;
};

} // namespace Tessik::AppEngine
