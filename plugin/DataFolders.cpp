#include "plugin/DataFolders.h"

#include "core/CStringUtils.h"
#include "core/CharString.h"
#include "core/FilePath.h"
#include "core/FileSystem.h"
#include "core/Module.h"

namespace Tessik::AppEngine {

void GetModuleDataPathOf(const char* modulePath, char*& out)
{
    System::CFilePath path(modulePath);
    char* stem = path.GetFileNameWithoutExtension();
    char* parent = path.GetParentFolder();
    Core::CCharString name(stem);
    name.Append(" data");
    System::CFilePath folder(parent);
    folder.Append(name.GetCString());
    delete[] stem;
    delete[] parent;
    out = folder.Detach();
}

void GetModuleDataPath(char*& out)
{
    const System::CModule module(static_cast<const void*>(nullptr));
    GetModuleDataPathOf(module.GetFilePath(), out);
}

void GetModuleBaseName(char*& out)
{
    const System::CModule module(static_cast<const void*>(nullptr));
    out = System::CFilePath(module.GetFilePath()).GetFileNameWithoutExtension();
}

void MakeFolderPath(const char* base, const char* sub, const char* leaf, char*& out, bool create)
{
    System::CFilePath path(base);
    if (create && !Core::StrIsEmpty(base))
        System::CreateFolder(base);
    for (const char* part : {sub, leaf}) {
        if (Core::StrIsEmpty(part))
            continue;
        path.Append(part);
        if (create)
            System::CreateSingleFolder(path.GetPath());
    }
    out = path.Detach();
}

namespace {

void BelowKnownFolder(int (*known)(char*&), const char* sub, const char* leaf, char*& out, bool create)
{
    char* root = nullptr;
    known(root);
    // Without the known folder there is no path: a relative one would land in the host's working folder.
    if (Core::StrIsEmpty(root))
        out = Core::StrDuplicate("");
    else
        MakeFolderPath(root, sub, leaf, out, create);
    delete[] root;
}

} // namespace

void GetAppDataFolderPath(const char* sub, char*& out, bool create)
{
    char* name = nullptr;
    GetModuleBaseName(name);
    BelowKnownFolder(&System::GetAppDataFolder, sub, name, out, create);
    delete[] name;
}

void GetDocumentsFolderPath(const char* sub, char*& out, bool create)
{
    char* name = nullptr;
    GetModuleBaseName(name);
    BelowKnownFolder(&System::GetDocumentsFolder, sub, name, out, create);
    delete[] name;
}

void GetDocumentsSubfolderPath(const char* sub, const char* leaf, char*& out, bool create)
{
    BelowKnownFolder(&System::GetDocumentsFolder, sub, leaf, out, create);
}

} // namespace Tessik::AppEngine
