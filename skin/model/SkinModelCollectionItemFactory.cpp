// Building one collection item: a fresh parser and log, a model factory over the item's model with the
// collection's model as owner, and one replay of the recorded fragment.
#include "skin/model/SkinModelCollectionItemFactory.h"

#include "core/MemMessageLog.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinParser.h"

#include <string>

namespace Tessik::AppEngine {

CSkinModelCollectionItem::CSkinModelCollectionItem(ISkinModel& ownerModel, const char* id)
    : m_ownerModel(ownerModel),
      m_model(ownerModel.GetTimerProvider(), ownerModel.GetThreadInvoker(), ownerModel.GetContext(), nullptr)
{
    m_model.SetName(id);
}

CSkinModelCollectionItem::~CSkinModelCollectionItem()
{
    Disconnect();
}

Runtime::IDynamicObject* CSkinModelCollectionItem::GetObject(const char* localName)
{
    const char* name = m_model.GetName();
    if (name == nullptr || *name == '\0' || localName == nullptr)
        return nullptr;
    const std::string id = std::string(name) + "." + localName;
    return m_model.GetExposedObjects().GetObject(id.c_str());
}

void CSkinModelCollectionItem::Disconnect()
{
    m_ownerModel.RemoveModelObjects(m_model);
    m_model.Disconnect();
}

CSkinModelCollectionItemFactory::CSkinModelCollectionItemFactory(ISkinModel* ownerModel, IParsedTemplate* recording,
                                                                 CPreprocessorState* state)
    : m_ownerModel(ownerModel), m_recording(recording), m_state(state)
{
}

CSkinModelCollectionItemFactory::~CSkinModelCollectionItemFactory() = default;

bool CSkinModelCollectionItemFactory::CreateItem(int index, const char* id,
                                                 const Containers::IConstNamedAttributes* attributes)
{
    return BuildItem(index, id, attributes, false);
}

bool CSkinModelCollectionItemFactory::CreatePrecompileItem(int index, const char* id,
                                                           const Containers::IConstNamedAttributes* attributes)
{
    return BuildItem(index, id, attributes, true);
}

bool CSkinModelCollectionItemFactory::BuildItem(int index, const char* id,
                                                const Containers::IConstNamedAttributes* attributes, bool precompile)
{
    if (m_ownerModel == nullptr || !IsPlace(index))
        return false;
    auto item = std::make_unique<CSkinModelCollectionItem>(*m_ownerModel, id);

    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(log);
    if (m_state != nullptr)
        parser.ImportPreprocessorState(*m_state);
    CSkinModelFactory factory(&log, &parser, &item->GetModel(), m_ownerModel);
    RegisterActionFactories(m_actionTypes, factory);

    const Containers::CNamedAttributes none;
    bool result = factory.InitModel(none, precompile);
    if (m_recording != nullptr) {
        const std::unique_ptr<IParsedTemplateInstance> instance(
            m_recording->CreateInstance(attributes != nullptr ? *attributes : none, parser));
        // A recording has no inner content to stop at: one call replays it all.
        if (instance != nullptr)
            instance->Continue();
    }
    result &= factory.BuildModel();

    // The place takes the item whatever the outcome; an item left there before is destroyed.
    SetItem(index, std::move(item));
    return result && log.GetMessagesCount(Core::IMessageLog::Error) == 0;
}

} // namespace Tessik::AppEngine
