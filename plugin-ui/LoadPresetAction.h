// The "LoadPresetFile" action type of the plug-in's skins: loads a preset file named by the element, or by a
// string of the model, relative to the given root folders, as one framed load of the editor's.
#pragma once

#include "core/CancellableThreadInvoker.h"
#include "core/CharString.h"
#include "core/Command.h"
#include "core/RootPaths.h"
#include "datamodel/CaptureString.h"
#include "skin/model/CustomAction.h"

#include <memory>

namespace Tessik::Audio::Plugin {

class CPresetCommands;

class CLoadPresetAction : public AppEngine::CBaseCustomAction
{
public:
    // "file_path", "file_path_string_id", "load_context" ("Preset" when absent) and "root_path" (";"-separated).
    CLoadPresetAction(const Containers::IConstNamedAttributes& attributes, CPresetCommands* presets);
    CLoadPresetAction(const CLoadPresetAction&) = delete;
    CLoadPresetAction& operator=(const CLoadPresetAction&) = delete;
    ~CLoadPresetAction() override;

    // Fails when a string identifier names no string.
    bool Bind(AppEngine::IAppModelConnect& connection) override;
    void Unbind() override;
    // Queued on the model's thread; nothing before Bind.
    void Execute() override;

    // The file the load would read now.
    Core::CCharString ResolvePath();

private:
    void Load();

    Core::CCharString m_filePath;
    Core::CCharString m_loadContext;
    Core::CCharString m_stringId;
    System::CRootPaths m_roots;
    Core::TCommand<CLoadPresetAction> m_loadCommand{this, &CLoadPresetAction::Load};
    DataModel::Objects::TIConstCaptureString* m_pathString = nullptr;
    std::unique_ptr<System::CCancellableThreadInvoker> m_invoker;
    CPresetCommands* m_presets;
};

class CLoadPresetActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    explicit CLoadPresetActionFactory(CPresetCommands* presets) : m_presets(presets) {}
    AppEngine::ICustomActionFactory* Clone() const override { return new CLoadPresetActionFactory(m_presets); }
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;

private:
    CPresetCommands* m_presets;
};

} // namespace Tessik::Audio::Plugin
