/*
 * Loads one file into the caller's model through a temporary parser and factory that share the
 * caller's log.
 */
#include "skin/model/SkinModelFile.h"

#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinParser.h"

namespace Tessik::AppEngine {

bool LoadSkinModelFile(const char* path, ISkinModel& model, Core::IMessageLog& log, SkinModelPreparation prepare)
{
    // Declared before the factory, which holds its address, so it is destroyed after it.
    CSkinParser parser(log);
    CSkinModelFactory factory(&log, &parser, &model);
    if (prepare != nullptr)
        prepare(&factory, path);
    return factory.ParseModel(path, true);
}

} // namespace Tessik::AppEngine
