// Loads a skin document (a file or a text) into a live user interface in two passes of the skin parser: a
// pre-pass that records the identifiers the skin declares and uses, then the main pass that builds the model
// and the widgets. The factory handles the root element "SKIN" and the order of the steps; every other element
// goes to the elements handler's families.
#pragma once

#include "skin/ui/SkinUIElementsHandler.h"

#include <memory>

namespace Tessik::Graphics {
class CImageGraphics;
} // namespace Tessik::Graphics

namespace Tessik::AppEngine {

class CModelState;
class ISkinWidget;

class CSkinUIFactory
{
public:
    using Attributes = Containers::IConstNamedAttributes;

    CSkinUIFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinWidget& skinWidget,
                   GUI::IResourcesManager* resources, ISkinUI* rootSkinUI = nullptr,
                   const CSkinUIVocabulary& vocabulary = CSkinUIVocabulary::GetDefault());
    CSkinUIFactory(const CSkinUIFactory&) = delete;
    CSkinUIFactory& operator=(const CSkinUIFactory&) = delete;
    ~CSkinUIFactory();

    // The state, when given, is applied once the model is built.
    bool ParseSkinFile(const char* path, CModelState* state);
    bool ParseSkinString(const char* text, CModelState* state);
    // The pre-pass alone; the next main pass then skips its own.
    bool PreParseSkinFile(const char* path);
    bool PreParseSkinString(const char* text);
    // Between two loads.
    void Reset();

    bool PreParseSkin(const Attributes& attributes);
    bool StartSkin(const Attributes& attributes);
    bool EndSkin();

    CSkinUIElementsHandler& GetElementsHandler() { return m_handler; }

private:
    bool MainPass(bool file, const char* source, CModelState* state);
    bool PrePass(bool file, const char* source);
    void RegisterSkinHandlers(bool prePass);
    bool ApplySettings(const Attributes& attributes);
    // The mouse-sensitive default of the skin's widget.
    bool ApplyRightClickAction(const Attributes& attributes);
    // The "background_image" drawer, or null.
    std::unique_ptr<Graphics::CImageGraphics> LoadBackgroundImage(const Attributes& attributes);
    bool ApplyBackground(const Attributes& attributes, bool& autoSize, Core::C2DSize& naturalSize);
    bool AttachSkinWidgets(const Attributes& attributes, bool autoSize, const Core::C2DSize& naturalSize,
                           bool mouseSensitive);
    // The opacity applied.
    double ApplyOpacity(const Attributes& attributes);
    void PublishWindowObjects(const Attributes& attributes, double opacity);

    Core::IMessageLog* m_log;
    CSkinParser* m_parser;
    bool m_prePassDone = false;
    ISkinWidget& m_skinWidget;
    bool m_ownHostLevel = false;
    bool m_ownCellScope = false;
    CSkinUIElementsHandler m_handler;
};

} // namespace Tessik::AppEngine
