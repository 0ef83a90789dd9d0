// Element handlers of collections and groups, in both passes.
#include "skin/model/SkinModelFactory.h"

namespace Tessik::AppEngine {

// Counts as handled without touching factory state; the begin and end handlers of both passes in
// this group behave alike, so none depends on an earlier call.
bool CSkinModelFactory::PreStartCollection(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::PreEndCollection()
{
    return true;
}

bool CSkinModelFactory::PreEndForEach()
{
    return true;
}

bool CSkinModelFactory::StartCollection(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::EndCollection()
{
    return true;
}

bool CSkinModelFactory::StartForEach(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::EndForEach()
{
    return true;
}

bool CSkinModelFactory::StartGroup(const Attributes&)
{
    return true;
}

// The pointer is neither kept nor deleted here, so ownership does not move with the call.
bool CSkinModelFactory::SetPendingCollectionItemFactory(ICollectionItemFactory*)
{
    return true;
}

bool CSkinModelFactory::SetPendingForEachItemFactory(ICollectionItemFactory*)
{
    return true;
}

// Reports success with no work done, and ApplyCollectionsPreCompilation likewise changes nothing.
bool CSkinModelFactory::PreCompileCollections()
{
    return true;
}

void CSkinModelFactory::ApplyCollectionsPreCompilation()
{
}

} // namespace Tessik::AppEngine
