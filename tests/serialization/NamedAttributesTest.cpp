/*
 * Checks the container of named text pairs: setting, replacing and removing values, null values,
 * copying, and the iterators over names and values. Most content checks go through a helper that
 * walks both iterators in step and gathers the pairs into a map, so they compare content without
 * depending on the order of the list. Names are case-sensitive, and an empty or null name is
 * ignored on writing and finds nothing on reading.
 */
#include "serialization/NamedAttributes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using Tessik::Containers::CNamedAttributes;
using Tessik::Containers::IConstNamedAttributes;

namespace {

// Walks names and values together, as every reader of attributes does.
std::map<std::string, std::string> Pairs(const IConstNamedAttributes& attributes)
{
    std::map<std::string, std::string> pairs;
    std::unique_ptr<Tessik::Containers::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
    std::unique_ptr<Tessik::Containers::IConstValueIterator<const char*>> values(attributes.CreateValuesIterator());
    // The two iterators are separate objects, so both must be set to the first entry and advanced
    // together; moving only one would pair a name with another name's value.
    for (names->GoToFirst(), values->GoToFirst(); !names->IsEnd(); names->GoToNext(), values->GoToNext()) {
        EXPECT_FALSE(values->IsEnd());
        // A null value needs its own marker, since a std::string cannot be built from a null
        // pointer.
        pairs[names->GetValue()] = values->GetValue() != nullptr ? values->GetValue() : "<null>";
    }
    // With the check inside the loop this proves equal lengths: values may neither run out early
    // nor have entries left over.
    EXPECT_TRUE(values->IsEnd());
    return pairs;
}

TEST(NamedAttributesTest, SetReplaceAndRejectEmptyNames)
{
    CNamedAttributes attributes;
    attributes.SetValue("", "x");
    attributes.SetValue(nullptr, "x");
    EXPECT_EQ(attributes.GetCount(), 0);
    EXPECT_EQ(attributes.GetValue(""), nullptr);
    EXPECT_EQ(attributes.GetValue(nullptr), nullptr);

    attributes.SetValue("Name", "1");
    attributes.SetValue("Name", "2");
    attributes.SetValue("name", "3"); // case matters
    EXPECT_EQ(attributes.GetCount(), 2);
    EXPECT_STREQ(attributes.GetValue("Name"), "2");
    EXPECT_STREQ(attributes.GetValue("name"), "3");

    // Setting a value from the pair's own text is safe.
    attributes.SetValue("Name", attributes.GetValue("name"));
    EXPECT_STREQ(attributes.GetValue("Name"), "3");

    attributes.RemoveValue("name");
    attributes.RemoveValue("absent");
    attributes.RemoveValue(nullptr);
    EXPECT_EQ(attributes.GetCount(), 1);
}

TEST(NamedAttributesTest, NullValueIsStoredAndListed)
{
    CNamedAttributes attributes;
    attributes.SetValue("empty", nullptr);
    // GetValue gives null for a stored null as well as for an absent name, so only the count and
    // the listing show that the pair exists.
    EXPECT_EQ(attributes.GetValue("empty"), nullptr);
    EXPECT_EQ(attributes.GetCount(), 1);
    EXPECT_EQ(Pairs(attributes), (std::map<std::string, std::string>{{"empty", "<null>"}}));
}

TEST(NamedAttributesTest, CopiesAreIndependent)
{
    CNamedAttributes source;
    source.SetValue("a", "1");
    source.SetValue("b", "2");
    CNamedAttributes copy(source);
    // The cast selects the constructor that takes the interface; without it the plain copy
    // constructor would be tested a second time.
    CNamedAttributes viaInterface(static_cast<const IConstNamedAttributes&>(source));
    CNamedAttributes assigned;
    assigned.SetValue("stale", "x");
    // Assignment from the interface takes a pointer. The "stale" pair set before must be gone
    // afterwards, or the comparison with the source fails.
    assigned = &static_cast<const IConstNamedAttributes&>(source);
    copy.SetValue("a", "changed");
    EXPECT_STREQ(source.GetValue("a"), "1");
    EXPECT_EQ(Pairs(viaInterface), Pairs(source));
    EXPECT_EQ(Pairs(assigned), Pairs(source));
    // This compares addresses, not characters: both texts read "2" but must lie in different
    // storage.
    EXPECT_NE(copy.GetValue("b"), source.GetValue("b")); // own texts
}

TEST(NamedAttributesTest, FreshIteratorStandsAtItsEnd)
{
    CNamedAttributes attributes;
    std::unique_ptr<Tessik::Containers::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
    EXPECT_TRUE(names->IsEnd());
    names->GoToFirst();
    EXPECT_TRUE(names->IsEnd());
    // The second iterator is made over a filled list, which shows that a fresh iterator is at its
    // end because GoToFirst has not been called, not because the list is empty.
    attributes.SetValue("a", "1");
    std::unique_ptr<Tessik::Containers::IConstValueIterator<const char*>> again(attributes.CreateNamesIterator());
    EXPECT_TRUE(again->IsEnd());
    again->GoToFirst();
    EXPECT_FALSE(again->IsEnd());
}

} // namespace
