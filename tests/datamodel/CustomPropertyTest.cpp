/*
 * Checks the description of a custom property and the way the property keeps its value. Values
 * passed in are cloned, an optional initialiser works on the clone before listeners hear of it,
 * and a write of an equal value raises no change event. The recording initialiser and its factory
 * write to a shared CInitLog, whose addresses are compared with those the property gives out to
 * show that the same object was handled.
 */
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CustomPropertyInfo.h"
#include "math/EmptyDynamicPropertyValue.h"

#include "datamodel/FakeMetadata.h"
#include "datamodel/FakePropertyValue.h"
#include "datamodel/Listeners.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Tessik::DataModel::Objects::CCaptureCustomProperty;
using Tessik::DataModel::Objects::CCustomPropertyInfo;
using Tessik::DataModel::Objects::CEmptyDynamicPropertyValue;
using Tessik::DataModel::Objects::IConstCustomPropertyInfo;
using Tessik::DataModel::Objects::ICustomPropertyInit;
using Tessik::DataModel::Objects::ICustomPropertyInitFactory;
using Tessik::DataModel::Objects::IDynamicPropertyValue;
using Tessik::Tests::CFakeMetadata;
using Tessik::Tests::CFakePropertyValue;
using Tessik::Tests::CScopedListener;

namespace {

// The pointers serve for comparing addresses only. An entry in executed may belong to a value the
// property has since replaced, so it must not be dereferenced.
struct CInitLog
{
    int created = 0;
    std::vector<const IConstCustomPropertyInfo*> connected;
    std::vector<IDynamicPropertyValue*> executed;
};

class CRecordingInit : public virtual ICustomPropertyInit
{
public:
    explicit CRecordingInit(CInitLog& log) : m_log(log) {}
    void Connect(const IConstCustomPropertyInfo* info) override { m_log.connected.push_back(info); }
    void Execute(IDynamicPropertyValue* value) override { m_log.executed.push_back(value); }

private:
    CInitLog& m_log;
};

// Gives no initialiser for the first `refusals` requests.
class CRecordingFactory : public virtual ICustomPropertyInitFactory
{
public:
    CRecordingFactory(CInitLog& log, int refusals) : m_log(log), m_refusals(refusals) {}
    ICustomPropertyInit* CreateCustomPropertyInit() override
    {
        ++requests;
        // With one refusal the first request sees 1 and gets null, and the second sees 0 and gets
        // an initialiser. Refused requests still count in requests.
        if (m_refusals-- > 0)
            return nullptr;
        ++m_log.created;
        return new CRecordingInit(m_log);
    }

    int requests = 0;

private:
    CInitLog& m_log;
    int m_refusals;
};

// A description whose default is a given value: only Assign can give a CCustomPropertyInfo another default.
class CDescriptionWithDefault : public CCustomPropertyInfo
{
public:
    // Keeps a clone, so the description does not depend on the lifetime of the value passed in.
    explicit CDescriptionWithDefault(const IDynamicPropertyValue& value)
        : CCustomPropertyInfo("typed", "c"), m_value(value.Clone())
    {
    }
    const IDynamicPropertyValue& GetDefaultValue() const override { return *m_value; }

private:
    std::unique_ptr<IDynamicPropertyValue> m_value;
};

// Goes by class id rather than address, because descriptions and properties hold their own copies
// of the empty value.
bool IsEmptyValue(const IDynamicPropertyValue& value)
{
    return value.GetInterface(CEmptyDynamicPropertyValue::ClassId) != nullptr;
}

} // namespace

TEST(CustomPropertyInfo, DefaultsToTheEmptyValueAndCopiesCloneIt)
{
    CFakeMetadata metadata(5);
    CCustomPropertyInfo info("plugin", "hosted", &metadata);
    EXPECT_TRUE(IsEmptyValue(info.GetDefaultValue()));

    // The cast selects the constructor that takes the interface instead of the class's own copy
    // constructor.
    CCustomPropertyInfo copy(static_cast<const IConstCustomPropertyInfo&>(info));
    EXPECT_STREQ(copy.GetComment(), "hosted");
    EXPECT_EQ(CFakeMetadata::TagOf(copy.GetMetadata()), 5);
    // Both defaults are empty values but separate objects, so neither description relies on the
    // other's lifetime.
    EXPECT_NE(&copy.GetDefaultValue(), &info.GetDefaultValue());
    EXPECT_TRUE(IsEmptyValue(copy.GetDefaultValue()));
}

TEST(CustomPropertyInfo, AssignTakesTheOthersDefaultValue)
{
    const CFakePropertyValue seven(7);
    const CDescriptionWithDefault source(seven);
    CCustomPropertyInfo target;
    CScopedListener changed(target.GetInfoChangedEvent());
    target.Assign(static_cast<const IConstCustomPropertyInfo&>(source));
    // Name, comment and default all change, yet listeners are told once.
    EXPECT_EQ(changed.count, 1);
    EXPECT_STREQ(target.GetName(), "typed");
    EXPECT_TRUE(target.GetDefaultValue().Equals(seven));
    EXPECT_NE(&target.GetDefaultValue(), &source.GetDefaultValue());

    // A property's value does not follow a later change of its description's default.
    CCaptureCustomProperty property;
    property.GetWritableInfo().Assign(static_cast<const IConstCustomPropertyInfo&>(source));
    EXPECT_TRUE(IsEmptyValue(property.GetValue()));
}

TEST(CustomProperty, WithoutFactoryEveryWriteKeepsAClone)
{
    CCaptureCustomProperty property;
    EXPECT_TRUE(IsEmptyValue(property.GetValue()));
    CScopedListener changed(property.GetValueChangedEvent());
    const CFakePropertyValue one(1);
    property.SetValue(one);
    EXPECT_NE(&property.GetValue(), &one);
    // Equal to the value already kept, so the count is still 1 after two writes.
    property.SetValue(CFakePropertyValue(1));
    EXPECT_EQ(changed.count, 1);
    property.SetValue(CEmptyDynamicPropertyValue());
    EXPECT_EQ(changed.count, 2);
    // The kept value is the empty one again, and it accepts no text. Reading it as text gives the
    // property's name instead, in an array that the caller has to free.
    EXPECT_FALSE(property.SetValueAsText("x"));
    property.GetWritableInfo().SetName("prop");
    std::unique_ptr<char[]> text(property.GetValueAsText());
    EXPECT_STREQ(text.get(), "prop");
}

TEST(CustomProperty, TheInitialiserSeesEveryKeptValueFirst)
{
    CInitLog log;
    CRecordingFactory factory(log, 1);
    CCaptureCustomProperty property(&factory);
    std::vector<const IDynamicPropertyValue*> seenByListener;
    // The listener reads the value during the event, so the address it records shows which object
    // was already in place by then.
    CScopedListener changed(property.GetValueChangedEvent(), [&] { seenByListener.push_back(&property.GetValue()); });

    // The factory refuses once: that write keeps a plain clone, the next asks again.
    property.SetValue(CFakePropertyValue(1));
    EXPECT_EQ(log.created, 0);
    EXPECT_TRUE(log.executed.empty());

    property.SetValue(CFakePropertyValue(2));
    property.SetValue(CFakePropertyValue(3));
    // The first write is refused and the second gets an initialiser, which the third reuses
    // without another request.
    EXPECT_EQ(factory.requests, 2);
    EXPECT_EQ(log.created, 1);
    ASSERT_EQ(log.connected.size(), 1u);
    // The initialiser is connected once, to the property's own description and not to a copy.
    EXPECT_EQ(log.connected[0], &property.GetInfo());
    // Only 2 and 3 were seen, since 1 was kept before there was an initialiser.
    ASSERT_EQ(log.executed.size(), 2u);
    EXPECT_EQ(log.executed.back(), &property.GetValue());
    EXPECT_EQ(seenByListener.back(), log.executed.back());

    // An equal value replaces the kept object but is no change.
    property.SetValue(CFakePropertyValue(3));
    EXPECT_EQ(log.executed.size(), 3u);
    EXPECT_EQ(&property.GetValue(), log.executed.back());
    // The changes counted are 1, 2 and 3. The repeated 3 ran the initialiser a third time but
    // raised no event.
    EXPECT_EQ(changed.count, 3);
}
