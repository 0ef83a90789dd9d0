// The worker model element: a model-only document loaded into a model on a thread of its own.
#include "skin/model/SkinModelFactory.h"

namespace Tessik::AppEngine {

bool CSkinModelFactory::StartWorkerModel(const Attributes&)
{
    return true;
}

} // namespace Tessik::AppEngine
