// Small text and value helpers the actions of this folder share.
#pragma once

#include "core/FilePath.h"
#include "datamodel/CaptureParam.h"
#include "serialization/NamedAttributes.h"

#include <memory>
#include <string>

namespace Tessik::AppEngine::GUIActions {

inline std::string TextOf(const Containers::IConstNamedAttributes& attributes, const char* name,
                          const char* fallback = "")
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : fallback;
}

inline std::string NormalizedPath(const std::string& text)
{
    System::CFilePath path(text.c_str());
    path.Normalize();
    return path.GetPath();
}

// Takes over a new[] text.
inline std::string TakeText(char* text)
{
    const std::unique_ptr<char[]> held(text);
    return held != nullptr ? held.get() : "";
}

// One edit gesture.
inline void SetInCapture(DataModel::Objects::TICaptureParam& param, double value)
{
    param.BeginCapture();
    param.SetValue(value);
    param.EndCapture();
}

} // namespace Tessik::AppEngine::GUIActions
