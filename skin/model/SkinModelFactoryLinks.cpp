// Element handlers of the links and connections between model objects.
#include "skin/model/SkinModelFactory.h"

namespace Tessik::AppEngine {

// Succeeds without reading the attributes and queues no link command, so no source or target is
// looked up for the element. The other handlers of this group do the same.
bool CSkinModelFactory::StartParamLink(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartParamToStringLink(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartParamMultiLink(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartParamConnection(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartCurveLink(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartSurfaceLink(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartCurveMultiLink(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartStringLink(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartStringMultiLink(const Attributes&)
{
    return true;
}

// The result does not depend on the attributes, so a missing or malformed one cannot make this
// element fail.
bool CSkinModelFactory::StartParamAnimatedLink(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartPropertyLink(const Attributes&)
{
    return true;
}

} // namespace Tessik::AppEngine
