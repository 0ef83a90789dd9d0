/*
 * Drives capture object factories from one thread and checks when a value is copied, replaced,
 * announced and freed. A value set on an input factory is compared with the current one, and only
 * a difference makes a new item, marks the factory changed and notifies listeners. HandOver then
 * moves a slot to the current item under the shared lock, while replaced items still held by a
 * slot wait as retired until a collection under the retire lock. Leaks and early frees show in the
 * fake value's live count. Curve outputs instead refer to a value they do not own until someone
 * reads a copy.
 */
#include "plugin/MTCaptureObjectFactory.h"

#include "core/CriticalSection.h"
#include "datamodel/FakePropertyValue.h"
#include "math/Constants.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik;
using namespace Tessik::Audio::Plugin;
using DataModel::Objects::IDynamicPropertyValue;
using Tessik::Tests::CFakePropertyValue;

namespace {

using CPropertyFactory =
    TMTRefCountCaptureObjectFactory<const IDynamicPropertyValue&, DataModel::Objects::IConstCustomPropertyInfo,
                                    DataModel::Objects::CCustomPropertyInfo>;

struct CFactoryCounter : Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

// Takes ownership of the text and frees it with delete[], so it suits only arrays the caller owns.
// Null comes back as an empty string, so a comparison here cannot tell the two apart.
std::string TakeText(char* text)
{
    std::string s = text != nullptr ? text : "";
    delete[] text;
    return s;
}

} // namespace

TEST(MTRefCountCaptureObjectFactory, EqualValuesMakeNoItemAndAdoptedOnesAreFreed)
{
    // The live count is static and shared by all tests, so the checks are relative to this
    // baseline and not to zero.
    const int before = CFakePropertyValue::live.load();
    {
        // The inner scope destroys the factory before the last check, which then also covers the
        // current item.
        CPropertyFactory factory;
        CFactoryCounter changed;
        factory.GetValueChangedEvent().AddListener(changed);
        factory.SetValue(CFakePropertyValue(1));
        EXPECT_EQ(1, changed.count);
        Core::IRefCountItem<const IDynamicPropertyValue&>* first = factory.GetCurrentItem();
        factory.ClearChanged();

        // The temporary is a different object with the same number, so the comparison has to go by
        // value and not by address.
        factory.SetValue(CFakePropertyValue(1));
        factory.SetValueOwned(new CFakePropertyValue(1));
        EXPECT_EQ(first, factory.GetCurrentItem());
        EXPECT_EQ(1, changed.count);
        EXPECT_FALSE(factory.IsChanged());
        EXPECT_EQ(before + 1, CFakePropertyValue::live.load()) << "the adopted equal value was freed at once";

        // The factory's own reference was the last one on the first item, so replacing it frees it
        // at once instead of retiring it.
        factory.SetValueOwned(new CFakePropertyValue(2));
        EXPECT_NE(first, factory.GetCurrentItem());
        EXPECT_TRUE(factory.IsChanged());
        EXPECT_EQ(2, changed.count);
        EXPECT_EQ(0, factory.GetRetiredCount()) << "nobody held the first item";
        // CreateValue returns a copy the caller must delete; left alive, it would raise the final
        // live count by one.
        IDynamicPropertyValue* copy = factory.CreateValue();
        EXPECT_EQ(2, dynamic_cast<CFakePropertyValue*>(copy)->number);
        delete copy;
    }
    EXPECT_EQ(before, CFakePropertyValue::live.load());
}

TEST(MTRefCountCaptureObjectFactory, HeldItemSurvivesCollectionsUntilTheReaderMovesOn)
{
    const int before = CFakePropertyValue::live.load();
    System::CCriticalSection handOverLock;
    CPropertyFactory factory;
    factory.SetSharedLock(&handOverLock);
    factory.SetValue(CFakePropertyValue(1));

    // The audio side's slot takes the first value.
    Core::RefCountItemPtr<const IDynamicPropertyValue&> slot;
    ASSERT_TRUE(handOverLock.TryLock());
    EXPECT_TRUE(factory.HandOver(slot));
    // The slot already holds the current item, so there is nothing new to take and the result is
    // false.
    EXPECT_FALSE(factory.HandOver(slot));
    handOverLock.Unlock();
    // This reference borrows from the slot's item. It is valid only until the slot takes the
    // second value below.
    const auto& held = dynamic_cast<const CFakePropertyValue&>(slot.Get()->GetItem());

    factory.SetValue(CFakePropertyValue(2));
    // Repeated passes show that a held item does not age out: value 1 stays retired beside the
    // current value 2, giving before + 2. The retire lock is taken afresh for each pass.
    for (int i = 0; i < 3; ++i) {
        Core::CLockGuard lock(factory.GetRetireLock());
        factory.CollectRetiredValues();
    }
    EXPECT_EQ(1, factory.GetRetiredCount());
    EXPECT_EQ(before + 2, CFakePropertyValue::live.load()) << "the held value is still there";
    EXPECT_EQ(1, held.number);

    ASSERT_TRUE(handOverLock.TryLock());
    // Taking value 2 drops the slot's reference to value 1, which stays in the retired list for
    // the writer's side to free.
    EXPECT_TRUE(factory.HandOver(slot));
    handOverLock.Unlock();
    EXPECT_EQ(1, factory.GetRetiredCount()) << "the reader's release never frees";
    {
        Core::CLockGuard lock(factory.GetRetireLock());
        factory.Purge();
    }
    EXPECT_EQ(0, factory.GetRetiredCount());
    // The factory still holds value 2 after the slot lets go, hence before + 1.
    slot.Clear();
    EXPECT_EQ(before + 1, CFakePropertyValue::live.load());
}

TEST(MTRefCountCaptureObjectFactory, ValueHookSeesEveryCopy)
{
    // Adding instead of assigning reveals how often the hook runs: 1 becomes 101 after one run,
    // and a second run on the way out through CreateValue would give 201.
    struct CHook : Core::TIArgCommand<IDynamicPropertyValue*>
    {
        void Execute(IDynamicPropertyValue* value) override { dynamic_cast<CFakePropertyValue*>(value)->number += 100; }
    };
    CPropertyFactory factory;
    factory.SetValueHook(new CHook);
    factory.SetValue(CFakePropertyValue(1));
    IDynamicPropertyValue* copy = factory.CreateValue();
    EXPECT_EQ(101, dynamic_cast<CFakePropertyValue*>(copy)->number);
    delete copy;
}

TEST(MTRefCountCaptureObjectFactory, CaptureEdgesFireOnce)
{
    CPropertyFactory factory;
    CFactoryCounter begin, end;
    factory.GetBeginCaptureEvent().AddListener(begin);
    factory.GetEndCaptureEvent().AddListener(end);
    // An end without a begin raises no event. Captures do not nest either: two begins are closed
    // by the first end, and the second end is ignored.
    factory.EndCapture();
    factory.BeginCapture();
    factory.BeginCapture();
    EXPECT_TRUE(factory.IsCaptured());
    factory.EndCapture();
    factory.EndCapture();
    EXPECT_EQ(1, begin.count);
    EXPECT_EQ(1, end.count);
}

TEST(MTRefCountCaptureObjectFactories, BuiltFromDescriptionsWithTheirDefaults)
{
    System::CCriticalSection lock;
    const DataModel::Objects::CStringInfo names[] = {DataModel::Objects::CStringInfo("title", nullptr, "hello"),
                                                     DataModel::Objects::CStringInfo("empty", nullptr, nullptr)};
    // Adapts the array to the vector interface. It borrows the items, and its fixed count must
    // match the array's length.
    struct CNames : Containers::IConstVector<DataModel::Objects::IConstStringInfo>
    {
        const DataModel::Objects::CStringInfo* items;
        int GetCount() const override { return 2; }
        const DataModel::Objects::IConstStringInfo& Get(int i) const override { return items[i]; }
    } descriptions;
    descriptions.items = names;
    CStringInputFactories strings(descriptions, &lock);
    ASSERT_EQ(2, strings.GetCount());
    EXPECT_STREQ("title", strings.Get(0).GetInfo().GetName());
    EXPECT_EQ("hello", TakeText(strings.Get(0).GetValueAsText()));
    EXPECT_TRUE(strings.GetFactory(0).IsChanged()) << "the first block hands every default to the filter";

    // Equal text in another buffer is no change.
    std::string same = "hello";
    // Clears the flag left by the default, so that the check below sees only the effect of setting
    // equal text.
    strings.GetFactory(0).ClearChanged();
    strings.Get(0).SetValue(same.c_str());
    EXPECT_FALSE(strings.GetFactory(0).IsChanged());
    EXPECT_TRUE(strings.Get(1).SetValueAsText("typed"));
    EXPECT_EQ("typed", TakeText(strings.Get(1).CreateValue()));
}

TEST(MTCaptureObjectFactory, OutputsReferToTheFiltersValuesAndCopyOnRead)
{
    System::CCriticalSection outputLock;
    // The factory keeps plain pointers to these functions, so they are declared before it and
    // outlive it.
    Math::CConstantFunction first(1.0), second(2.0);
    CCurveOutputFactories::Factory factory;
    DataModel::Objects::CCurveInfo info("Spectrum");
    factory.SetInfo(info);
    factory.SetSharedLock(&outputLock);
    CFactoryCounter holder;
    factory.GetHolderChangedEvent().AddListener(holder);

    factory.AdoptOutputValue(&first);
    factory.AdoptOutputValue(&first);
    EXPECT_EQ(1, holder.count);
    factory.AdoptOutputValue(&second);
    EXPECT_EQ(2, holder.count);
    // The same address proves that adoption made no copy; CreateValue below has to return a
    // separate object.
    EXPECT_EQ(&second, factory.GetCurrentValue());
    Math::IFunction* copy = factory.CreateValue();
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(&second, copy);
    EXPECT_EQ(2.0, (*copy)(0.0));
    delete copy;
    // The text of a curve is the name from its info, not its values.
    EXPECT_EQ("Spectrum", TakeText(factory.GetValueAsText()));

    // A value set by someone else is an owned copy, dropped when the filter's next value is adopted.
    factory.SetValue(first);
    EXPECT_NE(&first, factory.GetCurrentValue());
    factory.AdoptOutputValue(&second);
    EXPECT_EQ(&second, factory.GetCurrentValue());
}
