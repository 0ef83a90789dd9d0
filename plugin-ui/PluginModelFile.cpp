/*
 * Loads a model file in two passes that share one parser and one factory. The pre-pass finds which
 * identifiers the file uses, and that set then limits which group objects are offered to the model
 * before the full pass. A small adapter lets the group step ask whether the model already holds an
 * identifier.
 */
#include "plugin-ui/PluginModelFile.h"

#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinParser.h"

namespace Tessik::Audio::Plugin {

namespace {

// The identifiers a dictionary holds already.
class CHeldIdentifiers : public virtual AppEngine::ISkinModelExposure
{
public:
    explicit CHeldIdentifiers(const Runtime::IConstDynamicObjectsDictionary& dictionary) : m_dictionary(dictionary) {}

    // Nothing is recorded here: IsExposed looks in the dictionary at each call, so the two
    // mutators stay empty.
    void ExposeObjects(const char*) override {}
    bool IsExposed(const char* identifier) const override { return m_dictionary.GetObject(identifier) != nullptr; }
    void TransferExposures(ISkinModelExposure&, const char*, const char*) const override {}

private:
    const Runtime::IConstDynamicObjectsDictionary& m_dictionary;
};

} // namespace

bool LoadPluginModelFile(const char* path, AppEngine::ISkinModel& model, IPluginGUIConnections& publisher,
                         Core::IMessageLog& log, Core::ICommand& firstListener, Core::ICommand& secondListener,
                         AppEngine::ISkinModel* firstGroup, AppEngine::ISkinModel* secondGroup,
                         AppEngine::SkinModelPreparation prepare)
{
    AppEngine::CSkinParser parser(log);
    AppEngine::CSkinModelFactory factory(&log, &parser, &model);
    publisher.RegisterModelObjects(factory);
    if (prepare != nullptr)
        prepare(&factory, path);
    if (!factory.PreParseModel(path))
        return false;
    publisher.PublishModelObjects(model, firstListener, secondListener);
    // Created after publishing, so an identifier the publisher has put into the model already
    // counts as held when the groups are offered.
    const CHeldIdentifiers held(model.GetExposedObjects());
    for (AppEngine::ISkinModel* group : {firstGroup, secondGroup})
        if (group != nullptr)
            model.ExposeObjectsByReference("", group->GetExposedObjects(), &model.GetUsedIdentifiers(), &held);
    return factory.ParseModel(path, true);
}

} // namespace Tessik::Audio::Plugin
