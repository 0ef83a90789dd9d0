// The file and folder dialog actions.
#include "actions/DialogActions.h"

#include "actions/ActionTexts.h"
#include "core/FilePath.h"
#include "core/FileSystem.h"
#include "datamodel/CaptureObjectIds.h"
#include "gui/ColorDialog.h"
#include "gui/FileDialog.h"
#include "serialization/NamedAttributes.h"

#include <cmath>
#include <memory>
#include <vector>

namespace Tessik::AppEngine::GUIActions {

using DataModel::Objects::TICaptureParam;
using DataModel::Objects::TICaptureString;

namespace {

// Only the parent folder is tested, so a file that does not exist yet counts as found once its
// folder is there. A path without a parent part fails.
bool ParentExists(const std::string& path)
{
    const std::string parent = TakeText(System::CFilePath(path.c_str()).GetParentFolder());
    return !parent.empty() && System::FolderExists(parent.c_str());
}

} // namespace

CLaunchFileDialogAction::CLaunchFileDialogAction(const Containers::IConstNamedAttributes& attributes, bool mustExist)
    : m_fileTypes(TextOf(attributes, "file_types", "*")), m_title(TextOf(attributes, "title")),
      m_defaultPath(NormalizedPath(TextOf(attributes, "default_path"))),
      m_filePathStringId(TextOf(attributes, "file_path_string_id")),
      m_fileNameStringId(TextOf(attributes, "file_name_string_id")),
      m_resultParamId(TextOf(attributes, "result_param_id")),
      m_rootIndexParamId(TextOf(attributes, "root_path_index_param_id")), m_mustExist(mustExist)
{
    // One attribute can hold several roots, split at ";". Their order gives the index that the
    // root index parameter carries.
    m_roots.AddPaths(NormalizedPath(TextOf(attributes, "root_path")).c_str(), ';');
}

bool CLaunchFileDialogAction::Bind(IAppModelConnect& connection)
{
    // The same flag goes through all four lookups and none is skipped after a miss. RunDialog
    // tests each pointer for null before using it.
    bool found = true;
    m_filePathString = FindTypedObjectIfNamed<TICaptureString>(connection, m_filePathStringId.c_str(), m_log,
                                                               "writable string", found);
    m_fileNameString = FindTypedObjectIfNamed<TICaptureString>(connection, m_fileNameStringId.c_str(), m_log,
                                                               "writable string", found);
    m_resultParam =
        FindTypedObjectIfNamed<TICaptureParam>(connection, m_resultParamId.c_str(), m_log, "writable parameter", found);
    m_rootIndexParam = FindTypedObjectIfNamed<TICaptureParam>(connection, m_rootIndexParamId.c_str(), m_log,
                                                              "writable parameter", found);
    return found;
}

// The ids stay, so a later Bind can look the objects up again.
void CLaunchFileDialogAction::Unbind()
{
    m_filePathString = nullptr;
    m_fileNameString = nullptr;
    m_resultParam = nullptr;
    m_rootIndexParam = nullptr;
}

// A default path wins over the roots. Without either the result is empty, and RunDialog then sets
// no start folder.
std::string CLaunchFileDialogAction::InitialFolder(int preferred) const
{
    if (!m_defaultPath.empty() || m_roots.IsEmpty())
        return m_defaultPath;
    return m_roots.GetPath(preferred);
}

void CLaunchFileDialogAction::RunDialog(GUI::Dialogs::CFileDialog& dialog)
{
    dialog.SetFileMustExist(m_mustExist);
    int preferred = -1;
    if (m_rootIndexParam != nullptr) {
        // The range is tested on the double, before the cast, so a huge value or NaN never reaches
        // the int. With two roots 1.9 gives root 1, while 2.0 is refused and preferred stays -1.
        const double index = std::trunc(m_rootIndexParam->GetValue());
        if (index >= 0 && index < m_roots.GetCount())
            preferred = static_cast<int>(index);
    }
    const std::string fileName = m_fileNameString != nullptr ? m_fileNameString->GetValue() : "";

    // Without a bound path string no start place is set at all, not even the default path.
    if (m_filePathString != nullptr) {
        std::string path = NormalizedPath(m_filePathString->GetValue());
        bool found = false;
        // An absolute path is judged on its own; the roots are tried for relative ones only.
        if (!path.empty() && System::CFilePath(path.c_str()).IsAbsolute()) {
            found = ParentExists(path);
        } else if (!path.empty()) {
            // The preferred root comes first, then the whole list. With three roots and root 2
            // preferred the order is 2, 0, 1, 2; the repeat does no harm, as it is reached only
            // after that root has failed.
            std::vector<int> order;
            if (preferred >= 0)
                order.push_back(preferred);
            for (int i = 0; i < m_roots.GetCount(); ++i)
                order.push_back(i);
            for (int root : order) {
                // MakeAbsolute changes its object, so each root starts from a new copy of the
                // relative path.
                System::CFilePath candidate(path.c_str());
                candidate.MakeAbsolute(m_roots.GetPath(root));
                if (ParentExists(candidate.GetPath())) {
                    // From here on path is the absolute form, which the dialog gets below.
                    path = candidate.GetPath();
                    found = true;
                    break;
                }
            }
        }
        if (found) {
            dialog.SetFileName(path.c_str());
        } else {
            const std::string folder = InitialFolder(preferred);
            if (!folder.empty()) {
                // Should it fail, the dialog still opens where the system chooses.
                static_cast<void>(System::CreateFolder(folder.c_str()));
                dialog.SetInitialDirectory(folder.c_str());
            }
            // Only a save dialog may propose a file that does not exist. If no root has the folder
            // of "Bass/lead.fxp", "lead.fxp" is proposed in the start folder; the name string
            // steps in when the path gives no file name.
            if (!m_mustExist && (!path.empty() || !fileName.empty())) {
                std::string name = TakeText(System::CFilePath(path.c_str()).GetFileName());
                if (name.empty())
                    name = fileName;
                System::CFilePath initial(folder.c_str());
                initial.Append(name.c_str());
                initial.Normalize();
                dialog.SetFileName(initial.GetPath());
            }
        }
    }

    // The type list serves both as the label of the filter and as its pattern.
    dialog.AddFilter(m_fileTypes.c_str(), m_fileTypes.c_str());
    dialog.SetTitle(m_title.c_str());
    char* chosenText = nullptr;
    const bool chosen = dialog.Show(static_cast<Win::HWND>(nullptr), &chosenText);
    // The text is taken before the answer is looked at, so cancelling goes through the same
    // handling as choosing.
    const std::string chosenPath = TakeText(chosenText);
    if (chosen) {
        if (m_filePathString != nullptr || m_rootIndexParam != nullptr) {
            // MakeRelative rewrites this copy in place and returns the root index, so the path and
            // the index written below come from one call and belong together. The full path is
            // still needed for the file name.
            Core::CCharString relative(chosenPath.c_str());
            const int index = m_roots.MakeRelative(relative);
            if (m_rootIndexParam != nullptr)
                SetInCapture(*m_rootIndexParam, index);
            if (m_filePathString != nullptr)
                m_filePathString->SetValue(relative.GetCString());
        }
        if (m_fileNameString != nullptr)
            m_fileNameString->SetValue(
                TakeText(System::CFilePath(chosenPath.c_str()).GetFileNameWithoutExtension()).c_str());
    }
    // The result is written last, so whoever reacts to it finds the new path and name in place.
    // After a cancel it is the only object written, with 0.
    if (m_resultParam != nullptr)
        SetInCapture(*m_resultParam, chosen ? 1 : 0);
}

void CLaunchFileOpenDialogAction::Execute()
{
    GUI::Dialogs::CFileOpenDialog dialog;
    RunDialog(dialog);
}

// Works out the default extension from the first file type, then leaves the binding of the objects
// to the base class.
bool CLaunchFileSaveDialogAction::Bind(IAppModelConnect& connection)
{
    // Without a ";" find gives npos and substr takes the whole text. "*.fxp;*.fxb" becomes "*.fxp"
    // here and "fxp" after the loop.
    std::string first = m_fileTypes.substr(0, m_fileTypes.find(';'));
    for (size_t at = first.find("*."); at != std::string::npos; at = first.find("*."))
        first.erase(at, 2);
    m_defaultExtension = first;
    return CLaunchFileDialogAction::Bind(connection);
}

void CLaunchFileSaveDialogAction::Execute()
{
    GUI::Dialogs::CFileSaveDialog dialog;
    // This has to come before RunDialog, which also shows the dialog.
    if (!m_defaultExtension.empty())
        dialog.SetDefaultExtension(m_defaultExtension.c_str());
    RunDialog(dialog);
}

CLaunchFolderSelectDialogAction::CLaunchFolderSelectDialogAction(const Containers::IConstNamedAttributes& attributes)
    : m_stringId(TextOf(attributes, "file_path_string_id"))
{
    m_roots.AddPaths(NormalizedPath(TextOf(attributes, "root_path")).c_str(), ';');
}

bool CLaunchFolderSelectDialogAction::Bind(IAppModelConnect& connection)
{
    bool found = true;
    m_string = FindTypedObjectIfNamed<TICaptureString>(connection, m_stringId.c_str(), m_log, "writable string", found);
    return found;
}

void CLaunchFolderSelectDialogAction::Execute()
{
    GUI::Dialogs::CFolderSelectDialog dialog;
    if (m_string != nullptr) {
        Core::CCharString folder(NormalizedPath(m_string->GetValue()).c_str());
        // The stored text may be relative to a root, so it is resolved in place before it serves
        // as the start folder.
        m_roots.ResolvePath(folder, true, -1);
        dialog.SetInitialDirectory(folder.GetCString());
    }
    char* chosenText = nullptr;
    const bool chosen = dialog.Show(nullptr, &chosenText);
    const std::string chosenPath = TakeText(chosenText);
    // After a cancel the string keeps its old value.
    if (chosen && m_string != nullptr) {
        Core::CCharString relative(chosenPath.c_str());
        // The returned root index is dropped, as this action has no parameter to put it in; only
        // the shortened text is used.
        m_roots.MakeRelative(relative);
        m_string->SetValue(relative.GetCString());
    }
}

} // namespace Tessik::AppEngine::GUIActions
