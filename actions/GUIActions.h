// Action types that need a user interface: "DisplayMessageBox" asks the user and runs the action of the
// button chosen; "OpenUrl" and "OpenDirectory" hand a link, a file or a folder to the desktop. The file and
// folder dialogs are in DialogActions.h; RegisterGUIActionTypes adds them all.
#pragma once

#include "actions/DragDropObjects.h"
#include "actions/SkinActionElements.h"
#include "core/CharString.h"
#include "core/RootPaths.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "skin/model/CustomAction.h"
#include "skin/ui/SkinUIElementFamily.h"

#include <memory>
#include <string>

namespace Tessik::AppEngine {
class CSkinModelFactory;
}

namespace Tessik::AppEngine::GUIActions {

// (path or link, application or null) -> whether it started. The arguments reach the program as a vector,
// never through a shell.
using Opener = bool (*)(const char* path, const char* application);

// Links the desktop may be handed: http, https and file ones, and plain paths (no scheme at all).
bool IsOpenableLink(const char* text);

class COpenURLAction : public CBaseCustomAction
{
public:
    COpenURLAction(const Containers::IConstNamedAttributes& attributes, Opener opener);

    void Execute() override;
    // Always true: a missing object only costs its message.
    bool Bind(IAppModelConnect& connection) override;
    void Unbind() override;

private:
    std::string m_url;
    std::string m_application;
    std::string m_urlStringId;
    std::string m_applicationStringId;
    std::string m_rootIndexParamId;
    System::CRootPaths m_roots;
    Opener m_opener;
    const DataModel::Objects::TIConstCaptureString* m_urlString = nullptr;
    const DataModel::Objects::TIConstCaptureString* m_applicationString = nullptr;
    const DataModel::Objects::TIConstCaptureParam* m_rootIndexParam = nullptr;
};

class COpenDirectoryAction : public CBaseCustomAction
{
public:
    COpenDirectoryAction(const Containers::IConstNamedAttributes& attributes, Opener opener);

    void Execute() override;
    bool Bind(IAppModelConnect& connection) override;
    void Unbind() override { m_urlString = nullptr; }

private:
    std::string m_url;
    std::string m_urlStringId;
    System::CRootPaths m_roots;
    Opener m_opener;
    const DataModel::Objects::TIConstCaptureString* m_urlString = nullptr;
};

class CShowMessageBoxAction : public CBaseCustomAction
{
public:
    static constexpr int kMaxButtons = 4;

    explicit CShowMessageBoxAction(const Containers::IConstNamedAttributes& attributes);

    void Execute() override;
    bool Bind(IAppModelConnect& connection) override;
    void Unbind() override;

    int GetButtonCount() const { return m_buttonCount; }
    int GetCloseButton() const { return m_closeButton; }
    int GetStyle() const { return m_style; }

private:
    // 0 to 3 for the button pressed, -1 for a box closed without one.
    int Show() const;

    std::string m_title;
    std::string m_message;
    std::string m_buttons[kMaxButtons];
    std::string m_buttonActionIds[kMaxButtons];
    std::string m_resultParamId;
    int m_buttonCount = 0;
    int m_closeButton = -1;
    int m_style = 1;
    // Seconds; the box closes by itself after them when above 0.
    int m_timeout = -1;
    DataModel::Objects::IConstAction* m_buttonActions[kMaxButtons] = {};
    DataModel::Objects::TICaptureParam* m_resultParam = nullptr;
};

// One factory class per type; the two opening types take the opener their actions use.
template <class A>
class TOpenerActionFactory : public CBaseCustomActionFactory
{
public:
    explicit TOpenerActionFactory(Opener opener) : m_opener(opener) {}
    ICustomActionFactory* Clone() const override { return new TOpenerActionFactory(m_opener); }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
    {
        return new A(attributes, m_opener);
    }

private:
    Opener m_opener;
};

using COpenURLActionFactory = TOpenerActionFactory<COpenURLAction>;
using COpenDirectoryActionFactory = TOpenerActionFactory<COpenDirectoryAction>;

class CShowMessageBoxActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CShowMessageBoxActionFactory(); }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
    {
        return new CShowMessageBoxAction(attributes);
    }
};

// The desktop's opener (xdg-open, or the application given).
bool OpenWithDesktop(const char* path, const char* application);

// Registers this folder's types as built-in types of the factory.
void RegisterGUIActionTypes(CSkinModelFactory& factory, Opener opener = &OpenWithDesktop);

// Gives every elements handler made from the vocabulary these types; the program calls it once at its start
// with CSkinUIVocabulary::GetDefault() (the caller links the skin user-interface library).
// Also gives the skins the elements that need this folder: menus of files and editable text fields.
inline void AddGUIActionTypes(CSkinUIVocabulary& vocabulary)
{
    vocabulary.AddActionTypes([](CSkinModelFactory& factory) { RegisterGUIActionTypes(factory); });
    vocabulary.SetDragDropObjects(std::make_shared<CDragDropObjects>());
    AddActionElementFamilies(vocabulary);
}

// Gives every skin model factory of the process, whichever vocabulary made it, the model action types
// "LoadURL", "PCAnalyze", "PCProject" and "PCSynthesize". The program calls it once at its start, before the
// first model factory is made; a second call changes nothing.
void InstallModelActionTypes();

} // namespace Tessik::AppEngine::GUIActions
