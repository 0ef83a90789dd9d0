// The skin elements of the parameter controls, the action buttons, images and image group boxes: each tag
// builds its widget, reads its attributes, binds it to the model object it names and attaches it.
#pragma once

namespace Tessik::AppEngine {

class CSkinUIVocabulary;

// Adds the families of this folder (the controls and the menus); called once where the user interface starts.
void AddControlElementFamilies(CSkinUIVocabulary& vocabulary);

} // namespace Tessik::AppEngine
