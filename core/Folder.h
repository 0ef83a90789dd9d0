// A named tree node: sub-folders and items, both owned by value. Skin menus and preset lists use it.
#pragma once

#include "core/CharString.h"
#include "core/Collections.h"
#include "core/Containers.h"

namespace Tessik::Containers {

template <typename T>
class IFolder
{
public:
    virtual const char* GetName() const = 0;
    virtual const IVector<IFolder<T>>& GetSubFolders() const = 0;
    virtual const IVector<T>& GetItems() const = 0;
    virtual ~IFolder() = default;
};

// Items stored as U, seen as T.
template <typename T, typename U = T>
class Folder : public virtual IFolder<T>
{
public:
    using SubFolders = CoreUtilities::TDynamicCollection<Folder, IFolder<T>, IVector<IFolder<T>>>;
    using Items = CoreUtilities::TDynamicCollection<U, T, IVector<T>>;

    Folder() = default;
    explicit Folder(const char* name) : m_name(name) {}

    const char* GetName() const override { return m_name.GetCString(); }
    const IVector<IFolder<T>>& GetSubFolders() const override { return m_subFolders; }
    const IVector<T>& GetItems() const override { return m_items; }

    // For the owner that fills the tree: a new child is added by resizing and naming it.
    void SetName(const char* name) { m_name = name; }
    SubFolders& GetSubFolderCollection() { return m_subFolders; }
    Items& GetItemCollection() { return m_items; }

private:
    // Destroyed in reverse: items, then sub-folders, then the name.
    Core::CCharString m_name;
    SubFolders m_subFolders;
    Items m_items;
};

} // namespace Tessik::Containers
