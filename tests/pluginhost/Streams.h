// Saving and restoring through the two stream formats the hosting values meet: XML text (full or
// incremental) and the memory data object.
#pragma once

#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"

#include <tinyxml2.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Tessik::Tests {

inline std::string SaveXml(const Serialization::ISerialize& object)
{
    Serialization::CXmlDataObject document("Value", 0);
    EXPECT_TRUE(object.Serialize(document));
    char* text = nullptr;
    EXPECT_TRUE(document.ToString(text));
    const std::unique_ptr<char[]> owned(text);
    return text != nullptr ? text : "";
}

inline bool LoadXml(Serialization::IDeSerialize& object, const std::string& text, bool incremental = false)
{
    tinyxml2::XMLDocument document;
    EXPECT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
    Serialization::CXmlBaseDataObject stream(document.RootElement(), 0, nullptr, incremental);
    return object.DeSerialize(stream);
}

// Written into a memory data object and read back from it.
inline bool RoundTripMemory(const Serialization::ISerialize& source, Serialization::IDeSerialize& target)
{
    Serialization::CMemDataObject stream;
    return source.Serialize(stream) && target.DeSerialize(stream);
}

} // namespace Tessik::Tests
