// The skin element "CANVAS": a windowless widget whose content a render script draws through "Ts::Graphics"
// each time it is painted, starting from the canvas's font, text colour and pixel scale.
#pragma once

#include "core/Color.h"
#include "core/Command.h"
#include "graphics/2DGraphicsBase.h"
#include "graphics/Font.h"

#include <memory>

namespace Tessik::AppEngine {
class CSkinUIVocabulary;
}

namespace Tessik::AppEngineAngelScript {

class CScriptCanvasGraphics : public Graphics::C2DGraphicsBase
{
public:
    // What the canvas and the model's objects over it share, so that either may go first.
    struct CLink
    {
        Core::ICommand* script = nullptr;
        CScriptCanvasGraphics* canvas = nullptr;
    };

    CScriptCanvasGraphics(Core::ICommand* script, bool mouseSensitive);
    ~CScriptCanvasGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return m_transparent; }
    // The factor is fixed when the element is built.
    void SetScaleFactor(double factor) override { (void)factor; }

    // Later draws do nothing.
    void Disconnect() { m_link->script = nullptr; }
    const std::shared_ptr<CLink>& GetLink() const { return m_link; }

    void SetScriptHandlesOpacity(bool handles) { m_scriptHandlesOpacity = handles; }
    void SetPixelScaleFactor(double factor) { m_scale = factor; }
    void SetTransparent(bool transparent) { m_transparent = transparent; }
    // Repaints only when a component changes.
    void SetTextColor(Core::CColor color);
    const Core::CColor& GetTextColor() const { return m_textColor; }
    // Keeps a copy and repaints.
    void SetFont(const Graphics::IFont& font);
    // The canvas's font; a copy of the default font when it has none yet.
    Graphics::IFont& GetFont();
    bool HasFont() const { return m_font != nullptr; }

private:
    std::shared_ptr<CLink> m_link;
    bool m_scriptHandlesOpacity = false;
    double m_scale = 1.0;
    bool m_transparent = true;
    Core::CColor m_textColor{0, 0, 0};
    std::unique_ptr<Graphics::IFont> m_font;
    bool m_mouseSensitive;
};

// The scripting layer's element families (CANVAS) and its script APIs' registration hooks; the editor calls it
// where its user interface starts, before skins load.
void AddScriptElementFamilies(AppEngine::CSkinUIVocabulary& vocabulary);

// Installs the registration of "Ts::Graphics", "Ts::GUI" and "OpenGL" for every engine that requires them.
void InstallScriptUserInterfaceAPIs();

} // namespace Tessik::AppEngineAngelScript
