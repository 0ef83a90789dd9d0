/*
 * Builds product folder paths from the library's own file name and from the user's known folders.
 * The known-folder functions go through BelowKnownFolder, which looks up the root and lets
 * MakeFolderPath append the parts and create them if asked. Texts received from the system calls
 * are adopted at once so that they are freed, and results are detached for the caller.
 */
#include "plugin/DataFolders.h"

#include "core/CStringUtils.h"
#include "core/CharString.h"
#include "core/FilePath.h"
#include "core/FileSystem.h"
#include "core/Module.h"

#include <cstdio>

namespace Tessik::AppEngine {

// For example, "/lib/Gain.so" gives "/lib/Gain data".
void GetModuleDataPathOf(const char* modulePath, char*& out)
{
    const System::CFilePath path(modulePath);
    Core::CCharString name = Core::AdoptText(path.GetFileNameWithoutExtension());
    name.Append(" data");
    System::CFilePath folder(Core::AdoptText(path.GetParentFolder()));
    folder.Append(name.GetCString());
    out = folder.Detach();
}

void GetModuleDataPath(char*& out)
{
    // The cast selects the constructor that takes an address; a null address stands for this
    // library.
    const System::CModule module(static_cast<const void*>(nullptr));
    GetModuleDataPathOf(module.GetFilePath(), out);
}

void GetModuleBaseName(char*& out)
{
    const System::CModule module(static_cast<const void*>(nullptr));
    out = System::CFilePath(module.GetFilePath()).GetFileNameWithoutExtension();
}

namespace {

// The path still serves (the file operations on it report their own failure), but the reason is kept.
void ReportUnmadeFolder(const char* folder)
{
    std::fprintf(stderr, "Could not create the folder '%s'\n", folder);
}

} // namespace

void MakeFolderPath(const char* base, const char* sub, const char* leaf, char*& out, bool create)
{
    System::CFilePath path(base);
    if (create && !Core::StrIsEmpty(base) && !System::CreateFolder(base))
        ReportUnmadeFolder(base);
    // Parents come before children because each step creates a single level. Base
    // "/home/u/Documents" with sub "Presets" and leaf "Gain" gives
    // "/home/u/Documents/Presets/Gain"; an empty sub gives "/home/u/Documents/Gain".
    for (const char* part : {sub, leaf}) {
        if (Core::StrIsEmpty(part))
            continue;
        path.Append(part);
        if (create && !System::CreateSingleFolder(path.GetPath()))
            ReportUnmadeFolder(path.GetPath());
    }
    out = path.Detach();
}

namespace {

void BelowKnownFolder(int (*known)(char*&), const char* sub, const char* leaf, char*& out, bool create)
{
    char* text = nullptr;
    // The returned code is not looked at; an empty root is what marks a missing folder.
    known(text);
    const Core::CCharString root = Core::AdoptText(text);
    // Without the known folder there is no path: a relative one would land in the host's working folder.
    if (root.IsEmpty())
        out = Core::StrDuplicate("");
    else
        MakeFolderPath(root.GetCString(), sub, leaf, out, create);
}

} // namespace

void GetAppDataFolderPath(const char* sub, char*& out, bool create)
{
    char* name = nullptr;
    GetModuleBaseName(name);
    // The adopted name is a temporary that lives until the end of this statement, so its text
    // stays valid during the call and is freed afterwards.
    BelowKnownFolder(&System::GetAppDataFolder, sub, Core::AdoptText(name).GetCString(), out, create);
}

void GetDocumentsFolderPath(const char* sub, char*& out, bool create)
{
    char* name = nullptr;
    GetModuleBaseName(name);
    BelowKnownFolder(&System::GetDocumentsFolder, sub, Core::AdoptText(name).GetCString(), out, create);
}

void GetDocumentsSubfolderPath(const char* sub, const char* leaf, char*& out, bool create)
{
    BelowKnownFolder(&System::GetDocumentsFolder, sub, leaf, out, create);
}

} // namespace Tessik::AppEngine
