// TUIML_WIDGET (a WIDGET that hosts a sub-skin read from a file or from inline TUIML text) and TUIML_WINDOW
// (a window whose content is one), with the sub-skin's published objects.
#pragma once

namespace Tessik::AppEngine {

class CSkinUIVocabulary;

void AddSubSkinFamily(CSkinUIVocabulary& vocabulary);

} // namespace Tessik::AppEngine
