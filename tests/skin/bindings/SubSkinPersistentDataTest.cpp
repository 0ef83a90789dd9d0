// The saved form of a persistent sub-skin: its stored names, the reading of partial and unknown values, and its
// creation by class identifier.
#include "skin/bindings/SubSkinPersistentData.h"
#include "core/ObjectsFactory.h"
#include "serialization/IncrementalReadDataStream.h"
#include "serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessik;
using AppEngine::CSubSkinPersistentData;
using DataModel::Objects::IDynamicPropertyValue;

namespace {

std::string ReadText(Serialization::CMemDataObject& stream, const char* name)
{
    char* text = nullptr;
    if (!stream.ReadString(name, text))
        return "<none>";
    return Core::AdoptText(text).GetCString();
}

TEST(SubSkinPersistentDataTest, StoresItsSourceAndStateUnderTheirNames)
{
    CSubSkinPersistentData value;
    value.SetSourceType(CSubSkinPersistentData::kString);
    value.SetSource("<SKIN/>");
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(value.Serialize(stream));
    EXPECT_EQ(ReadText(stream, "srcType"), "string");
    EXPECT_EQ(ReadText(stream, "src"), "<SKIN/>");
    EXPECT_TRUE(stream.HasValue("state"));

    // An unknown source type keeps the current one and still reads the rest.
    stream.WriteString("srcType", "url");
    // Only the two source values are overwritten. The "state" written by Serialize above stays in
    // the stream, and without it the read below would return false.
    stream.WriteString("src", "panel.tuiml");
    CSubSkinPersistentData read;
    // The start type is set by hand, so that "keeps the current one" is checked against a known
    // value and not against the constructor's default.
    read.SetSourceType(CSubSkinPersistentData::kString);
    EXPECT_TRUE(read.DeSerialize(stream));
    EXPECT_EQ(read.GetSourceType(), CSubSkinPersistentData::kString);
    EXPECT_STREQ(read.GetSource().GetCString(), "panel.tuiml");

    // A type that cannot be named is not written, and the value says so.
    value.SetSourceType(7);
    // A fresh stream is needed, because the first one already holds a "srcType" and could not show
    // that none was written.
    Serialization::CMemDataObject other;
    EXPECT_FALSE(value.Serialize(other));
    EXPECT_FALSE(other.HasValue("srcType"));
}

TEST(SubSkinPersistentDataTest, OnlyAnIncrementalStreamMayLeaveValuesOut)
{
    Serialization::CMemDataObject partial;
    partial.WriteString("srcType", "file");
    CSubSkinPersistentData value;
    value.SetSourceType(CSubSkinPersistentData::kString);
    EXPECT_FALSE(value.DeSerialize(partial));
    // A failed read is not rolled back: the type found in the stream was applied before the
    // missing source made the call return false.
    EXPECT_EQ(value.GetSourceType(), CSubSkinPersistentData::kFile);
    // The wrapper reads the same incomplete content, so only the kind of stream turns the result
    // from false to true.
    Serialization::CIncrementalReadDataStream incremental(partial);
    EXPECT_TRUE(value.DeSerialize(incremental));

    partial.WriteString("src", "a.tuiml");
    EXPECT_FALSE(value.DeSerialize(partial)) << "no state";
}

TEST(SubSkinPersistentDataTest, IsMadeByItsClassIdentifierAndNeverEqual)
{
    CSubSkinPersistentData value;
    value.SetSource("a.tuiml");
    std::unique_ptr<IDynamicPropertyValue> copy(value.Clone());
    ASSERT_NE(copy->GetInterface(CSubSkinPersistentData::ClassId), nullptr);
    EXPECT_STREQ(static_cast<CSubSkinPersistentData*>(copy->GetInterface(CSubSkinPersistentData::ClassId))
                     ->GetSource()
                     .GetCString(),
                 "a.tuiml");
    // Even a clone with the same source, and the value itself, compare as different, so a caller
    // that compares before it assigns sees a change each time.
    EXPECT_FALSE(value.Equals(*copy));
    EXPECT_FALSE(value.Equals(value));
    EXPECT_EQ(value.GetInterface(nullptr), nullptr);
    // GetInterface does not answer to the base interface's identifier, although CreateObject below
    // accepts it as the requested interface. A caller holding the base pointer has to ask for
    // ClassId to reach the source.
    EXPECT_EQ(value.GetInterface(IDynamicPropertyValue::InterfaceId), nullptr);

    std::unique_ptr<IDynamicPropertyValue> made(static_cast<IDynamicPropertyValue*>(
        Runtime::CreateObject(CSubSkinPersistentData::ClassId, IDynamicPropertyValue::InterfaceId)));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetTypeId(), CSubSkinPersistentData::ClassId);
    EXPECT_EQ(Runtime::CreateObject(CSubSkinPersistentData::ClassId, "{00000000-0000-0000-0000-000000000000}"),
              nullptr);
}

} // namespace
