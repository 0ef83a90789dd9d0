#include "skin/ui/SkinUICollectionItemFactory.h"

#include "core/MemMessageLog.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/SkinUI.h"

namespace Tessik::AppEngine {

CSkinUICollectionItem::CSkinUICollectionItem(ISkinUI& host, const char* id)
    : m_host(host), m_id(id != nullptr ? id : ""), m_skinUI(host.CreateChildSkinUI(m_id.c_str()))
{
}

CSkinUICollectionItem::~CSkinUICollectionItem() = default;

Runtime::IDynamicObject* CSkinUICollectionItem::GetObject(const char* localName)
{
    const std::string id = m_id + "." + localName;
    return m_skinUI->GetModel().GetObjects().GetObject(id.c_str());
}

void CSkinUICollectionItem::Disconnect()
{
    if (auto* owner = dynamic_cast<CSkinModel*>(&m_host.GetModel()))
        owner->RemoveModelObjects(m_skinUI->GetModel());
    if (auto* model = dynamic_cast<CSkinModel*>(&m_skinUI->GetModel()))
        model->Disconnect();
}

CSkinUICollectionItemFactory::CSkinUICollectionItemFactory(ISkinUI& host, IParsedTemplate* recording,
                                                           GUI::IResourcesManager* resources,
                                                           const CSkinUIElementsHandler::CHandlerState& state,
                                                           CPreprocessorState* preprocessor,
                                                           const CSkinUIVocabulary& vocabulary)
    : m_host(host), m_recording(recording), m_resources(resources), m_state(state), m_preprocessor(preprocessor),
      m_vocabulary(vocabulary)
{
}

// The items go first: their widgets sit in the host's tree.
CSkinUICollectionItemFactory::~CSkinUICollectionItemFactory()
{
    ClearItems();
}

bool CSkinUICollectionItemFactory::CreateItem(int index, const char* id,
                                              const Containers::IConstNamedAttributes* attributes)
{
    return BuildItem(index, id, attributes, false);
}

bool CSkinUICollectionItemFactory::CreatePrecompileItem(int index, const char* id,
                                                        const Containers::IConstNamedAttributes* attributes)
{
    return BuildItem(index, id, attributes, true);
}

bool CSkinUICollectionItemFactory::BuildItem(int index, const char* id,
                                             const Containers::IConstNamedAttributes* attributes, bool precompile)
{
    if (!IsPlace(index))
        return false;
    auto item = std::make_unique<CSkinUICollectionItem>(m_host, id);

    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(log);
    if (m_preprocessor != nullptr)
        parser.ImportPreprocessorState(*m_preprocessor);
    CSkinUIElementsHandler handler(&log, &parser, item->GetSkinUI(), m_resources, &m_host, m_vocabulary);
    RegisterActionFactories(m_actionTypes, handler.GetModelFactory());
    // The enclosing skin lays the items out.
    handler.SetLayoutEnabledAtBuild(false);
    handler.SetBaseState(m_state);

    const Containers::CNamedAttributes none;
    bool result = handler.BeginSkinScope(none, precompile);
    if (m_recording != nullptr) {
        const std::unique_ptr<IParsedTemplateInstance> instance(
            m_recording->CreateInstance(attributes != nullptr ? *attributes : none, parser));
        if (instance != nullptr)
            instance->Continue();
    }
    result = handler.Build() && result;
    // The next item follows this one in document order.
    if (!precompile)
        m_state = handler.GetBaseState();

    SetItem(index, std::move(item));
    return result && log.GetMessagesCount(Core::IMessageLog::Error) == 0;
}

void CSkinUICollectionsFamily::RegisterElementHandlers(CSkinUIElementsHandler& handler)
{
    // The starts are the model factory's (registered before every family); only the ends differ.
    handler.RegisterEnd("COLLECTION", [this] { return End(false); });
    handler.RegisterEnd("FOREACH", [this] { return End(true); });
}

bool CSkinUICollectionsFamily::End(bool forEach)
{
    CSkinParser& parser = m_handler.GetParser();
    void* target = nullptr;
    IParsedTemplate* recording = parser.EndRecording(target);
    if (recording == nullptr)
        return true;
    CSkinUIElementsHandler::CHandlerState state = m_handler.GetCurrentState();
    state.host.tooltip = nullptr;
    CSkinModelFactory& model = m_handler.GetModelFactory();
    ISkinUI& host = m_handler.GetRootSkinUI() != nullptr ? *m_handler.GetRootSkinUI() : m_handler.GetSkinUI();
    auto* factory = new CSkinUICollectionItemFactory(host, recording, m_handler.GetResourcesManager(), state,
                                                     parser.ClonePreprocessorState(model.GetPendingImportFlags()),
                                                     m_handler.GetVocabulary());
    CloneActionFactories(factory->GetActionTypes(), model.GetCustomActionTypes());
    return forEach ? model.SetPendingForEachItemFactory(factory) : model.SetPendingCollectionItemFactory(factory);
}

} // namespace Tessik::AppEngine
