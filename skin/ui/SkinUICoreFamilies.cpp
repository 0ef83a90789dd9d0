// The default vocabulary and this folder's own families, composed here, above every family, so that the
// vocabulary itself stays below the elements handler that the families register with.
#include "skin/ui/ContainerElements.h"
#include "skin/ui/SkinUICollectionItemFactory.h"
#include "skin/ui/SkinUIElementFamily.h"
#include "skin/ui/SkinUILayoutElements.h"

namespace Tessik::AppEngine {

CSkinUIVocabulary& CSkinUIVocabulary::GetDefault()
{
    static CSkinUIVocabulary vocabulary = [] {
        CSkinUIVocabulary core;
        AddCoreFamilies(core);
        return core;
    }();
    return vocabulary;
}

void CSkinUIVocabulary::AddCoreFamilies(CSkinUIVocabulary& vocabulary)
{
    AddLayoutFamily(vocabulary);
    AddContainerFamily(vocabulary);
    vocabulary.AddFamily("collections", [](CSkinUIElementsHandler& handler) {
        return std::make_unique<CSkinUICollectionsFamily>(handler);
    });
}

} // namespace Tessik::AppEngine
