// The layout elements (ROW, COLUMN, LAYER_STACK, CELL, TABLE, TABLE_ROW); the attributes their cells read are
// in LayoutAttributes.h.
#pragma once

namespace Tessik::AppEngine {

class CSkinUIVocabulary;

void AddLayoutFamily(CSkinUIVocabulary& vocabulary);

} // namespace Tessik::AppEngine
