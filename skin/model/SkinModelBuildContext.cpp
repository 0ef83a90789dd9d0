#include "skin/model/SkinModelBuildContext.h"

#include "skin/model/SkinModelFactory.h"

namespace Tessik::AppEngine {

CSkinModelBuildContext::CSkinModelBuildContext(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model,
                                               ISkinModel* ownerModel)
    : m_log(log), m_parser(parser), m_model(model), m_persistence(std::make_unique<CSkinModelExposure>(false))
{
    SetOwnerModel(ownerModel);
}

CSkinModelBuildContext::~CSkinModelBuildContext() = default;

void CSkinModelBuildContext::SetOwnerModel(ISkinModel* ownerModel)
{
    m_ownerModel = ownerModel;
    ISkinModel& source = GetScriptModel();
    m_lookup = &source.GetExposedObjects();
    m_usedNames = &source.GetUsedIdentifiers();
    m_scriptNames = &source.GetExposedIdentifiers();
}

void CSkinModelBuildContext::Log(int type, const char* text) const
{
    if (m_log != nullptr)
        m_log->LogMessage(type, text, 0);
}

void CSkinModelBuildContext::AddNamesFromList(const char* list, ISkinModelExposure* names)
{
    ISkinModelExposure& set = names != nullptr ? *names : *m_usedNames;
    ForEachListItem(list, [&](const char* name) { set.ExposeObjects(name); });
}

void CSkinModelBuildContext::AddUsedAttribute(const Attributes& attributes, const char* name)
{
    if (const char* value = attributes.GetValue(name))
        m_usedNames->ExposeObjects(value);
}

void CSkinModelBuildContext::AddScriptNamesFromList(const char* list)
{
    AddNamesFromList(list);
    AddNamesFromList(list, m_scriptNames);
}

bool CSkinModelBuildContext::IsUsed(const char* id) const
{
    return id != nullptr && m_usedNames->IsExposed(id);
}

void CSkinModelBuildContext::AddPersistentName(const char* name)
{
    if (name != nullptr)
        m_persistence->ExposeObjects(name);
}

} // namespace Tessik::AppEngine
