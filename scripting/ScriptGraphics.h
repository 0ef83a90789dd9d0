// The script drawing API "Ts::Graphics": contexts over drawing surfaces, their settings, path, transform,
// font, sources, masks and patterns, and bitmaps that scripts create, load, draw into and save.
// A context, a sub-object or a pattern notices when its surface has ended (the canvas finished drawing, the
// bitmap context was released) and raises "Dead object access" instead of touching it.
#pragma once

#include <memory>

namespace AngelScript {
class asIScriptEngine;
}

namespace Tessik::Graphics {
class IDrawSurface;
}

namespace Tessik::AppEngineAngelScript {

struct CSurfaceLife;

void RegisterGraphicsScriptAPI(AngelScript::asIScriptEngine* engine);

// The surface a canvas's render script draws on; null outside canvas drawing.
Graphics::IDrawSurface* GetCurrentDrawSurface();

// Makes the surface current for the scope's life; at its end every context, sub-object and pattern made over
// it is dead and the previous surface is current again, so nested drawing restores the outer one.
class CCurrentDrawSurfaceScope
{
public:
    explicit CCurrentDrawSurfaceScope(Graphics::IDrawSurface* surface);
    CCurrentDrawSurfaceScope(const CCurrentDrawSurfaceScope&) = delete;
    CCurrentDrawSurfaceScope& operator=(const CCurrentDrawSurfaceScope&) = delete;
    ~CCurrentDrawSurfaceScope();

private:
    std::shared_ptr<CSurfaceLife> m_previous;
};

} // namespace Tessik::AppEngineAngelScript
