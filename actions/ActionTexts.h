// Small text and value helpers the actions of this folder share.
#pragma once

#include "core/DynamicObject.h"
#include "core/FilePath.h"
#include "datamodel/CaptureParam.h"
#include "serialization/NamedAttributes.h"

#include <memory>
#include <string>
#include <vector>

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

// The parts between separators, empty ones kept on request; an empty text has no parts.
inline std::vector<std::string> SplitText(const std::string& text, char separator, bool keepEmpty)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (keepEmpty || !part.empty())
            parts.push_back(part);
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// Takes over a new[] text.
inline std::string TakeText(char* text)
{
    const std::unique_ptr<char[]> held(text);
    return held != nullptr ? held.get() : "";
}

// What a transfer into an object (a load, a paste) does around it: one edit gesture on the object, and the
// "alive" parameter at 0 meanwhile when it was not 0 already.
class CTransferScope
{
public:
    CTransferScope(Runtime::IDynamicObject& object, DataModel::Objects::TICaptureParam* alive);
    ~CTransferScope();
    CTransferScope(const CTransferScope&) = delete;
    CTransferScope& operator=(const CTransferScope&) = delete;

private:
    Core::ICapture* m_capture;
    DataModel::Objects::TICaptureParam* m_alive;
    bool m_lowered = false;
};

// One edit gesture.
inline void SetInCapture(DataModel::Objects::TICaptureParam& param, double value)
{
    param.BeginCapture();
    param.SetValue(value);
    param.EndCapture();
}

} // namespace Tessik::AppEngine::GUIActions
