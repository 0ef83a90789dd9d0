/*
 * Paints a widget by running a script command against the surface being drawn, and builds such
 * widgets from CANVAS elements. The family's start handler has the script engine make a command
 * from the element's script, gives it to a canvas graphics object, wraps that in a light widget
 * and exposes its repaint action, font and text colour to the model under the element's id. The
 * command is owned by the model, while the canvas can go earlier or later, so the two sides meet
 * in a shared link whose pointers are cleared as each side goes. The script APIs must be installed
 * before a canvas asks for one by name.
 */
#include "scripting/ScriptCanvas.h"

#include "graphics/DrawSurface.h"
#include "gui/LightWidget.h"
#include "scripting/ASEngine.h"
#include "scripting/ScriptGUI.h"
#include "scripting/ScriptGraphics.h"
#include "scripting/ScriptOpenGL.h"
#include "skin/model/SkinModelFactoryColors.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/SkinUIElementFamily.h"
#include "skin/ui/SkinUIElementsHandler.h"

#include <string>

namespace Tessik::AppEngineAngelScript {

using AppEngine::CSkinUIElementsHandler;
using Attributes = Containers::IConstNamedAttributes;

// The script may be null, for a template item or when no command could be made; the canvas then
// exists but draws nothing.
CScriptCanvasGraphics::CScriptCanvasGraphics(Core::ICommand* script, bool mouseSensitive)
    : m_link(std::make_shared<CLink>()), m_mouseSensitive(mouseSensitive)
{
    m_link->script = script;
    m_link->canvas = this;
}

CScriptCanvasGraphics::~CScriptCanvasGraphics()
{
    // The model may still hold the repaint command, which shares the link; with the pointer
    // cleared, running it does nothing.
    m_link->canvas = nullptr;
}

void CScriptCanvasGraphics::Draw(Graphics::IDrawSurface& surface)
{
    // Checked before the state is saved, so that the early return leaves no save without its
    // restore.
    if (m_link->script == nullptr)
        return;
    surface.SaveState();
    // The painter's clip path is still the current path: the script starts with none.
    surface.GetPath().Clear();
    if (m_font != nullptr)
        surface.GetFont().SetFontDescription(m_font.get());
    // Maps components from 0..255 to 0..1: 51 becomes 0.2. The floating-point divisor keeps the
    // division from truncating to 0.
    surface.GetSource().SetRGB(m_textColor.r / 255.0, m_textColor.g / 255.0, m_textColor.b / 255.0);
    // The script works in unscaled units: at a scale of 1.5 a length of 10 covers 15 on the
    // surface.
    surface.GetTransform().Scale(m_scale, m_scale);
    {
        // The surface is current only while the script runs; the block ends the scope before the
        // state is restored.
        CCurrentDrawSurfaceScope current(&surface);
        m_link->script->Execute();
    }
    surface.RestoreState();
}

bool CScriptCanvasGraphics::HitTest(const Core::C2DPoint& point) const
{
    (void)point;
    // The point is ignored: the whole canvas takes the mouse or none of it does, whatever the
    // script drew.
    return m_mouseSensitive;
}

bool CScriptCanvasGraphics::SetOpacity(double opacity)
{
    (void)opacity;
    // The value is not kept; the answer only tells whether the script was declared to deal with
    // opacity itself.
    return m_scriptHandlesOpacity;
}

void CScriptCanvasGraphics::SetTextColor(Core::CColor color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    Invalidate();
}

void CScriptCanvasGraphics::SetFont(const Graphics::IFont& font)
{
    // The clone is made before the old font is deleted, so passing the canvas's own font works.
    m_font.reset(font.Clone());
    Invalidate();
}

// Creating the copy here also changes later draws, which then set this font instead of leaving the
// surface's. The reference holds until the next SetFont, which replaces the object.
Graphics::IFont& CScriptCanvasGraphics::GetFont()
{
    if (m_font == nullptr)
        m_font.reset(Graphics::GetDefaultFont().Clone());
    return *m_font;
}

namespace {

// Owned by the model: forgets the script when the model disconnects or goes.
class CCanvasDisconnect : public virtual Core::IDisconnect
{
public:
    explicit CCanvasDisconnect(std::shared_ptr<CScriptCanvasGraphics::CLink> link) : m_link(std::move(link)) {}
    // Disconnect may have run already; clearing the pointer twice does no harm, and the shared
    // link is still alive even if the canvas is gone.
    ~CCanvasDisconnect() override { Disconnect(); }
    void Disconnect() override { m_link->script = nullptr; }

private:
    std::shared_ptr<CScriptCanvasGraphics::CLink> m_link;
};

class CInvalidateCanvas : public virtual Core::ICommand
{
public:
    explicit CInvalidateCanvas(std::shared_ptr<CScriptCanvasGraphics::CLink> link) : m_link(std::move(link)) {}
    void Execute() override
    {
        if (m_link->canvas != nullptr)
            m_link->canvas->Invalidate();
    }

private:
    std::shared_ptr<CScriptCanvasGraphics::CLink> m_link;
};

class CCanvasFamily : public AppEngine::ISkinUIElementFamily
{
public:
    explicit CCanvasFamily(CSkinUIElementsHandler& handler) : m_handler(handler) {}

    void RegisterPreParseHandlers(CSkinUIElementsHandler& handler) override
    {
        // Names are collected here, before any widget is built. The handlers capture references,
        // so the handler object must outlive them.
        handler.RegisterPreParse("CANVAS", [&handler](const Attributes& attributes) {
            handler.GetModelFactory().AddScriptNamesFromList(attributes.GetValue("requires"));
            handler.UseCommonNames(attributes);
            return true;
        });
    }
    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterStart("CANVAS", [this](const Attributes& attributes) { return Start(attributes); });
        handler.RegisterEnd("CANVAS", [&handler] { return handler.EndWidget(); });
    }

private:
    bool Start(const Attributes& attributes)
    {
        // Must come before the current font and text colour are read below, so that the element's
        // own text attributes count.
        m_handler.PushTextAttributes(attributes, false);
        AppEngine::CSkinModelFactory& factory = m_handler.GetModelFactory();
        AppEngine::IAppScriptEngine* engine = factory.GetOrCreateScriptEngine();
        if (engine == nullptr) {
            factory.Log(Core::IMessageLog::Error, "No script engine available, cannot use script canvas.");
            return true;
        }
        const char* text = attributes.GetValue("render_script");
        if (text == nullptr || *text == '\0') {
            factory.Log(Core::IMessageLog::Error, "render_script attribute is empty");
            return false;
        }
        factory.AddScriptNamesFromList(attributes.GetValue("requires"));
        // Required before the command is made, so that the script can use the drawing functions.
        engine->RequireAPI("Ts::Graphics");

        AppEngine::ISkinModel& model = *factory.GetModel();
        const char* id = attributes.GetValue("id");
        Core::ICommand* script = nullptr;
        // A template item gets a canvas without a script, as the command is made only for real
        // elements.
        if (!factory.IsTemplateItem()) {
            AppEngine::CSkinParser& parser = m_handler.GetParser();
            script = engine->CreateScriptCommand(text, "", id != nullptr && *id != '\0' ? id : parser.GetCurrentFile(),
                                                 parser.GetCurrentLine() - 1);
            if (script != nullptr)
                model.AddOwned(new CoreUtilities::TDestroyAdapter<Core::ICommand>(script));
        }

        auto* canvas = new CScriptCanvasGraphics(script, attributes.IsValueEqual("mouse_sensitive", "true"));
        model.AddDisconnectable(new CCanvasDisconnect(canvas->GetLink()), 1);
        canvas->SetScriptHandlesOpacity(attributes.IsValueEqual("script_handles_opacity", "true"));
        const double scale = m_handler.GetScaleFactor();
        canvas->SetPixelScaleFactor(scale);
        canvas->SetFont(Graphics::CFont(m_handler.GetCurrentFont().font));
        canvas->SetTextColor(m_handler.GetCurrentTextColor());
        // The defaults differ: a canvas is transparent unless the attribute equals "false", while
        // mouse_sensitive and script_handles_opacity take effect only with "true".
        canvas->SetTransparent(!attributes.IsValueEqual("transparent", "false"));

        auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(canvas, true);
        bool result = m_handler.ApplyWidgetSize(*widget, attributes);
        // The result is gathered with &=, which does not short-circuit, so the later steps run
        // even when an earlier one failed.
        result &= m_handler.AttachLightWidget(widget, attributes, false, true, true, true, true);
        if (id != nullptr && *id != '\0')
            result &= Expose(id, attributes, *canvas, scale);
        return result;
    }

    bool Expose(const std::string& id, const Attributes& attributes, CScriptCanvasGraphics& canvas, double scale)
    {
        AppEngine::CSkinModelFactory& factory = m_handler.GetModelFactory();
        bool result = true;
        const std::string invalidate = id + ".Invalidate";
        // The action is built only when the skin uses its name: an id of "chart" is looked up as
        // "chart.Invalidate".
        if (factory.IsUsed(invalidate.c_str())) {
            auto* action = new DataModel::Objects::CAction(new CInvalidateCanvas(canvas.GetLink()), true);
            action->GetWritableInfo().SetName("Invalidate");
            result &= factory.GetModel()->ExposeAction(invalidate.c_str(),
                                                       static_cast<DataModel::Objects::IConstActionWrapper*>(action),
                                                       &factory.GetUsedNames(), 1);
        }
        result &= factory.ExposeFont(scale, id.c_str(), attributes, &canvas);
        // Bound through the setter, so that a change from the model also repaints the canvas.
        result &= factory.ExposeColor((id + ".text_color").c_str(), attributes, &canvas,
                                      &CScriptCanvasGraphics::GetTextColor, &CScriptCanvasGraphics::SetTextColor);
        return result;
    }

    CSkinUIElementsHandler& m_handler;
};

} // namespace

void InstallScriptUserInterfaceAPIs()
{
    AngelScriptEngine::CASEngine::SetAPIRegistration("Ts::Graphics", &RegisterGraphicsScriptAPI);
    AngelScriptEngine::CASEngine::SetAPIRegistration("Ts::GUI", &RegisterGUIScriptAPI);
    AngelScriptEngine::CASEngine::SetAPIRegistration("OpenGL", &RegisterOpenGLScriptAPI);
}

void AddScriptElementFamilies(AppEngine::CSkinUIVocabulary& vocabulary)
{
    // Comes first, since the start handler requires "Ts::Graphics" by name.
    InstallScriptUserInterfaceAPIs();
    vocabulary.AddFamily("script canvas",
                         [](CSkinUIElementsHandler& handler) { return std::make_unique<CCanvasFamily>(handler); });
}

} // namespace Tessik::AppEngineAngelScript
