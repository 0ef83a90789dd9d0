// Element handlers of scripts, persistence selections and exposed objects.
#include "skin/model/SkinModelFactory.h"

namespace Tessik::AppEngine {

bool CSkinModelFactory::StartPersistentObjects(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartExposedObjects(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartScript(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartScriptObjectClass(const Attributes&)
{
    return true;
}

} // namespace Tessik::AppEngine
