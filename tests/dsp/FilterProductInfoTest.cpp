/*
 * Exercises the descriptive texts and category of a product and the texts of a package: how null
 * texts read back, what a setter or a copy reports to listeners, and what a copy carries over. The
 * product tests hang counting listeners on the events of an object, change it through setters or
 * CopyFrom, and compare the counts. A listener is registered by address, so it comes off the event
 * before it goes out of scope.
 */
#include "dsp/FilterProductInfo.h"
#include "dsp/PackageInfo.h"

#include <gtest/gtest.h>

namespace {

using namespace Tessik::Audio::DSP;
using Tessik::Audio::Plugin::CPackageInfo;

struct CCounter : Tessik::Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

TEST(FilterProductInfoTest, FieldsAndShortName)
{
    // The null short name reads back as the product name; the temporary below, which has one of
    // its own, answers "Prod".
    const CFilterProductInfo info("Maker", "Product", "2.12", "Legal", "About it", 13, nullptr);
    EXPECT_STREQ(info.GetMaker(), "Maker");
    EXPECT_STREQ(info.GetName(), "Product");
    EXPECT_STREQ(info.GetComment(), "About it");
    EXPECT_STREQ(info.GetVersion(), "2.12");
    EXPECT_STREQ(info.GetLegalNotice(), "Legal");
    EXPECT_EQ(info.GetCategory(), 13);
    EXPECT_STREQ(info.GetShortName(), "Product");
    EXPECT_STREQ(CFilterProductInfo("M", "Product", nullptr, nullptr, nullptr, 0, "Prod").GetShortName(), "Prod");

    const CFilterProductInfo empty;
    EXPECT_STREQ(empty.GetMaker(), "");
    EXPECT_STREQ(empty.GetVersion(), "");
    EXPECT_STREQ(empty.GetShortName(), "");
}

TEST(FilterProductInfoTest, SettersNotifyOnlyChanges)
{
    CFilterProductInfo info("Maker", "Product", "1.0", "Legal", nullptr, 3);
    CCounter counter;
    info.GetProductChangedEvent().AddListener(counter);
    // These four calls store what is already there, so the count has to stay at 0.
    info.SetVersion("1.0");
    info.SetMaker("Maker");
    info.SetLegalNotice("Legal");
    info.SetCategory(3);
    EXPECT_EQ(counter.count, 0);
    info.SetVersion("1.1");
    // Null reads back as an empty text, which differs from "Maker", so it counts as a change
    // beside the version and the category: 3 in all.
    info.SetMaker(nullptr);
    info.SetCategory(4);
    EXPECT_EQ(counter.count, 3);
    EXPECT_STREQ(info.GetVersion(), "1.1");
    EXPECT_STREQ(info.GetMaker(), "");
    // Declared after info, the counter is destroyed first; removing it here keeps the event from
    // holding a dead listener.
    info.GetProductChangedEvent().RemoveListener(&counter);
}

TEST(FilterProductInfoTest, CopyNotifiesEachChangedFieldThenOnce)
{
    const CFilterProductInfo source("Maker", "Product", "2.0", "Legal", "Text", 13, "");
    CFilterProductInfo target("Maker", "Other", "1.0", "Legal", nullptr, 13);
    CCounter product;
    CCounter info;
    target.GetProductChangedEvent().AddListener(product);
    target.GetInfoChangedEvent().AddListener(info);
    target.CopyFrom(source);
    // The short name (answered as the source's product name) and the version changed, then one more.
    EXPECT_EQ(product.count, 3);
    // The info event is a separate channel: a copy of product fields must not raise it.
    EXPECT_EQ(info.count, 0);
    EXPECT_STREQ(target.GetName(), "Product");
    EXPECT_STREQ(target.GetComment(), "Text");
    EXPECT_STREQ(target.GetShortName(), "Product");
    EXPECT_STREQ(target.GetVersion(), "2.0");

    const CFilterProductInfo copy(target);
    EXPECT_STREQ(copy.GetName(), "Product");
    EXPECT_EQ(copy.GetCategory(), 13);
    target.GetProductChangedEvent().RemoveListener(&product);
    target.GetInfoChangedEvent().RemoveListener(&info);
}

TEST(PackageInfoTest, TextsAndCopies)
{
    const CPackageInfo stereo("Ostrel Audio", "Ostrel's Varnolux Pro 2", "Stereo");
    CPackageInfo copy(stereo);
    EXPECT_STREQ(copy.GetMaker(), "Ostrel Audio");
    EXPECT_STREQ(copy.GetFamily(), "Ostrel's Varnolux Pro 2");
    EXPECT_STREQ(copy.GetVariant(), "Stereo");
    copy.CopyFrom(CPackageInfo("A", nullptr, "Mono"));
    EXPECT_STREQ(copy.GetFamily(), "");
    EXPECT_STREQ(copy.GetVariant(), "Mono");
}

} // namespace
