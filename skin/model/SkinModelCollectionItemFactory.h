// The item factory of a collection declared in a MODEL section: every item is a small separate model load
// (its own parser, log and model) that replays the recorded fragment with the item's identifier and index.
#pragma once

#include "skin/model/CollectionItemPlaces.h"
#include "skin/model/CustomAction.h"
#include "skin/parser/ParsedTemplate.h"
#include "skin/parser/PreprocessorState.h"
#include "skin/parser/SkinCollection.h"
#include "skin/parser/SkinModel.h"

#include <memory>
#include <vector>

namespace Tessik::AppEngine {

// One item: a model of its own, named with the item identifier, whose objects the build also published in
// the owner model.
class CSkinModelCollectionItem : public virtual DataModel::ICollectionItem
{
public:
    CSkinModelCollectionItem(ISkinModel& ownerModel, const char* id);
    CSkinModelCollectionItem(const CSkinModelCollectionItem&) = delete;
    CSkinModelCollectionItem& operator=(const CSkinModelCollectionItem&) = delete;
    ~CSkinModelCollectionItem() override;

    // The item model's "<item id>.<local name>".
    Runtime::IDynamicObject* GetObject(const char* localName) override;
    // The owner model forgets every object of the item, then the item model lets go of what it observes.
    void Disconnect() override;

    CSkinModel& GetModel() { return m_model; }

private:
    ISkinModel& m_ownerModel;
    CSkinModel m_model;
};

class CSkinModelCollectionItemFactory : public TCollectionItemPlaces<CSkinModelCollectionItem>
{
public:
    // Owns the recording and the state (which may be null: the parser's defaults then).
    CSkinModelCollectionItemFactory(ISkinModel* ownerModel, IParsedTemplate* recording, CPreprocessorState* state);
    CSkinModelCollectionItemFactory(const CSkinModelCollectionItemFactory&) = delete;
    CSkinModelCollectionItemFactory& operator=(const CSkinModelCollectionItemFactory&) = delete;
    ~CSkinModelCollectionItemFactory() override;

    bool CreateItem(int index, const char* id, const Containers::IConstNamedAttributes* attributes) override;
    bool CreatePrecompileItem(int index, const char* id, const Containers::IConstNamedAttributes* attributes) override;
    ISkinModel* GetOwnerModel() const override { return m_ownerModel; }

    // The action types every item's factory knows: clones of the creating factory's custom types.
    CCustomActionTypes& GetActionTypes() { return m_actionTypes; }

private:
    bool BuildItem(int index, const char* id, const Containers::IConstNamedAttributes* attributes, bool precompile);

    ISkinModel* m_ownerModel;
    std::unique_ptr<IParsedTemplate> m_recording;
    std::unique_ptr<CPreprocessorState> m_state;
    CCustomActionTypes m_actionTypes;
};

} // namespace Tessik::AppEngine
