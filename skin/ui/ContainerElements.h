// WIDGET (a plain windowless container, optionally filled with a colour) and WINDOW (a top-level window whose
// content is such a container), and what the sub-skin elements above this folder build on: the content
// attributes of a window element and the window start around any content start.
#pragma once

#include "serialization/NamedAttributes.h"

#include <functional>

namespace Tessik::AppEngine {

class CSkinUIElementsHandler;
class CSkinUIVocabulary;

// A copy in which "id" becomes "<id>.content" (when not empty), the window's own "display", "visible",
// "opacity", "h_position" and "v_position" are gone and "mouse_sensitive" is "true".
Containers::CNamedAttributes MakeWindowContentAttributes(const Containers::IConstNamedAttributes& attributes);

bool StartWidgetElement(CSkinUIElementsHandler& handler, const Containers::IConstNamedAttributes& attributes);

// Creates and attaches the window, then runs the content start on the content attributes and makes the
// content widget the window's client.
bool StartWindowElement(CSkinUIElementsHandler& handler, const Containers::IConstNamedAttributes& attributes,
                        const std::function<bool(const Containers::IConstNamedAttributes&)>& startContent);

void AddContainerFamily(CSkinUIVocabulary& vocabulary);

} // namespace Tessik::AppEngine
