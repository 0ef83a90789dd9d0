// Loading one of the plug-in's model files: both passes of the model factory over the file and, between
// them, the plug-in's standard objects and the objects of up to two other models, as far as the file uses
// their identifiers.
#pragma once

#include "core/Command.h"
#include "core/MessageLog.h"
#include "plugin/PluginGUI.h"
#include "skin/model/SkinModelFile.h"
#include "skin/parser/SkinModel.h"

namespace Tessik::Audio::Plugin {

// The publisher defines its constants before the preparation callback runs, and publishes its objects with
// the two listeners after a successful pre-pass; the groups' objects keep their own identifiers and never
// replace one the model holds. False when a pass fails (nothing is published when the pre-pass fails); what
// was put into the model is the caller's to discard.
bool LoadPluginModelFile(const char* path, AppEngine::ISkinModel& model, IPluginGUIConnections& publisher,
                         Core::IMessageLog& log, Core::ICommand& firstListener, Core::ICommand& secondListener,
                         AppEngine::ISkinModel* firstGroup, AppEngine::ISkinModel* secondGroup,
                         AppEngine::SkinModelPreparation prepare);

} // namespace Tessik::Audio::Plugin
