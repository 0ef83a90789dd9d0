// Action types that keep one model object's value in a file: "LoadObject" and "SaveObject" work on a path,
// "DisplayObjectLoadDialog" and "DisplayObjectSaveDialog" ask the user for it first. Files are XML with the
// saving action's applicative type and the object's data type ahead of its metadata and value.
#pragma once

#include "core/RootPaths.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/Connect.h"
#include "skin/model/CustomAction.h"

#include <string>

namespace Tessik::AppEngine::GUIActions {

// The texts of the load and save error boxes.
inline constexpr const char* kLoadErrorText = "Could not load data from file.";
inline constexpr const char* kLoadErrorCaption = "Load File Error";
inline constexpr const char* kSaveErrorText = "Could not save data to file.";
inline constexpr const char* kSaveErrorCaption = "Save File Error";
// Loading a file into a string with this applicative type only stores the file's path.
inline constexpr const char* kFilePathApplicativeType = "system::filepath";

// Loads a file into its target as one edit gesture, with "alive" at 0 meanwhile; file drop targets use it too.
class CObjectFileLoader : public virtual Core::IDisconnect
{
public:
    void SetApplicativeType(const std::string& type) { m_applicativeType = type; }
    void SetLoadContext(const std::string& context) { m_loadContext = context; }
    void SetObject(Runtime::IDynamicObject* object) { m_object = object; }
    void SetAliveParam(DataModel::Objects::TICaptureParam* alive) { m_alive = alive; }
    Runtime::IDynamicObject* GetObject() const { return m_object; }

    bool Load(const char* path);
    void Disconnect() override
    {
        m_object = nullptr;
        m_alive = nullptr;
    }

private:
    bool LoadObjectFile(const char* path);

    std::string m_applicativeType;
    std::string m_loadContext;
    Runtime::IDynamicObject* m_object = nullptr;
    DataModel::Objects::TICaptureParam* m_alive = nullptr;
};

// Writes the object file; an object that saves itself does so. The file is written beside the target and
// renamed over it, so a failed save leaves an older file as it was.
bool ExportObjectToFile(const Runtime::IDynamicObject& object, const char* path, const std::string& applicativeType,
                        const std::string& saveContext);

// What LoadObject and SaveObject share: the object, the path and the root folders it is resolved against.
class CObjectFileAction : public CBaseCustomAction
{
public:
    explicit CObjectFileAction(const Containers::IConstNamedAttributes& attributes);

    void SetFilePath(const std::string& path) { m_filePath = path; }
    void Unbind() override;

protected:
    // Finds the object and the optional path string and root-index parameter; true when all were found.
    bool BindCommon(IAppModelConnect& connection);
    std::string ResolvedPath(bool mustExist);

    Runtime::IDynamicObject* m_object = nullptr;

private:
    std::string m_objectId;
    std::string m_filePath;
    std::string m_filePathStringId;
    std::string m_rootIndexParamId;
    System::CRootPaths m_roots;
    const DataModel::Objects::TIConstCaptureString* m_filePathString = nullptr;
    const DataModel::Objects::TIConstCaptureParam* m_rootIndexParam = nullptr;
};

class CLoadObjectAction : public CObjectFileAction
{
public:
    explicit CLoadObjectAction(const Containers::IConstNamedAttributes& attributes);

    void Execute() override;
    bool Bind(IAppModelConnect& connection) override;
    void Unbind() override;

private:
    CObjectFileLoader m_loader;
};

class CSaveObjectAction : public CObjectFileAction
{
public:
    explicit CSaveObjectAction(const Containers::IConstNamedAttributes& attributes);

    // Shows the save error box on failure.
    void Execute() override;
    bool Bind(IAppModelConnect& connection) override { return BindCommon(connection); }
    // False when nothing could be written.
    bool Save();

private:
    std::string m_applicativeType;
    std::string m_saveContext;
};

// Both dialog types: a file dialog, then the inner action on the chosen path.
template <class Inner>
class TObjectDialogAction : public CBaseCustomAction
{
public:
    TObjectDialogAction(const Containers::IConstNamedAttributes& attributes, bool save);

    void Execute() override;
    bool Bind(IAppModelConnect& connection) override;
    void Unbind() override;

private:
    std::string m_title;
    std::string m_defaultPath;
    std::string m_fileTypes;
    std::string m_defaultExtension;
    std::string m_resultParamId;
    bool m_save;
    Inner m_inner;
    DataModel::Objects::TICaptureParam* m_resultParam = nullptr;
};

class CLaunchObjectLoadDialogAction : public TObjectDialogAction<CLoadObjectAction>
{
public:
    explicit CLaunchObjectLoadDialogAction(const Containers::IConstNamedAttributes& attributes)
        : TObjectDialogAction(attributes, false)
    {
    }
};

class CLaunchObjectSaveDialogAction : public TObjectDialogAction<CSaveObjectAction>
{
public:
    explicit CLaunchObjectSaveDialogAction(const Containers::IConstNamedAttributes& attributes)
        : TObjectDialogAction(attributes, true)
    {
    }
};

// Registers the four types as built-in types of the factory.
void RegisterObjectFileActionTypes(CSkinModelFactory& factory);

} // namespace Tessik::AppEngine::GUIActions
