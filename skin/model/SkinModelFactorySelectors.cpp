// Element handlers of the selectors, model objects that stand for one of several others.
#include "skin/model/SkinModelFactory.h"

namespace Tessik::AppEngine {

bool CSkinModelFactory::StartConstPropertySelector(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartPropertySelector(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartConstStringSelector(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartStringSelector(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartConstParamSelector(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartParamSelector(const Attributes&)
{
    return true;
}

} // namespace Tessik::AppEngine
