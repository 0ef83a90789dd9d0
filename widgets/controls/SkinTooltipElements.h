// TOOLTIP and PARAM_TOOLTIP: a tip on the element they are written in. The tips of one container share one
// tooltip window unless an element asks for its own ("shared" false).
#pragma once

namespace Tessik::AppEngine {

class CSkinUIVocabulary;

void AddTooltipElementFamily(CSkinUIVocabulary& vocabulary);

} // namespace Tessik::AppEngine
