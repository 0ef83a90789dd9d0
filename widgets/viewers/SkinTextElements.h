// The TEXT element: a fixed text ("value") or the model string named by "string_id", drawn with the element's
// font and text attributes.
#pragma once

namespace Tessik::AppEngine {

class CSkinUIVocabulary;

// Adds the families of this folder; called once where the user interface starts.
void AddViewerElementFamilies(CSkinUIVocabulary& vocabulary);

} // namespace Tessik::AppEngine
