// Action types that ask the user for a file or a folder and write the answer into model strings, with paths
// kept relative to a list of root folders where they lie below one.
#pragma once

#include "core/RootPaths.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "skin/model/CustomAction.h"

#include <string>

namespace Tessik::GUI::Dialogs {
class CFileDialog;
}

namespace Tessik::AppEngine::GUIActions {

class CLaunchFileDialogAction : public CBaseCustomAction
{
public:
    CLaunchFileDialogAction(const Containers::IConstNamedAttributes& attributes, bool mustExist);

    bool Bind(IAppModelConnect& connection) override;
    void Unbind() override;

protected:
    // Prepares the dialog from the bound objects, shows it and writes the answer back.
    void RunDialog(GUI::Dialogs::CFileDialog& dialog);

    std::string m_fileTypes;

private:
    // The folder the dialog starts in when the path names no existing place.
    std::string InitialFolder(int preferred) const;

    std::string m_title;
    std::string m_defaultPath;
    std::string m_filePathStringId;
    std::string m_fileNameStringId;
    std::string m_resultParamId;
    std::string m_rootIndexParamId;
    System::CRootPaths m_roots;
    bool m_mustExist;
    DataModel::Objects::TICaptureString* m_filePathString = nullptr;
    DataModel::Objects::TICaptureString* m_fileNameString = nullptr;
    DataModel::Objects::TICaptureParam* m_resultParam = nullptr;
    DataModel::Objects::TICaptureParam* m_rootIndexParam = nullptr;
};

class CLaunchFileOpenDialogAction : public CLaunchFileDialogAction
{
public:
    explicit CLaunchFileOpenDialogAction(const Containers::IConstNamedAttributes& attributes)
        : CLaunchFileDialogAction(attributes, true)
    {
    }
    void Execute() override;
};

class CLaunchFileSaveDialogAction : public CLaunchFileDialogAction
{
public:
    explicit CLaunchFileSaveDialogAction(const Containers::IConstNamedAttributes& attributes)
        : CLaunchFileDialogAction(attributes, false)
    {
    }
    bool Bind(IAppModelConnect& connection) override;
    void Execute() override;

private:
    std::string m_defaultExtension;
};

class CLaunchFolderSelectDialogAction : public CBaseCustomAction
{
public:
    explicit CLaunchFolderSelectDialogAction(const Containers::IConstNamedAttributes& attributes);

    void Execute() override;
    bool Bind(IAppModelConnect& connection) override;
    void Unbind() override { m_string = nullptr; }

private:
    std::string m_stringId;
    System::CRootPaths m_roots;
    DataModel::Objects::TICaptureString* m_string = nullptr;
};

// Makes actions of one class from the element's attributes; the other action types of this folder use it too.
template <class A>
class TDialogActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new TDialogActionFactory(); }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
    {
        return new A(attributes);
    }
};

using CLaunchFileOpenDialogActionFactory = TDialogActionFactory<CLaunchFileOpenDialogAction>;
using CLaunchFileSaveDialogActionFactory = TDialogActionFactory<CLaunchFileSaveDialogAction>;
using CLaunchFolderSelectDialogActionFactory = TDialogActionFactory<CLaunchFolderSelectDialogAction>;

} // namespace Tessik::AppEngine::GUIActions
