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

// One item: a skin UI of its own inside the host's, whose objects are also published in the host's model.
class CSkinUICollectionItem : public virtual DataModel::ICollectionItem
{
public:
    CSkinUICollectionItem(ISkinUI& host, const char* id);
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

    bool CreateItem(int index, const char* id, const Containers::IConstNamedAttributes* attributes) override;
    bool CreatePrecompileItem(int index, const char* id, const Containers::IConstNamedAttributes* attributes) override;
    ISkinModel* GetOwnerModel() const override { return &m_host.GetModel(); }

    CCustomActionTypes& GetActionTypes() { return m_actionTypes; }

private:
    bool BuildItem(int index, const char* id, const Containers::IConstNamedAttributes* attributes, bool precompile);

    ISkinUI& m_host;
    std::unique_ptr<IParsedTemplate> m_recording;
    GUI::IResourcesManager* m_resources;
    // Where the next item starts: after the last one built.
    CSkinUIElementsHandler::CHandlerState m_state;
    std::unique_ptr<CPreprocessorState> m_preprocessor;
    const CSkinUIVocabulary& m_vocabulary;
    CCustomActionTypes m_actionTypes;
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
