/*
 * Hands the plug-in's constants and objects to skins and model files. For model files, two
 * functions are installed as a pair of hooks in a shared slot: one defines the constants, the
 * other publishes the objects. A skin gets its objects through a direct call, which also adds the
 * objects of the plug-in's models that exist.
 */
#include "plugin-ui/PluginModelObjects.h"

#include "plugin-ui/PluginSkinConstants.h"
#include "plugin-ui/PluginSkinObjects.h"
#include "plugin/AudioPluginModels.h"
#include "plugin/GUIConnections.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelFactory.h"

#include <memory>

namespace Tessik::Audio::Plugin {

namespace {

void PublishInModelFile(const IPluginGUIConnections& connections, AppEngine::ISkinModel& model,
                        Core::ICommand& changeRelay, Core::ICommand& secondaryRelay)
{
    ExposePluginObjects(connections, model, &model.GetUsedIdentifiers(), &changeRelay, &secondaryRelay, nullptr,
                        nullptr, false);
}

} // namespace

void DefinePluginConstants(const IPluginGUIConnections& connections, AppEngine::CSkinModelFactory& factory)
{
    Containers::CNamedAttributes constants;
    ExposePluginConstants(connections, constants);
    // Names and values come from two separate iterators, so they must advance in step to keep each
    // name with its own value. If either is null, no variable is set.
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(constants.CreateNamesIterator());
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> values(constants.CreateValuesIterator());
    if (names == nullptr || values == nullptr)
        return;
    for (names->GoToFirst(), values->GoToFirst(); !names->IsEnd() && !values->IsEnd();
         names->GoToNext(), values->GoToNext())
        factory.SetVariable(names->GetValue(), values->GetValue());
}

void PublishPluginObjectsInSkin(const IPluginGUIConnections& connections, AppEngine::ISkinModel& skin,
                                Core::ICommand* changeListener, Core::ICommand* secondChangeListener)
{
    // Passed along with the objects so that exposure can be limited to the identifiers the skin
    // uses.
    const AppEngine::ISkinModel::IdSet* used = &skin.GetUsedIdentifiers();
    ExposePluginObjects(connections, skin, used, changeListener, secondChangeListener, nullptr, nullptr, false);
    // The model files live on the model thread.
    if (IAudioPluginModel* models = connections.GetPluginModel())
        for (AppEngine::ISkinModel* model : {models->GetGlobalModel(), models->GetSharedModel(), models->GetModel()})
            if (model != nullptr)
                skin.ExposeThreadedModel(*model, used);
}

void InstallPluginModelObjects()
{
    // Static because the slot keeps only the address, which must stay valid after this function
    // returns. A repeated call stores the same address again.
    static const CModelObjectsHooks hooks{&DefinePluginConstants, &PublishInModelFile};
    ModelObjectsHooks().store(&hooks);
}

} // namespace Tessik::Audio::Plugin
