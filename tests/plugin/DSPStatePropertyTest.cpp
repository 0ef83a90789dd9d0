/*
 * Checks a plug-in property whose value is a small XML document mirroring the state of a filter.
 * Values are compared through Data, which serialises one and extracts its document as text. The
 * first test covers the value alone: round trip, missing data, cloning and creation by class id.
 * The second covers the property, which reads from and writes to the filter's state when it has
 * one and otherwise keeps the value itself.
 */
#include "plugin/DSPStateProperty.h"

#include "core/CriticalSection.h"
#include "core/ObjectsFactory.h"
#include "serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik;
using DataModel::Objects::IDynamicPropertyValue;
using Tessik::Audio::Plugin::CDSPStateProperty;
using Tessik::Audio::Plugin::CDSPStatePropertyValue;

namespace {

// A filter's state: one number.
struct CState : Serialization::ISerializable
{
    int trained = 0;
    bool Serialize(Serialization::IWriteDataStream& s) const override { return s.WriteInt("trained", trained); }
    bool DeSerialize(Serialization::IReadDataStream& s) override { return s.ReadInt("trained", &trained); }
};

struct CIncrementalStream : Serialization::CMemDataObject
{
    // Tells the reader that a missing entry means unchanged rather than absent.
    bool IsIncremental() const override { return true; }
};

std::string Data(const IDynamicPropertyValue& value)
{
    Serialization::CMemDataObject stream;
    value.Serialize(stream);
    char* text = nullptr;
    // The stream hands over an array that the caller must release with delete[]. If there is no
    // such entry, text stays null and the result is empty.
    stream.ReadString("data", text);
    std::string s = text != nullptr ? text : "";
    delete[] text;
    // The printed document starts with the XML declaration.
    const std::size_t root = s.find("<Root");
    return root != std::string::npos ? s.substr(root) : s;
}

} // namespace

TEST(DSPStatePropertyValue, DataRoundTripsAndMissingDataDependsOnIncrement)
{
    CDSPStatePropertyValue value;
    value.GetDocument().WriteInt("x", 3);
    const std::string text = Data(value);
    EXPECT_EQ("<Root x=\"3\"/>", text);

    Serialization::CMemDataObject stream;
    value.Serialize(stream);
    CDSPStatePropertyValue copy;
    ASSERT_TRUE(copy.DeSerialize(stream));
    EXPECT_EQ(text, Data(copy));

    // Both streams are empty. The incremental one leaves the document alone and succeeds, while
    // the full one fails and also clears the document to an empty root.
    CIncrementalStream incremental;
    EXPECT_TRUE(copy.DeSerialize(incremental));
    EXPECT_EQ(text, Data(copy));
    Serialization::CMemDataObject full;
    EXPECT_FALSE(copy.DeSerialize(full));
    EXPECT_EQ("<Root/>", Data(copy));

    std::unique_ptr<IDynamicPropertyValue> clone(value.Clone());
    EXPECT_EQ(text, Data(*clone));
    // Equals reports a difference even though the clone's text is the same, so it can't be used to
    // detect equal data.
    EXPECT_FALSE(clone->Equals(value));
    EXPECT_EQ(nullptr, value.GetInterface("{00000000-0000-0000-0000-000000000000}"));

    auto* created = static_cast<IDynamicPropertyValue*>(
        Runtime::CreateObject(CDSPStatePropertyValue::ClassId, IDynamicPropertyValue::InterfaceId));
    ASSERT_NE(nullptr, created);
    EXPECT_EQ("<Root/>", Data(*created));
    delete created;
}

TEST(DSPStateProperty, ReadingAndSettingGoThroughTheFiltersState)
{
    CState state;
    System::CCriticalSection lock;
    CDSPStateProperty property(&state, &lock);
    // Changed after the property was built, so the 42 below shows that GetValue serialises the
    // state when asked rather than at construction.
    state.trained = 42;
    EXPECT_EQ("<Root trained=\"42\"/>", Data(property.GetValue()));

    CDSPStatePropertyValue saved;
    saved.GetDocument().WriteInt("trained", 7);
    property.SetValue(saved);
    EXPECT_EQ(7, state.trained);

    // Without a filter state there is nothing to pass the value on to, and the property has to
    // return what was set.
    CDSPStateProperty plain(nullptr, &lock);
    plain.SetValue(saved);
    EXPECT_EQ("<Root trained=\"7\"/>", Data(plain.GetValue()));
}
