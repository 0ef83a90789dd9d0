// The skin files and folders from which the plug-in editor builds its skin menu: one submenu per folder,
// one entry per skin file.
#pragma once

#include "core/CharString.h"
#include "core/Folder.h"

// A menu entry's text and the skin file it opens.
struct SkinFile
{
    Tessik::Core::CCharString name;
    Tessik::Core::CCharString path;
};

namespace Tessik::Containers {

using SkinFolder = Folder<SkinFile, SkinFile>;

} // namespace Tessik::Containers
