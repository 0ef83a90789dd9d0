// Collections, windows, concatenations and value vectors seen through the container views.
#include "core/Collections.h"
#include "core/ContainerAdapters.h"
#include "core/Dirty.h"
#include "core/Folder.h"
#include "core/ValueVector.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik;
using Containers::IConstVector;
using Containers::IVector;
using Core::CDirty;
using Core::IDirty;

namespace {

class IName
{
public:
    virtual int GetId() const = 0;
    virtual ~IName() = default;
};

// Counts live instances, so that tests see what a collection creates and deletes.
class CName : public virtual IName
{
public:
    CName() { ++s_live; }
    explicit CName(int id) : m_id(id) { ++s_live; }
    // Copies have to be counted as well, because the destructor counts down for every instance.
    // Assignment creates no instance and leaves the counter alone.
    CName(const CName& other) : IName(), m_id(other.m_id) { ++s_live; }
    CName& operator=(const CName& other)
    {
        m_id = other.m_id;
        return *this;
    }
    ~CName() override { --s_live; }

    int GetId() const override { return m_id; }
    void SetId(int id) { m_id = id; }

    static inline int s_live = 0;

private:
    int m_id = 0;
};

using Names = CoreUtilities::TDynamicCollection<CName, IName, IConstVector<IName>>;

// Gives the elements consecutive ids from firstId on, so an expected order can be written as a
// short list of numbers.
Names MakeNames(int count, int firstId)
{
    Names names(count);
    for (int i = 0; i < count; ++i)
        names.GetElement(i).SetId(firstId + i);
    return names;
}

std::string Ids(const IConstVector<IName>& view)
{
    std::string ids;
    for (int i = 0; i < view.GetCount(); ++i)
        ids += std::to_string(view.Get(i).GetId()) + (i + 1 < view.GetCount() ? "," : "");
    return ids;
}

} // namespace

TEST(Containers, DynamicCollectionViews)
{
    CoreUtilities::TDynamicCollection<CDirty, IDirty> flags(3);
    // Both references look at the same elements, so a flag set through the writable view shows in
    // the read-only one.
    IVector<IDirty>& writable = flags;
    writable.Get(1).SetDirty();
    const IConstVector<IDirty>& readable = flags;
    EXPECT_EQ(readable.GetCount(), 3);
    EXPECT_FALSE(readable.Get(0).IsDirty());
    EXPECT_TRUE(readable.Get(1).IsDirty());
    writable.Get(1).ClearDirty();
    EXPECT_FALSE(flags.GetElement(1).IsDirty());

    Names names = MakeNames(3, 10);
    const Names copy(names);
    // Changing the original after copying shows that the copy has elements of its own.
    names.GetElement(0).SetId(99);
    EXPECT_EQ(Ids(copy), "10,11,12");
}

TEST(Containers, DynamicCollectionRegrowsWithFreshElements)
{
    CoreUtilities::TDynamicCollection<CDirty, IDirty> flags(3);
    flags.Get(2).SetDirty();
    // The array is kept, so the dirty third element is still in storage when the count returns to
    // 3. Growing must reset it, or the old state would come back.
    flags.Resize(2, false); // keeps the array
    flags.Resize(3, false);
    EXPECT_FALSE(flags.Get(2).IsDirty());
}

TEST(Containers, PointerCollectionOwnsCopies)
{
    const int before = CName::s_live;
    {
        CoreUtilities::TCollection<CName, IName, IConstVector<IName>> names(3);
        EXPECT_EQ(CName::s_live, before + 3);
        CName caller(42);
        names.SetAt(1, caller);
        // Three elements and the caller's own object make 4; the replaced element and its copy
        // cancel out.
        EXPECT_EQ(CName::s_live, before + 4); // the old element 1 is gone, a copy took its place
        caller.SetId(7);
        EXPECT_EQ(names.Get(1).GetId(), 42);
        EXPECT_NE(&names.Get(1), static_cast<const IName*>(&caller));

        auto copy = names;
        EXPECT_EQ(copy.Get(1).GetId(), 42);
        EXPECT_NE(&copy.Get(1), &names.Get(1));
        names.Resize(1);
        EXPECT_EQ(names.GetCount(), 1);
        // One element is left in names, plus the caller and the three in copy.
        EXPECT_EQ(CName::s_live, before + 1 + 1 + 3);
    }
    EXPECT_EQ(CName::s_live, before);
}

TEST(Containers, MuxConcatenatesAndSwaps)
{
    const Names first = MakeNames(2, 0);
    const Names second = MakeNames(3, 10);
    Containers::TConstVectorMux<IName> mux(&first, &second);
    EXPECT_EQ(mux.GetCount(), 5);
    // Comparing addresses shows that the concatenation refers to the source elements instead of
    // copying them. Index 2 lies past the two of first and maps to index 0 of second.
    EXPECT_EQ(&mux.Get(2), &second.Get(0));
    EXPECT_EQ(Ids(mux), "0,1,10,11,12");
    mux.Swap();
    EXPECT_EQ(&mux.Get(0), &second.Get(0));
    EXPECT_EQ(Ids(mux), "10,11,12,0,1");

    // A missing half counts as empty.
    Containers::TConstVectorMux<IName> half(&first, nullptr);
    EXPECT_EQ(Ids(half), "0,1");
}

TEST(Containers, AdapterWindows)
{
    Names source = MakeNames(10, 0);
    Containers::TConstVectorAdapter<IName> adapter;
    EXPECT_EQ(adapter.GetCount(), 0);

    adapter.SetSource(&source);
    // The window maps its index i to source index offset + i, so offset 2 and count 3 show 2, 3
    // and 4.
    adapter.SetOffset(2);
    adapter.SetCount(3);
    EXPECT_EQ(Ids(adapter), "2,3,4");

    adapter.SetOffset(0);
    // A count of -1 follows the source: after it shrinks to 4 the adapter shows 4 without being
    // set again.
    adapter.SetCount(-1);
    EXPECT_EQ(adapter.GetCount(), 10);
    source.Resize(4);
    EXPECT_EQ(Ids(adapter), "0,1,2,3");

    // With an offset, following the source shows the rest of it, never past its end.
    adapter.SetOffset(3);
    EXPECT_EQ(Ids(adapter), "3");
    // 4 - 6 would be negative; the count must stop at 0, or loops over the window would rely on a
    // bad size.
    adapter.SetOffset(6);
    EXPECT_EQ(adapter.GetCount(), 0);
}

TEST(Containers, ValueAdapterAndValueVector)
{
    Containers::ValueVector<const char*, Core::CCharString> texts(3);
    texts.SetValue(0, "zero");
    // A null text is stored as the empty text, so readers never get a null pointer back for it.
    texts.SetValue(1, nullptr);
    texts.SetValue(2, "two");
    ASSERT_NE(texts.GetValue(1), nullptr);
    EXPECT_STREQ(texts.GetValue(1), "");
    EXPECT_STREQ(texts.GetValue(0), "zero");

    // Starts at 1 and shows 2 values, so its index 1 is index 2 of the source.
    Containers::TConstValueVectorAdapter<const char*> window(&texts, 1, 2);
    EXPECT_EQ(window.GetCount(), 2);
    EXPECT_STREQ(window.GetValue(1), "two");

    Containers::ICount& resizable = texts;
    resizable.SetCount(2);
    // Growing again must give a fresh value, although the same slot held "two" before.
    resizable.SetCount(3);
    EXPECT_STREQ(texts.GetValue(2), ""); // not the old "two"

    Containers::ValueVector<double, double> numbers(2);
    numbers.SetValue(1, 2.5);
    const Containers::IConstValueVector<double>& view = numbers;
    // Never set, so it must read as zero and not as whatever the storage held.
    EXPECT_EQ(view.GetValue(0), 0.0);
    EXPECT_EQ(view.GetValue(1), 2.5);
}

TEST(Containers, FolderTree)
{
    Containers::Folder<int, int> root("User Presets");
    EXPECT_STREQ(root.GetName(), "User Presets");
    EXPECT_EQ(root.GetSubFolders().GetCount(), 0);
    EXPECT_EQ(root.GetItems().GetCount(), 0);

    // The collections are the writable side of the folder. Changes made through them show in the
    // read-only IFolder view below, which refers to the same tree.
    auto& children = root.GetSubFolderCollection();
    children.Resize(2);
    children.GetElement(0).SetName("A");
    children.GetElement(1).SetName("B");
    auto& items = children.GetElement(1).GetItemCollection();
    items.Resize(2);
    items.GetElement(0) = 4;
    items.GetElement(1) = 5;

    const Containers::IFolder<int>& view = root;
    ASSERT_EQ(view.GetSubFolders().GetCount(), 2);
    EXPECT_STREQ(view.GetSubFolders().Get(1).GetName(), "B");
    EXPECT_EQ(view.GetSubFolders().Get(1).GetItems().Get(1), 5);
    EXPECT_STREQ((Containers::Folder<int, int>().GetName()), "");

    // Dropping a child drops its contents; a child added later starts empty.
    children.Resize(1);
    children.Resize(2);
    EXPECT_STREQ(view.GetSubFolders().Get(1).GetName(), "");
    EXPECT_EQ(view.GetSubFolders().Get(1).GetItems().GetCount(), 0);
}
