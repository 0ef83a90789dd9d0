// The model objects a plug-in menu action binds, looked up by the identifiers of its settings. Every pointer
// may be null: a skin need not name an object, and the model's pre-pass answers every lookup with null.
#pragma once

#include "core/ThreadInvoker.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/NamedObjectsFactory.h"
#include "gui/Widget.h"
#include "plugin/AudioPlugin.h"
#include "plugin/PluginHolder.h"
#include "pluginhost/ParamsMappingTable.h"
#include "pluginhost/PluginActionSettings.h"
#include "skin/model/CustomAction.h"

#include <cstdint>
#include <vector>

namespace Tessik::Audio::PluginHost {

struct CPluginActionObjects
{
    using TParam = DataModel::Objects::TICaptureParam;
    using TConstParam = DataModel::Objects::TIConstCaptureParam;
    using TString = DataModel::Objects::TICaptureString;

    // Looks up every object the settings name, logging the missing ones to log (may be null).
    void Find(AppEngine::IAppModelConnect& model, const CPluginActionSettings& settings, Core::IMessageLog* log);
    // Forgets every object; the mapping index stays what the last Find gave.
    void Clear();

    // The parameters of the plug-in the plug-in property holds; null without one.
    Plugin::IAudioProcessorParams* HostedParameters() const;
    // The table the mapping property holds; null without one.
    const CParamsMappingTable* MappingTable() const;
    // The instance of the held plug-in; null when none is held or it did not load.
    Plugin::IAudioPlugin* HostedPlugin() const { return hostedPlugin != nullptr ? hostedPlugin->GetItem() : nullptr; }
    // Without an "alive" parameter the skin counts as alive.
    bool IsAlive() const { return alive == nullptr || alive->GetValue() != 0; }

    System::IThreadInvoker* invoker = nullptr;
    DataModel::Objects::TICaptureCustomProperty* pluginProperty = nullptr;
    const DataModel::Objects::TIConstCaptureCustomProperty* constPluginProperty = nullptr;
    const TConstParam* sampleRate = nullptr;
    const TConstParam* maxBlockSize = nullptr;
    const TConstParam* connectedInputs = nullptr;
    const TConstParam* connectedOutputs = nullptr;
    const TConstParam* inputBusses = nullptr;
    const TConstParam* outputBusses = nullptr;
    TString* nameString = nullptr;
    TString* customNameString = nullptr;
    TParam* errorParam = nullptr;
    TParam* loadedParam = nullptr;
    TParam* bypassParam = nullptr;
    TParam* showEditorParam = nullptr;
    TParam* editorHPosition = nullptr;
    TParam* editorVPosition = nullptr;
    TParam* trackUndoParam = nullptr;
    TParam* colorParams[3] = {nullptr, nullptr, nullptr};
    const TConstParam* zoomParam = nullptr;
    const TConstParam* alwaysOnTopParam = nullptr;
    const DataModel::Objects::TIConstCaptureString* vstPathString = nullptr;
    const TConstParam* alive = nullptr;
    DataModel::Objects::TICaptureCustomProperty* mappingProperty = nullptr;
    DataModel::Objects::TICaptureCustomProperty* midiRoutingProperty = nullptr;
    std::vector<TParam*> mappingControls;
    std::vector<TParam*> mappingEnabled;
    std::vector<TString*> mappingNames;
    TString* messageString = nullptr;
    GUI::IWidget* parentWidget = nullptr;
    Runtime::INamedObjectsFactory* global = nullptr;
    // Which plug-in of the skin's shared mapping and routing tables this action stands for; -1 none.
    std::int32_t mappingIndex = -1;
    // The plug-in the property holds, referenced while the action follows it.
    IPluginRef* hostedPlugin = nullptr;
};

} // namespace Tessik::Audio::PluginHost
