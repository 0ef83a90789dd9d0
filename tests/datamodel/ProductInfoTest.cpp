/*
 * Checks the descriptions of a product and of a plain object: which texts may be null, what copies
 * and assignments take over, and when listeners are told. A recorder writes down the product's
 * texts at each notification, so a test can see the state a listener would find. A metadata class
 * that counts its living instances shows that descriptions hold clones and release them.
 */
#include "datamodel/ProductInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tessik::DataModel::CObjectInfo;
using Tessik::DataModel::Objects::CProductInfo;

namespace {
// Metadata with one item name, so that tests can tell clones from the original.
class CTestMetadata : public Tessik::Runtime::IClonableNamedObjectsFactory
{
public:
    explicit CTestMetadata(std::string value) : tag(std::move(value)) { ++live; }
    CTestMetadata(const CTestMetadata& other) : tag(other.tag) { ++live; }
    ~CTestMetadata() override { --live; }
    void* CreateObject(const char*, const char*, int) const override { return nullptr; }
    bool ReleaseObject(void*, const char*) const override { return false; }
    Tessik::Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
    IClonableNamedObjectsFactory* Clone() const override { return new CTestMetadata(*this); }

    std::string tag;
    // Raised by both constructors and lowered by the destructor, so a leaked clone leaves it too
    // high and a double delete too low.
    static inline int live = 0;
};

// Records what the description holds at each notification.
class CRecorder : public Tessik::Core::INotify
{
public:
    // The recorder keeps a reference and unregisters in its destructor, so it must be declared
    // after the description it watches.
    explicit CRecorder(const CProductInfo& info) : m_info(info) { info.GetInfoChangedEvent().AddListener(this); }
    ~CRecorder() override { m_info.GetInfoChangedEvent().RemoveListener(this); }
    void Notify() override
    {
        // The version can be null, and building a string from a null pointer is undefined, so null
        // is written out as text.
        const char* version = m_info.GetVersion();
        states.push_back(std::string(m_info.GetMaker()) + "|" + m_info.GetName() + "|" + m_info.GetShortName() + "|" +
                         (version != nullptr ? version : "(null)") + "|" + m_info.GetComment());
    }
    std::vector<std::string> states;

private:
    const CProductInfo& m_info;
};
} // namespace

TEST(ProductInfo, ShortNameFallsBackToTheNameAndCopiesKeepIt)
{
    CProductInfo info("Maker", "Analyser", nullptr, nullptr, "Shows spectra");
    EXPECT_STREQ(info.GetShortName(), "Analyser");
    EXPECT_STREQ(info.GetMaker(), "Maker");
    EXPECT_STREQ(info.GetComment(), "Shows spectra");
    // Null stays null for the version and the legal notice, whereas a null maker or name reads as
    // an empty string, as shown below.
    EXPECT_EQ(info.GetVersion(), nullptr);
    EXPECT_EQ(info.GetLegalNotice(), nullptr);

    CProductInfo copy(info);
    copy.SetName("Renamed");
    // The short name is fixed from the name at construction, so renaming the copy does not change
    // it.
    EXPECT_STREQ(copy.GetShortName(), "Analyser");
    EXPECT_STREQ(copy.GetName(), "Renamed");

    CProductInfo noMaker(nullptr, nullptr, "", nullptr, nullptr);
    EXPECT_STREQ(noMaker.GetMaker(), "");
    EXPECT_STREQ(noMaker.GetName(), "");
    ASSERT_NE(noMaker.GetVersion(), nullptr);
    EXPECT_STREQ(noMaker.GetVersion(), "");
}

TEST(ProductInfo, SettersNotifyEvenWithoutAChange)
{
    CProductInfo info("M", "N", "1.0", "(c)", "D");
    CRecorder recorder(info);
    info.SetVersion("1.0");
    info.SetLegalNotice(nullptr);
    EXPECT_EQ(recorder.states.size(), 2u);
    EXPECT_EQ(info.GetLegalNotice(), nullptr);
}

TEST(ProductInfo, AssignTakesEverythingAndNotifiesAtTheEnd)
{
    CTestMetadata metadata("source");
    CProductInfo source("Other maker", "Other", "2.0", "legal", "other description");
    source.SetMetadata(&metadata);
    CProductInfo info("M", "N", "1.0", nullptr, "D");
    CRecorder recorder(info);
    info.Assign(source);
    ASSERT_FALSE(recorder.states.empty());
    // Just the last state is compared, as Assign may notify before all fields are in place; by the
    // end everything must be there.
    EXPECT_EQ(recorder.states.back(), "Other maker|Other|Other|2.0|other description");
    EXPECT_STREQ(info.GetLegalNotice(), "legal");
    const auto* copied = dynamic_cast<const CTestMetadata*>(info.GetMetadata());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, source.GetMetadata());
    EXPECT_EQ(copied->tag, "source");

    // Taking over an equal description still notifies.
    recorder.states.clear();
    CProductInfo same(info);
    info.Assign(same);
    EXPECT_FALSE(recorder.states.empty());
}

TEST(ObjectInfo, WritersNotifyOnceAndMetadataIsCloned)
{
    const int live = CTestMetadata::live;
    {
        CTestMetadata metadata("m");
        CObjectInfo info(nullptr, "c", &metadata);
        EXPECT_STREQ(info.GetName(), "");
        // Equal although just one side has metadata, so the comparison looks at the texts.
        EXPECT_TRUE(info.Equals(CObjectInfo("", "c")));
        EXPECT_TRUE(info.Equals(info));
        EXPECT_FALSE(info.Equals(CObjectInfo("", "other")));
        ASSERT_NE(info.GetMetadata(), nullptr);
        EXPECT_NE(info.GetMetadata(), &metadata);

        struct CCounter : Tessik::Core::INotify
        {
            void Notify() override { ++count; }
            int count = 0;
        } counter;
        info.GetInfoChangedEvent().AddListener(counter);
        info.SetName("n");
        // The argument points into the description's own text, so the setter must not free the old
        // name before it has copied it.
        info.SetName(info.GetName());
        EXPECT_EQ(counter.count, 2);
        EXPECT_STREQ(info.GetName(), "n");
        info.SetMetadata(nullptr);
        EXPECT_EQ(info.GetMetadata(), nullptr);
        info.AdoptMetadata(new CTestMetadata("adopted"), true);
        CObjectInfo copy(info);
        EXPECT_NE(copy.GetMetadata(), info.GetMetadata());
        // Two names, the cleared metadata and the adopted metadata make 4; copying adds none.
        EXPECT_EQ(counter.count, 4);
        info.GetInfoChangedEvent().RemoveListener(&counter);
    }
    // The description, its copy and their metadata are gone here, including the adopted object,
    // which was passed with ownership.
    EXPECT_EQ(CTestMetadata::live, live);
}
