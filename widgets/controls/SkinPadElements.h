// The skin elements that place pads: controls that set two or three parameters at once from one point (the
// scratch pad, the image joystick, the invisible click pad).
#pragma once

namespace Tessik::AppEngine {

class CSkinUIVocabulary;

void AddPadElementFamilies(CSkinUIVocabulary& vocabulary);

} // namespace Tessik::AppEngine
