// Small helpers the parts of the plug-in editor share.
#pragma once

#include "core/CStringUtils.h"
#include "core/CharString.h"
#include "core/FilePath.h"

namespace Tessik::Audio::Plugin::SkinGUIDetail {

// A framework string that takes over a text allocated for the caller (null gives the empty text).
inline Core::CCharString AdoptText(char* text)
{
    Core::CCharString s;
    if (text != nullptr)
        s.Adopt(text);
    return s;
}

inline const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Whether the normalised path lies inside the folder.
inline bool IsInside(const char* path, const char* folder)
{
    if (Core::StrIsEmpty(path) || Core::StrIsEmpty(folder))
        return false;
    System::CFilePath candidate(path);
    candidate.Normalize();
    System::CFilePath base(folder);
    base.Normalize();
    return candidate.MakeRelativeTo(base.GetPath());
}

} // namespace Tessik::Audio::Plugin::SkinGUIDetail
