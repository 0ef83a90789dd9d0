// Image lookup and state images of skin elements.
#include "widgets/SkinImages.h"
#include "datamodel/EnumToText.h"
#include "graphics/ImageResource.h"
#include "graphics/ResourcesManager.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "skin/ui/WrapperFactories.h"
#include "widgets/PushableWidgetState.h"

#include <cstring>
#include <memory>
#include <string>

namespace Tessik::AppEngine {

namespace {

using Attributes = Containers::IConstNamedAttributes;

// A state's image falls back to the less specific ones. A mask's suffixes stay in every name tried, so that
// an image without a mask file is never taken for its own mask.
std::string FoundImagePath(CSkinParser& parser, const Attributes& attributes, const std::vector<const char*>& parts,
                           const std::vector<const char*>& suffixes = {})
{
    // The parser hands back a character array that the caller must free, hence the array form of
    // unique_ptr. Null means that no file was found and becomes an empty string, so callers need
    // only test empty().
    const std::unique_ptr<char[]> path(suffixes.empty()
                                           ? parser.FindFileAttribute(attributes, parts)
                                           : parser.FindFileAttributeWithSuffixes(attributes, parts, suffixes));
    return path != nullptr ? std::string(path.get()) : std::string();
}

// Case counts here: "a.PNG" does not end with ".png".
bool PathEndsWith(const std::string& text, const char* end)
{
    const size_t length = std::strlen(end);
    // The length test has to come first. For the text ".p" and the end ".png", 2 - 4 would wrap
    // round to a huge unsigned offset and compare would throw.
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

} // namespace

// Works in three steps that can each end the load: find the files, create the image, then choose a
// mouse mask. An early return hands back what is loaded so far, so the mouse mask is never set
// without an image.
CSkinImage LoadSkinImage(CSkinUIElementsHandler& handler, const Attributes& attributes,
                         const std::vector<const char*>& parts)
{
    CSkinImage loaded;
    GUI::IResourcesManager* resources = handler.GetResourcesManager();
    if (resources == nullptr)
        return loaded;
    CSkinParser& parser = handler.GetParser();
    // This one attribute switches off both lookups, the drawing mask and the mouse mask; the next
    // two attributes each switch off one.
    const bool ignoreAll = attributes.IsTrue("ignore_mask_files");
    const bool noMasks = ignoreAll || attributes.IsTrue("ignore_mask_file");
    const bool noMouseMask = ignoreAll || attributes.IsTrue("ignore_mouse_mask_file");
    const bool opaqueMouseMask = attributes.IsTrue("opaque_mouse_mask");
    // The element's own factor multiplies the handler's: 2.0 with image_scaling 0.5 gives 1.0.
    // Image, mask and mouse mask are all created with this one scale, which keeps them aligned
    // with each other.
    const double scale = handler.GetScaleFactor() * attributes.GetFloatValue("image_scaling", 1.0f);

    const std::string path = FoundImagePath(parser, attributes, parts);
    std::string mask;
    // Formats with an alpha channel need no mask file unless the skin asks for one.
    if (!noMasks && (attributes.IsFalse("ignore_mask_file") || path.empty() ||
                     (!PathEndsWith(path, ".png") && !PathEndsWith(path, ".svg")))) {
        mask = FoundImagePath(parser, attributes, parts, {"_mask"});
    }
    if (path.empty())
        return loaded;
    Graphics::IGraphicResourcesManager& graphics = resources->GetGraphicResourcesManager();
    // With a mask file the image is composed from both files; without one the image file is used
    // alone. Either way the result belongs to loaded and is freed with it unless the caller
    // releases it.
    loaded.image.reset(mask.empty() ? graphics.CreateImageResource(path.c_str(), scale)
                                    : graphics.CreateCompositeImageResource(path.c_str(), mask.c_str(), scale));
    // With opaque_mouse_mask the image is returned with a null mouse mask, and neither a mask file
    // nor the image's alpha is considered.
    if (loaded.image == nullptr || opaqueMouseMask)
        return loaded;
    // Stays empty both when no file is found and when the lookup is switched off. So
    // ignore_mouse_mask_file only rules out the file, and a transparent image still gets its alpha
    // as mouse mask. A file that is found wins over the alpha.
    std::string mouseMask;
    if (!noMouseMask)
        mouseMask = FoundImagePath(parser, attributes, parts, {"_mouse", "_mask"});
    // An image with transparency takes the mouse where it is opaque: its alpha is the mask, whatever its colours.
    if (mouseMask.empty() && loaded.image->IsTransparent())
        loaded.mouseMask.reset(graphics.CreateAlphaBitmapResource(path.c_str(), scale));
    else if (!mouseMask.empty())
        loaded.mouseMask.reset(graphics.CreateImageResource(mouseMask.c_str(), scale));
    return loaded;
}

void LoadStateImages(CSkinUIElementsHandler& handler, const Attributes& attributes, const char* base, bool pushed,
                     const StateImageSetter& set)
{
    LoadStateImages(handler, attributes, std::vector<const char*>{base}, pushed, set);
}

// Builds one list of parts per state and leaves the fallback to less specific files to the image
// lookup. The setter is called only for states whose image was loaded, at most once per slot.
void LoadStateImages(CSkinUIElementsHandler& handler, const Attributes& attributes,
                     const std::vector<const char*>& base, bool pushed, const StateImageSetter& set)
{
    namespace State = DataModel::GUIWidgets::PushableWidget;
    // The normal state has no suffix, so it is looked up under the base alone.
    const std::pair<const char*, int> states[] = {{nullptr, State::kNormal},
                                                  {"_disabled", State::kDisabled},
                                                  {"_hover", State::kMouseOver},
                                                  {"_focus", State::kFocused},
                                                  {"_pushed", State::kPushed}};
    for (const auto& [suffix, slot] : states) {
        if (slot == State::kPushed && !pushed)
            continue;
        // A fresh copy for each state keeps the suffixes from piling up: {"image", "_selected"}
        // becomes {"image", "_selected", "_hover"} for hover, and the next state starts from the
        // base again.
        std::vector<const char*> parts = base;
        if (suffix != nullptr)
            parts.push_back(suffix);
        CSkinImage loaded = LoadSkinImage(handler, attributes, parts);
        // The setter gets raw pointers while loaded still owns them. If it returns false, both are
        // deleted at the end of this pass, so it must not keep them. The mask pointer may be null.
        if (loaded.image != nullptr && set(slot, loaded.image.get(), loaded.mouseMask.get())) {
            // After true the widget owns both resources; without these releases they would be
            // deleted a second time.
            static_cast<void>(loaded.image.release());
            static_cast<void>(loaded.mouseMask.release());
        }
    }
}

bool ExposePushedState(CSkinUIElementsHandler& handler, DataModel::GUIWidgets::CPushableWidgetState& state,
                       const Attributes& attributes)
{
    using namespace DataModel::Objects;
    CSkinModelFactory& factory = handler.GetModelFactory();
    const Core::CCharString id = factory.UsedDerivedId(attributes, nullptr, "pushed");
    // An empty id means there is nothing to publish, which counts as success.
    if (id.IsEmpty())
        return true;
    // The range is 0 to 1, and the current state is read now. Later reads go through IsPushed on
    // the widget's own state object, which is passed by address and so must outlive the published
    // parameter.
    CParamInfo info(0, 0, 1, state.IsPushed() ? 1 : 0, "Pushed");
    // The list starts at value 0, so 0 reads "up" and 1 reads "down". This has to be set before
    // info is passed to the wrapper below.
    info.SetValueToText(new CEnumToText("up;down", 0), true);
    return factory.GetModel()->ExposeConstParam(
        id.GetCString(),
        Wrappers::MakeConstParam<DataModel::GUIWidgets::CPushableWidgetState, bool>(
            &state, info, &DataModel::GUIWidgets::CPushableWidgetState::IsPushed, &state.GetPushedChangedEvent()),
        &factory.GetUsedNames(), 1);
}

} // namespace Tessik::AppEngine
