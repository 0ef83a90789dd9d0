// The skin elements that need this folder or both widget folders: FILE_SELECT_MENU lists folders through the
// directory menus, and TEXT_FIELD (a windowless viewer) edits its string in a native edit box of the controls.
#pragma once

namespace Tessik::AppEngine {

class CSkinUIVocabulary;

void AddActionElementFamilies(CSkinUIVocabulary& vocabulary);

} // namespace Tessik::AppEngine
