// What the image elements of a skin share: an image found by its attribute or by a less specific file with the
// state's suffix inserted ("knob.png" gives "knob_hover.png"), its mask and its mouse mask; the five state images
// of a pushable widget; and the "<id>.pushed" object of its state.
#pragma once

#include "graphics/ImageResource.h"
#include "serialization/NamedAttributes.h"

#include <functional>
#include <memory>
#include <vector>

namespace Tessik::DataModel::GUIWidgets {
class CPushableWidgetState;
} // namespace Tessik::DataModel::GUIWidgets

namespace Tessik::AppEngine {

class CSkinUIElementsHandler;

struct CSkinImage
{
    // Null when absent.
    std::unique_ptr<Graphics::ISharedImageResource> image;
    std::unique_ptr<Graphics::ISharedImageResource> mouseMask;
};

// The parts name the attribute ("image", "_hover"); nothing without a resources manager or a file.
CSkinImage LoadSkinImage(CSkinUIElementsHandler& handler, const Containers::IConstNamedAttributes& attributes,
                         const std::vector<const char*>& parts);

// Takes the image and mask of a state slot; false leaves them with the caller.
using StateImageSetter =
    std::function<bool(int slot, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask)>;
// The states of base (and base with "_selected" and the like): normal, disabled, hover, focus and, when asked,
// pushed. A state without a file keeps what the widget has.
void LoadStateImages(CSkinUIElementsHandler& handler, const Containers::IConstNamedAttributes& attributes,
                     const char* base, bool pushed, const StateImageSetter& set);
// The same under a base of several parts ({"image", "_selected"} looks up "image_selected_hover", then the
// file of "image_selected" with "_hover", then that of "image" with "_selected_hover"...).
void LoadStateImages(CSkinUIElementsHandler& handler, const Containers::IConstNamedAttributes& attributes,
                     const std::vector<const char*>& base, bool pushed, const StateImageSetter& set);

// "<id>.pushed": read-only, 1 ("down") while the widget is pushed.
bool ExposePushedState(CSkinUIElementsHandler& handler, DataModel::GUIWidgets::CPushableWidgetState& state,
                       const Containers::IConstNamedAttributes& attributes);

} // namespace Tessik::AppEngine
