/*
 * Runs a preset load on behalf of a skin element. The constructor reads the attributes, Bind
 * obtains the thread invoker and, if an identifier was given, the string that holds the path.
 * Execute only queues Load, which works out the path when it runs and passes it to the preset
 * commands. Unbind drops whatever is still queued.
 */
#include "plugin-ui/LoadPresetAction.h"

#include "core/FilePath.h"
#include "datamodel/CaptureObjectIds.h"
#include "plugin-ui/AudioPluginSkinGUIPresets.h"
#include "serialization/NamedAttributes.h"

namespace Tessik::Audio::Plugin {

namespace {

Core::CCharString Normalised(const char* path)
{
    System::CFilePath normalised(path != nullptr ? path : "");
    normalised.Normalize();
    return Core::CCharString(normalised.GetPath());
}

} // namespace

CLoadPresetAction::CLoadPresetAction(const Containers::IConstNamedAttributes& attributes, CPresetCommands* presets)
    : m_filePath(Normalised(attributes.GetValue("file_path"))), m_presets(presets)
{
    const char* context = attributes.GetValue("load_context");
    m_loadContext = context != nullptr ? context : "Preset";
    const char* id = attributes.GetValue("file_path_string_id");
    m_stringId = id != nullptr ? id : "";
    m_roots.AddPaths(attributes.GetValue("root_path"), ';');
}

CLoadPresetAction::~CLoadPresetAction()
{
    Unbind();
}

bool CLoadPresetAction::Bind(AppEngine::IAppModelConnect& connection)
{
    if (m_invoker == nullptr && connection.GetThreadInvoker() != nullptr)
        m_invoker = std::make_unique<System::CCancellableThreadInvoker>(connection.GetThreadInvoker());
    // Without an identifier there is nothing to look up, and the fixed "file_path" is used.
    if (m_stringId.IsEmpty())
        return true;
    m_pathString = AppEngine::FindTypedObject<DataModel::Objects::TIConstCaptureString>(
        connection, m_stringId.GetCString(), m_log, "object");
    return m_pathString != nullptr;
}

void CLoadPresetAction::Unbind()
{
    m_pathString = nullptr;
    if (m_invoker != nullptr) {
        // Disabling comes before cancelling, so no new call can slip in between. The destructor
        // calls this again, which the null test makes harmless.
        m_invoker->SetEnabled(false);
        m_invoker->CancelPending();
        m_invoker.reset();
    }
}

void CLoadPresetAction::Execute()
{
    // Never inside the skin event that ran the action: the load may replace what sent it.
    if (m_invoker != nullptr)
        m_invoker->InvokeAsync(&m_loadCommand, false);
}

Core::CCharString CLoadPresetAction::ResolvePath()
{
    // A bound string wins over "file_path" and is read on each call, so its latest value counts.
    Core::CCharString path = Normalised(m_pathString != nullptr ? m_pathString->GetValue() : m_filePath.GetCString());
    if (!m_roots.IsEmpty())
        m_roots.ResolvePath(path, true, -1);
    return path;
}

void CLoadPresetAction::Load()
{
    if (m_presets == nullptr)
        return;
    const Core::CCharString path = ResolvePath();
    m_presets->LoadPresetFile(path.GetCString(), m_loadContext.GetCString());
}

AppEngine::ICustomAction* CLoadPresetActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    return new CLoadPresetAction(attributes, m_presets);
}

} // namespace Tessik::Audio::Plugin
