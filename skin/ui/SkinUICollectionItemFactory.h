// COLLECTION and FOREACH among the user-interface elements repeat their recorded content once per item: each
// item is a small skin built where the element stood, with the state (cells, hosts, fonts) in force there.
#pragma once

#include "skin/model/CollectionItemPlaces.h"
#include "skin/model/CustomAction.h"
#include "skin/parser/ParsedTemplate.h"
#include "skin/parser/PreprocessorState.h"
#include "skin/parser/SkinCollection.h"
#include "skin/ui/SkinUI.h"
#include "skin/ui/SkinUIElementsHandler.h"

#include <memory>
#include <vector>

namespace Tessik::AppEngine {

// Stands for one item place among the owner skin's capture sources. The owner keeps its sources for its whole
// life, while the items built in the place come and go: each item relays its skin's captures through it.
class CItemCaptureRelay : public virtual Core::IConstCapture, public virtual Core::IDestroy
{
public:
    CItemCaptureRelay() = default;
    CItemCaptureRelay(const CItemCaptureRelay&) = delete;
    CItemCaptureRelay& operator=(const CItemCaptureRelay&) = delete;
    ~CItemCaptureRelay() override { Attach(nullptr); }

    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_begin; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_end; }
    bool IsCaptured() const override { return m_source != nullptr && m_source->IsCaptured(); }
    // Follows the source (or none) from now on.
    void Attach(Core::IConstCapture* source);

private:
    void OnBegin() { m_begin.Notify(); }
    void OnEnd() { m_end.Notify(); }

    Core::IConstCapture* m_source = nullptr;
    mutable Core::CEventProvider m_begin;
    mutable Core::CEventProvider m_end;
    Core::TCommand<CItemCaptureRelay> m_beginCommand{this, &CItemCaptureRelay::OnBegin};
    Core::TCommand<CItemCaptureRelay> m_endCommand{this, &CItemCaptureRelay::OnEnd};
};

// One item: a skin UI of its own inside the host's, whose objects are also published in the host's model.
class CSkinUICollectionItem : public virtual DataModel::ICollectionItem
{
public:
    // Its captures count as the host's, through the relay of its place.
    CSkinUICollectionItem(ISkinUI& host, const char* id, CItemCaptureRelay& relay);
    CSkinUICollectionItem(const CSkinUICollectionItem&) = delete;
    CSkinUICollectionItem& operator=(const CSkinUICollectionItem&) = delete;
    ~CSkinUICollectionItem() override;

    Runtime::IDynamicObject* GetObject(const char* localName) override;
    void Disconnect() override;
    ISkinUI& GetSkinUI() { return *m_skinUI; }

private:
    ISkinUI& m_host;
    std::string m_id;
    std::unique_ptr<ISkinUI> m_skinUI;
    CItemCaptureRelay* m_relay;
};

class CSkinUICollectionItemFactory : public TCollectionItemPlaces<CSkinUICollectionItem>
{
public:
    // Owns the recording and the preprocessor state (either may be null).
    CSkinUICollectionItemFactory(ISkinUI& host, IParsedTemplate* recording, GUI::IResourcesManager* resources,
                                 const CSkinUIElementsHandler::CHandlerState& state, CPreprocessorState* preprocessor,
                                 const CSkinUIVocabulary& vocabulary);
    CSkinUICollectionItemFactory(const CSkinUICollectionItemFactory&) = delete;
    CSkinUICollectionItemFactory& operator=(const CSkinUICollectionItemFactory&) = delete;
    ~CSkinUICollectionItemFactory() override;

    // The layout around the items is switched off for the bracket and laid out once when it closes.
    void BeginUpdate() override;
    void EndUpdate(bool notify) override;
    void GrowItems(int n) override;
    void ShrinkItems(int n) override;
    bool CreateItem(int index, const char* id, const Containers::IConstNamedAttributes* attributes) override;
    bool CreatePrecompileItem(int index, const char* id, const Containers::IConstNamedAttributes* attributes) override;
    ISkinModel* GetOwnerModel() const override { return &m_host.GetModel(); }

    CCustomActionTypes& GetActionTypes() { return m_actionTypes; }

private:
    bool BuildItem(int index, const char* id, const Containers::IConstNamedAttributes* attributes, bool precompile);
    CItemCaptureRelay& RelayOf(int index);

    ISkinUI& m_host;
    std::unique_ptr<IParsedTemplate> m_recording;
    GUI::IResourcesManager* m_resources;
    // Where each place's item starts: the first at the element, every other one where the item before it
    // ended. One more than there are places; only states of items still in place are kept.
    std::vector<CSkinUIElementsHandler::CHandlerState> m_states;
    std::unique_ptr<CPreprocessorState> m_preprocessor;
    const CSkinUIVocabulary& m_vocabulary;
    CCustomActionTypes m_actionTypes;
    // Owned by the host's model, which outlives every item; one per place ever used.
    std::vector<CItemCaptureRelay*> m_relays;
    int m_updateDepth = 0;
    bool m_savedAutoLayout = false;
};

// The COLLECTION and FOREACH ends of the user-interface section.
class CSkinUICollectionsFamily : public ISkinUIElementFamily
{
public:
    explicit CSkinUICollectionsFamily(CSkinUIElementsHandler& handler) : m_handler(handler) {}
    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override;

private:
    bool End(bool forEach);

    CSkinUIElementsHandler& m_handler;
};

} // namespace Tessik::AppEngine
