// Element handlers of actions, action triggers and timers.
#include "skin/model/SkinModelFactory.h"

namespace Tessik::AppEngine {

// Answers true without reading the attributes, so the element counts as handled and factory state
// stays unchanged; the handlers down to StartTimer do the same.
bool CSkinModelFactory::StartFunctionInvokeAction(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartAction(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartActionTrigger(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartTimer(const Attributes&)
{
    return true;
}

// Succeeds for every element and stores none of its attributes.
bool CCustomActionType::CreateFromElement(const Containers::IConstNamedAttributes&)
{
    return true;
}

} // namespace Tessik::AppEngine
