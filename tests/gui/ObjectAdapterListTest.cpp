/*
 * Checks that releasing a list of adapters detaches and then deletes each one in the order of
 * adding, leaving out those removed earlier.
 */
#include "gui/ObjectAdapterList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessik::GUI;

namespace {

struct RecordingAdapter : IObjectAdapter
{
    std::vector<std::string>* log;
    std::string name;
    RecordingAdapter(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void Detach() override { log->push_back("detach " + name); }
    ~RecordingAdapter() override { log->push_back("delete " + name); }
};

} // namespace

TEST(ObjectAdapterListTest, ReleasesSurvivorsInOrder)
{
    std::vector<std::string> log;
    CObjectAdapterList list;
    auto* a = new RecordingAdapter(&log, "a");
    auto* b = new RecordingAdapter(&log, "b");
    auto* gone = new RecordingAdapter(&log, "gone");
    list.Add(a);
    list.Add(gone);
    list.Add(b);
    list.Add(gone);
    // The adapter sits in the list twice, around b, so this one call has to drop both entries; one
    // left over would dangle after the delete.
    list.Remove(gone);
    delete gone;
    log.clear();
    list.ReleaseAll();
    EXPECT_EQ(log, (std::vector<std::string>{"detach a", "delete a", "detach b", "delete b"}));
}
