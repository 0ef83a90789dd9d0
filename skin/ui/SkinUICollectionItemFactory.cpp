/*
 * Turns the recorded body of a COLLECTION or FOREACH into one small child skin per item. At the
 * end tag the family takes the recording from the parser, copies the handler state in force there
 * and hands both to a new factory. The factory replays the recording into a fresh child skin for
 * each item, beginning with the state saved for that place and saving the end state for the next
 * one. A place must exist before an item is built in it, and its capture relay stays when the item
 * goes.
 */
#include "skin/ui/SkinUICollectionItemFactory.h"

#include "core/MemMessageLog.h"
#include "gui/layout/LayoutCell.h"
#include "skin/model/SkinModelActionElements.h"
#include "skin/model/SkinModelCollectionElements.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/SkinUI.h"

namespace Tessik::AppEngine {

void CItemCaptureRelay::Attach(Core::IConstCapture* source)
{
    // The commands come off the old source before m_source changes. The destructor also comes
    // through here with null, so no source is left holding pointers to the commands of a destroyed
    // relay.
    if (m_source != nullptr) {
        m_source->GetBeginCaptureEvent().RemoveListener(&m_beginCommand);
        m_source->GetEndCaptureEvent().RemoveListener(&m_endCommand);
    }
    m_source = source;
    if (m_source != nullptr) {
        m_source->GetBeginCaptureEvent().AddListener(&m_beginCommand);
        m_source->GetEndCaptureEvent().AddListener(&m_endCommand);
    }
}

// m_id is declared before m_skinUI, so the child skin is created from an id that is already set.
CSkinUICollectionItem::CSkinUICollectionItem(ISkinUI& host, const char* id, CItemCaptureRelay& relay)
    : m_host(host), m_id(id != nullptr ? id : ""), m_skinUI(host.CreateChildSkinUI(m_id.c_str())), m_relay(&relay)
{
    m_relay->Attach(m_skinUI.get());
}

CSkinUICollectionItem::~CSkinUICollectionItem()
{
    Disconnect();
}

Runtime::IDynamicObject* CSkinUICollectionItem::GetObject(const char* localName)
{
    // An item with id "row3" asked for "title" looks up "row3.title" in its own skin's model.
    const std::string id = m_id + "." + localName;
    return m_skinUI->GetModel().GetExposedObjects().GetObject(id.c_str());
}

// May run twice, as the destructor calls it too. m_relay is nulled the first time, so a later call
// cannot detach an item that has taken over the relay since.
void CSkinUICollectionItem::Disconnect()
{
    // A gesture in the item ends with it, so that the host does not stay captured.
    while (m_skinUI->IsCaptured())
        m_skinUI->EndCapture();
    if (m_relay != nullptr) {
        m_relay->Attach(nullptr);
        m_relay = nullptr;
    }
    // The host's model drops the item's objects before the item's model disconnects, or it would
    // go on listing objects of a skin that is gone.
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
    : m_host(host), m_recording(recording), m_resources(resources), m_states{state}, m_preprocessor(preprocessor),
      m_vocabulary(vocabulary)
{
}

// The items go first: their widgets sit in the host's tree.
CSkinUICollectionItemFactory::~CSkinUICollectionItemFactory()
{
    ClearItems();
}

void CSkinUICollectionItemFactory::BeginUpdate()
{
    // front() is valid: m_states starts with one entry and ShrinkItems keeps at least one.
    Layout::IGroupLayoutCell* cell = m_states.front().cell;
    // Only the outermost bracket saves the flag; a nested one would save the false set here, and
    // layout would stay off. The depth counts even without a cell, which keeps EndUpdate balanced.
    if (m_updateDepth++ > 0 || cell == nullptr)
        return;
    m_savedAutoLayout = cell->IsAutoLayout();
    cell->SetAutoLayout(false, false);
}

void CSkinUICollectionItemFactory::EndUpdate(bool notify)
{
    // At depth 2 the first call only goes down to 1 and the second restores the layout. A call
    // with no open bracket is ignored.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    if (Layout::IGroupLayoutCell* cell = m_states.front().cell)
        cell->SetAutoLayout(m_savedAutoLayout, notify);
}

void CSkinUICollectionItemFactory::GrowItems(int n)
{
    if (n <= 0)
        return;
    TCollectionItemPlaces::GrowItems(n);
    // New entries hold default states until the place before them is built. A new factory grown by
    // 3 has four states with only the first one set, so items are to be built in ascending order.
    m_states.resize(m_states.size() + static_cast<std::size_t>(n));
}

void CSkinUICollectionItemFactory::ShrinkItems(int n)
{
    // n is negative: 5 places and n = -2 give size 3, and four states stay.
    const int size = GetCount() + n;
    if (n >= 0 || size < 0)
        return;
    TCollectionItemPlaces::ShrinkItems(n);
    // The state after the last item kept stays: a regrown item continues from there.
    m_states.resize(static_cast<std::size_t>(size) + 1);
}

// Relays are made on demand, so index 4 on an empty list makes five. A rebuilt item reuses the
// relay of its place, and the host gets no second capture source for it.
CItemCaptureRelay& CSkinUICollectionItemFactory::RelayOf(int index)
{
    while (static_cast<int>(m_relays.size()) <= index) {
        auto* relay = new CItemCaptureRelay();
        m_host.GetModel().AddOwned(relay);
        m_host.AddCaptureSource(relay);
        m_relays.push_back(relay);
    }
    return *m_relays[static_cast<std::size_t>(index)];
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

// The parser and the handler live only for this call, while the skin they fill lives on in the
// item. The item is put in its place even when the build fails; only the return value tells.
bool CSkinUICollectionItemFactory::BuildItem(int index, const char* id,
                                             const Containers::IConstNamedAttributes* attributes, bool precompile)
{
    if (!IsPlace(index))
        return false;
    auto item = std::make_unique<CSkinUICollectionItem>(m_host, id, RelayOf(index));

    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(log);
    if (m_preprocessor != nullptr)
        parser.ImportPreprocessorState(*m_preprocessor);
    CSkinUIElementsHandler handler(&log, &parser, item->GetSkinUI(), m_resources, &m_host, m_vocabulary);
    RegisterActionFactories(m_actionTypes, handler.GetModelFactory());
    // The enclosing skin lays the items out.
    handler.SetLayoutEnabledAtBuild(false);
    const auto place = static_cast<std::size_t>(index);
    handler.SetBaseState(m_states[place]);

    const Containers::CNamedAttributes none;
    bool result = handler.BeginSkinScope(none, precompile);
    if (m_recording != nullptr) {
        const std::unique_ptr<IParsedTemplateInstance> instance(
            m_recording->CreateInstance(attributes != nullptr ? *attributes : none, parser));
        if (instance != nullptr)
            instance->Continue();
    }
    // Build stands before the && so that it runs even when BeginSkinScope failed.
    result = handler.Build() && result;
    // A built item is loaded: open while the skin it sits in is.
    if (result)
        item->GetSkinUI().SetOpen(true);
    // The next place's item follows this one in document order.
    if (place + 1 < m_states.size())
        m_states[place + 1] = handler.GetBaseState();

    const bool failed = log.GetMessagesCount(Core::IMessageLog::Error) > 0;
    if (failed || (precompile && log.GetMessagesCount(Core::IMessageLog::Warning) > 0))
        log.ShowLoadingReport(nullptr, true, false, id);
    SetItem(index, std::move(item));
    return result && !failed;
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
    CSkinModelCollectionElements& collections = model.GetCollections();
    // While an item is being built the root skin is the item's host, so a nested collection puts
    // its items in that same host.
    ISkinUI& host = m_handler.GetRootSkinUI() != nullptr ? *m_handler.GetRootSkinUI() : m_handler.GetSkinUI();
    auto factory = std::make_unique<CSkinUICollectionItemFactory>(
        host, recording, m_handler.GetResourcesManager(), state,
        parser.ClonePreprocessorState(collections.GetPendingImportFlags()), m_handler.GetVocabulary());
    CloneActionFactories(factory->GetActionTypes(), model.GetActions().GetCustomActionTypes());
    return forEach ? collections.SetPendingForEachItemFactory(factory.release())
                   : collections.SetPendingCollectionItemFactory(factory.release());
}

} // namespace Tessik::AppEngine
