// Small helpers the parts of the plug-in editor share.
#pragma once

#include "core/CStringUtils.h"
#include "core/CharString.h"
#include "core/FilePath.h"

#include <algorithm>
#include <cmath>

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

// The editor's zoom limits, in percent, as "gui.zoom" shows them.
inline constexpr double kMinZoomPercent = 70.0;
inline constexpr double kMaxZoomPercent = 200.0;

// A zoom factor within those limits; one that is no number is 1.
inline double LimitZoom(double zoom)
{
    if (!std::isfinite(zoom))
        return 1.0;
    return std::clamp(zoom, kMinZoomPercent / 100.0, kMaxZoomPercent / 100.0);
}

} // namespace Tessik::Audio::Plugin::SkinGUIDetail
