// The text a value converter gives, as a std::string, checking that the returned and stored texts agree.
#pragma once

#include "datamodel/ParamValueToText.h"

#include <gtest/gtest.h>

#include <string>

namespace Tessik::Tests {

inline std::string ConverterText(const DataModel::Objects::IParamValueToText& converter, double value)
{
    char* out = nullptr;
    char* text = converter.ValueToText(value, out);
    EXPECT_EQ(text, out);
    std::string result(text);
    delete[] text;
    return result;
}

} // namespace Tessik::Tests
