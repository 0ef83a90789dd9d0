// The keyword tables of the attributes every widget understands.
#pragma once

namespace Tessik::AppEngine::WidgetAttributeTables {

// The drawing operator of a "blend_mode" name (exact case); 2 (source over) for any other text.
int BlendMode(const char* name);
// The system cursor kind of a name after "system::", or -1.
int SystemCursor(const char* name);
// "copy" 1, "move" 2, "link" 4 or-ed over the ';'-separated items, each lower-cased and not trimmed.
int DragOperations(const char* list);
// Native buffer mode of an "offscreen_type": "card" 1, "none" 0, else 2.
int BufferMode(const char* offscreenType);

} // namespace Tessik::AppEngine::WidgetAttributeTables
