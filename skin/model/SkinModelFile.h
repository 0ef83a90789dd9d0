// Loading a model-only TUIML file into a skin model: a parser and a model factory of its own, both passes.
#pragma once

#include "core/MessageLog.h"
#include "skin/parser/SkinModel.h"

namespace Tessik::AppEngine {

class CSkinModelFactory;

// Called with the factory and the file path before the first pass (the caller registers its own action
// types there).
using SkinModelPreparation = void (*)(CSkinModelFactory* factory, const char* path);

// False when a pass fails; the messages are in the log.
bool LoadSkinModelFile(const char* path, ISkinModel& model, Core::IMessageLog& log, SkinModelPreparation prepare);

} // namespace Tessik::AppEngine
