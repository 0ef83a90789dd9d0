// Object files: loading with its type checks, saving through a temporary file, and the dialog forms.
#include "actions/ObjectFileActions.h"

#include "actions/ActionTexts.h"
#include "actions/DialogActions.h"
#include "actions/ObjectSerialization.h"
#include "core/CStringUtils.h"
#include "core/FileSystem.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "datamodel/FileLoaderSaver.h"
#include "gui/FileDialog.h"
#include "gui/PlatformShims.h"
#include "serialization/NamedAttributes.h"
#include "serialization/XmlDataObject.h"
#include "skin/model/SkinModelFactory.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace Tessik::AppEngine::GUIActions {

using DataModel::Objects::TICaptureParam;
using DataModel::Objects::TICaptureString;
using DataModel::Objects::TIConstCaptureParam;
using DataModel::Objects::TIConstCaptureString;

namespace {

// Moves one model object between memory and a file, for actions that take their path from
// attributes or a bound string and for dialog forms that ask the user first. Bind looks up the
// objects, Execute resolves the path and runs the transfer, and Unbind drops the pointers again.
// An object that implements its own file loader or saver is tried through that first; otherwise,
// or when that fails, an XML object file is used, holding two type names and the content. The
// dialog forms wrap an inner load or save action, give it the chosen path and execute it.
constexpr const char* kContextAttribute = "ApplicativeContext";
// Shared by saving and loading: if the two sides used different names, the content of a saved file
// would not be found again.
constexpr const char* kContentName = "content";

// The stream attributes that tell serializers why they run; null for no context.
class CContextAttributes
{
public:
    explicit CContextAttributes(const std::string& context)
    {
        if (!context.empty())
            m_attributes.SetValue(kContextAttribute, context.c_str());
    }
    // The stream is given the address of the member, so callers keep this object in a local
    // variable until their reading or writing is over.
    void Apply(Serialization::CXmlBaseDataObject& stream) const
    {
        if (m_attributes.GetValue(kContextAttribute) != nullptr)
            stream.SetAttributes(&m_attributes);
    }

private:
    Containers::CNamedAttributes m_attributes;
};

// A text of the file, or false when the file has none.
bool ReadText(Serialization::IReadDataStream& stream, const char* name, std::string& value)
{
    // On failure the value keeps its earlier content, so a caller must test the result before
    // using it. LoadObjectFile relies on this order when it reuses one string for two reads.
    char* text = nullptr;
    if (!stream.ReadString(name, text))
        return false;
    value = TakeText(text);
    return true;
}

// The attributes the inner action of a dialog action is made with: no path, no path string, no roots.
Containers::CNamedAttributes InnerAttributes(const Containers::IConstNamedAttributes& attributes)
{
    // The path string is left out because ResolvedPath prefers it to the plain file path, and it
    // would override the file the user chose. Without roots, the chosen path is not resolved
    // against any folder either.
    Containers::CNamedAttributes inner;
    for (const char* name : {"object_id", "applicative_type", "load_context", "save_context"})
        if (const char* value = attributes.GetValue(name); value != nullptr)
            inner.SetValue(name, value);
    return inner;
}

// Truncates toward zero, so 1.9 selects root 1 and -0.5 selects root 0. Without a parameter the
// result is -1, meaning no preference.
int PreferredRoot(const TIConstCaptureParam* param)
{
    return param != nullptr ? static_cast<int>(std::trunc(param->GetValue())) : -1;
}

} // namespace

// Opens the object's capture, if it has one, before lowering the alive parameter to 0. A parameter
// that is null or already 0 is left alone, and m_lowered remembers this so that the destructor
// raises only what was lowered here.
CTransferScope::CTransferScope(Runtime::IDynamicObject& object, TICaptureParam* alive)
    : m_capture(Runtime::GetInterfaceOf<Core::ICapture>(object)), m_alive(alive)
{
    if (m_capture != nullptr)
        m_capture->BeginCapture();
    m_lowered = m_alive != nullptr && m_alive->GetValue() != 0;
    if (m_lowered)
        SetInCapture(*m_alive, 0);
}

// Undoes the constructor in reverse: alive goes back to 1 while the object's capture is still
// open, and the capture ends last. Being a destructor, it also runs on every failing return of a
// load.
CTransferScope::~CTransferScope()
{
    if (m_lowered)
        SetInCapture(*m_alive, 1);
    if (m_capture != nullptr)
        m_capture->EndCapture();
}

// ---- Loading and saving -----------------------------------------------------------------------------------

bool CObjectFileLoader::Load(const char* path)
{
    if (m_object == nullptr || path == nullptr)
        return false;
    // Created after the argument checks, so a call without object or path touches neither the
    // capture nor the alive parameter.
    const CTransferScope scope(*m_object, m_alive);
    // For this type the path itself is the value: the string object receives it and the file is
    // not opened. An object that is not a string falls through to the ordinary loading below.
    if (m_applicativeType == kFilePathApplicativeType) {
        if (auto* string = Runtime::GetInterfaceOf<TICaptureString>(*m_object); string != nullptr) {
            string->SetValue(path);
            return true;
        }
    }
    // A refusal by the object's own loader is not final; the file is then tried as an XML object
    // file.
    if (auto* loader = Runtime::GetInterfaceOf<DataModel::IFileLoader>(*m_object); loader != nullptr) {
        if (loader->Load(path))
            return true;
    }
    return LoadObjectFile(path);
}

// Each type check applies only when both sides name a type. With applicative type "A" expected, a
// file storing "B" is refused, while a file without the entry passes.
bool CObjectFileLoader::LoadObjectFile(const char* path)
{
    Serialization::CXmlDataObject file("Root", 0);
    const CContextAttributes context(m_loadContext);
    context.Apply(file);
    if (!file.LoadFile(path))
        return false;
    std::string stored;
    if (!m_applicativeType.empty() && ReadText(file, "applicative_type", stored) && stored != m_applicativeType)
        return false;
    const char* dataType = Serialization::GetDataTypeName(m_object);
    if (!Core::StrIsEmpty(dataType) && ReadText(file, "data_type", stored) && stored != dataType)
        return false;
    // Reached only after both type checks, so a mismatch returns before anything is deserialized
    // into the object.
    return Serialization::DeSerializeObject(file, kContentName, *m_object,
                                            &DataModel::CDataModelPersistencyPolicy::GetInstance());
}

bool ExportObjectToFile(const Runtime::IDynamicObject& object, const char* path, const std::string& applicativeType,
                        const std::string& saveContext)
{
    if (Core::StrIsEmpty(path))
        return false;
    // The object's own saver gets the final path directly; the temporary file below belongs to the
    // XML form only.
    if (const auto* saver = Runtime::GetInterfaceOf<DataModel::IFileSaver>(object); saver != nullptr) {
        if (saver->Save(path))
            return true;
    }
    Serialization::CXmlDataObject file("Export", 0);
    const CContextAttributes context(saveContext);
    context.Apply(file);
    const char* dataType = Serialization::GetDataTypeName(&object);
    bool written = file.WriteString("applicative_type", applicativeType.c_str());
    // The call stands before "&& written" so that it runs even after an earlier write failed; the
    // flag still ends up false if any of the three fails.
    written = file.WriteString("data_type", dataType != nullptr ? dataType : "") && written;
    written = Serialization::SerializeObject(file, kContentName, object,
                                             &DataModel::CDataModelPersistencyPolicy::GetInstance()) &&
              written;
    if (!written)
        return false;
    // Beside the target, so that the rename stays on one file system.
    const std::string temporary = std::string(path) + ".saving-" + std::to_string(::getpid());
    // The target is replaced only after a complete save: for "/a/b.xml" and process 412,
    // "/a/b.xml.saving-412" is written first and then renamed over it. If either step fails, the
    // previous target stays as it was.
    if (file.SaveFile(temporary.c_str()) && std::rename(temporary.c_str(), path) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}

// ---- LoadObject and SaveObject ----------------------------------------------------------------------------

CObjectFileAction::CObjectFileAction(const Containers::IConstNamedAttributes& attributes)
    : m_objectId(TextOf(attributes, "object_id")), m_filePath(NormalizedPath(TextOf(attributes, "file_path"))),
      m_filePathStringId(TextOf(attributes, "file_path_string_id")),
      m_rootIndexParamId(TextOf(attributes, "root_path_index_param_id"))
{
    // One attribute can hold several roots separated by semicolons: "/a;/b" gives two.
    m_roots.AddPaths(NormalizedPath(TextOf(attributes, "root_path")).c_str(), ';');
}

bool CObjectFileAction::BindCommon(IAppModelConnect& connection)
{
    // A missing object does not end the bind early: the path string and the root index are still
    // looked up, so one attempt can report several missing names.
    m_object = connection.GetObject(m_objectId.c_str());
    bool found = m_object != nullptr;
    if (!found)
        Runtime::LogUnknownObject(m_log, m_objectId.c_str());
    m_filePathString =
        FindTypedObjectIfNamed<TIConstCaptureString>(connection, m_filePathStringId.c_str(), m_log, "object", found);
    m_rootIndexParam =
        FindTypedObjectIfNamed<TIConstCaptureParam>(connection, m_rootIndexParamId.c_str(), m_log, "parameter", found);
    return found;
}

void CObjectFileAction::Unbind()
{
    m_object = nullptr;
    m_filePathString = nullptr;
    m_rootIndexParam = nullptr;
}

// The bound string is read at each execution, so a change of its value after the bind takes
// effect. It wins over the fixed path whenever it is bound, even if it is empty. Roots come into
// play only if some were given.
std::string CObjectFileAction::ResolvedPath(bool mustExist)
{
    Core::CCharString path(
        NormalizedPath(m_filePathString != nullptr ? m_filePathString->GetValue() : m_filePath).c_str());
    if (!m_roots.IsEmpty())
        m_roots.ResolvePath(path, mustExist, PreferredRoot(m_rootIndexParam));
    return path.GetCString();
}

CLoadObjectAction::CLoadObjectAction(const Containers::IConstNamedAttributes& attributes)
    : CObjectFileAction(attributes)
{
    m_loader.SetApplicativeType(TextOf(attributes, "applicative_type"));
    m_loader.SetLoadContext(TextOf(attributes, "load_context"));
}

bool CLoadObjectAction::Bind(IAppModelConnect& connection)
{
    const bool found = BindCommon(connection);
    m_loader.SetObject(m_object);
    // Optional: its absence is logged but does not fail the bind.
    m_loader.SetAliveParam(FindTypedObject<TICaptureParam>(connection, "alive", m_log, "object"));
    return found;
}

void CLoadObjectAction::Unbind()
{
    // The loader holds its own pointers to the object and the alive parameter, so it has to be
    // disconnected along with the base class's pointers.
    m_loader.Disconnect();
    CObjectFileAction::Unbind();
}

void CLoadObjectAction::Execute()
{
    // Loading asks for a file that exists, whereas saving passes false because its target may not
    // have been created yet.
    const std::string path = ResolvedPath(true);
    if (!m_loader.Load(path.c_str()))
        GUI::ShowErrorMessageBox(nullptr, kLoadErrorText, kLoadErrorCaption);
}

CSaveObjectAction::CSaveObjectAction(const Containers::IConstNamedAttributes& attributes)
    : CObjectFileAction(attributes), m_applicativeType(TextOf(attributes, "applicative_type")),
      m_saveContext(TextOf(attributes, "save_context"))
{
}

// Reports failure only through its result; the error box is left to Execute.
bool CSaveObjectAction::Save()
{
    const std::string path = ResolvedPath(false);
    return m_object != nullptr && ExportObjectToFile(*m_object, path.c_str(), m_applicativeType, m_saveContext);
}

void CSaveObjectAction::Execute()
{
    // The object is tested here too because Save also returns false for a null one; without the
    // test, an unbound action would show an error box instead of doing nothing.
    if (m_object != nullptr && !Save())
        GUI::ShowErrorMessageBox(nullptr, kSaveErrorText, kSaveErrorCaption);
}

// ---- The dialog forms -------------------------------------------------------------------------------------

template <class Inner>
TObjectDialogAction<Inner>::TObjectDialogAction(const Containers::IConstNamedAttributes& attributes, bool save)
    : m_title(TextOf(attributes, "title")), m_defaultPath(NormalizedPath(TextOf(attributes, "default_path"))),
      m_fileTypes(TextOf(attributes, "file_types", "*")), m_resultParamId(TextOf(attributes, "result_param_id")),
      m_save(save), m_inner(InnerAttributes(attributes))
{
}

template <class Inner>
bool TObjectDialogAction<Inner>::Bind(IAppModelConnect& connection)
{
    if (m_save) {
        // Derives the default extension from the first pattern: "*.xml;*.txt" is cut to "*.xml"
        // and then to "xml". Without a semicolon the whole text is used. Each pass removes two
        // characters, so the loop ends.
        std::string first = m_fileTypes.substr(0, m_fileTypes.find(';'));
        for (size_t at = first.find("*."); at != std::string::npos; at = first.find("*."))
            first.erase(at, 2);
        m_defaultExtension = first;
    }
    bool found = m_inner.Bind(connection);
    m_resultParam =
        FindTypedObjectIfNamed<TICaptureParam>(connection, m_resultParamId.c_str(), m_log, "writable parameter", found);
    return found;
}

template <class Inner>
void TObjectDialogAction<Inner>::Unbind()
{
    m_inner.Unbind();
    m_resultParam = nullptr;
}

template <class Inner>
void TObjectDialogAction<Inner>::Execute()
{
    std::unique_ptr<GUI::Dialogs::CFileDialog> dialog;
    if (m_save) {
        auto saveDialog = std::make_unique<GUI::Dialogs::CFileSaveDialog>();
        if (!m_defaultExtension.empty())
            saveDialog->SetDefaultExtension(m_defaultExtension.c_str());
        dialog = std::move(saveDialog);
    } else {
        dialog = std::make_unique<GUI::Dialogs::CFileOpenDialog>();
    }
    if (!m_defaultPath.empty()) {
        // Should it fail, the dialog still opens where the system chooses.
        static_cast<void>(System::CreateFolder(m_defaultPath.c_str()));
        dialog->SetInitialDirectory(m_defaultPath.c_str());
    }
    dialog->SetTitle(m_title.c_str());
    dialog->AddFilter(m_fileTypes.c_str(), m_fileTypes.c_str());
    // Opening needs an existing file; saving must also accept a new name.
    dialog->SetFileMustExist(!m_save);
    char* chosenText = nullptr;
    const bool chosen = dialog->Show(static_cast<Win::HWND>(nullptr), &chosenText);
    const std::string path = TakeText(chosenText);
    if (chosen) {
        // The path must be set before the inner action executes, since that is where it resolves
        // its path. After a cancelled dialog the inner action is not run, and the result
        // parameter, if bound, becomes 0.
        m_inner.SetFilePath(path);
        m_inner.Execute();
    }
    // "Chosen", not "saved": a failed save has shown its own error box.
    if (m_resultParam != nullptr)
        m_resultParam->SetValue(chosen ? 1 : 0);
}

// The template's members are defined in this source file, so other sources can link only against
// the instantiations made here. A further inner action type needs its own line.
template class TObjectDialogAction<CLoadObjectAction>;
template class TObjectDialogAction<CSaveObjectAction>;

void RegisterObjectFileActionTypes(CSkinModelFactory& factory)
{
    factory.AddBuiltInActionFactory("LoadObject", new TDialogActionFactory<CLoadObjectAction>(), true);
    factory.AddBuiltInActionFactory("SaveObject", new TDialogActionFactory<CSaveObjectAction>(), true);
    factory.AddBuiltInActionFactory("DisplayObjectLoadDialog",
                                    new TDialogActionFactory<CLaunchObjectLoadDialogAction>(), true);
    factory.AddBuiltInActionFactory("DisplayObjectSaveDialog",
                                    new TDialogActionFactory<CLaunchObjectSaveDialogAction>(), true);
}

} // namespace Tessik::AppEngine::GUIActions
