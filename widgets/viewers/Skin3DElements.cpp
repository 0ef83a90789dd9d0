// VIEW_3D and the 3-D objects that nest in it.
#include "widgets/viewers/Skin3DElements.h"
#include "datamodel/ActionWrapper.h"
#include "datamodel/EnumToText.h"
#include "graphics/GUI3DObjectViewer.h"
#include "skin/model/SkinModelAttributeReader.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/AppScriptEngine.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/SkinUI.h"
#include "skin/ui/SkinUIElementFamily.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "skin/ui/WrapperFactories.h"
#include "widgets/SkinControlBindings.h"
#include "widgets/SkinParamViewerAttributes.h"
#include "widgets/viewers/SkinViewerAttributes.h"

#include <cmath>
#include <string>
#include <vector>

namespace Tessik::AppEngine {

int CAxisPositionsAdapter::GetVisiblePositionsCount() const
{
    // Rounds to the nearest whole count. The -1 that stands for a continuous scale comes through
    // unchanged.
    return static_cast<int>(std::lround(m_config.GetVisiblePositionsCount()));
}

CCurvePositionsAdapter::CCurvePositionsAdapter(DataModel::Controls::ICurveViewer& viewer)
    : m_viewer(viewer), m_x(viewer.GetXAxisConfig()), m_y(viewer.GetYAxisConfig())
{
    // The same command is registered with both events, so a change of the curve and a change of
    // its axes take one path to the adapter's listeners.
    m_viewer.GetChangedEvent().AddListener(&m_notify);
    m_viewer.GetAxesChangedEvent().AddListener(&m_notify);
}

CCurvePositionsAdapter::~CCurvePositionsAdapter()
{
    // Both registrations must end while the viewer still exists, so the viewer has to outlive this
    // adapter.
    m_viewer.GetChangedEvent().RemoveListener(&m_notify);
    m_viewer.GetAxesChangedEvent().RemoveListener(&m_notify);
}

CSurfacePositionsAdapter::CSurfacePositionsAdapter(DataModel::Controls::ISurfaceViewer& viewer)
    : m_viewer(viewer), m_x(viewer.GetXAxisConfig()), m_y(viewer.GetYAxisConfig())
{
    // As with curves, one command follows both the surface's own changes and those of its axes,
    // and the destructor has to remove it from both.
    m_viewer.GetChangedEvent().AddListener(&m_notify);
    m_viewer.GetAxesChangedEvent().AddListener(&m_notify);
}

CSurfacePositionsAdapter::~CSurfacePositionsAdapter()
{
    m_viewer.GetChangedEvent().RemoveListener(&m_notify);
    m_viewer.GetAxesChangedEvent().RemoveListener(&m_notify);
}

namespace {

using Attributes = Containers::IConstNamedAttributes;
using DataModel::Controls::CCurveViewer;
using DataModel::Controls::CParamViewerConfig;
using DataModel::Controls::CSurfaceViewer;
using DataModel::Objects::CParamInfo;
using GUI::OpenGL::CGUI3DObjectViewer;
using GUI::OpenGL::COpenGLWidget;
using GUI::OpenGL::I3DObject;

// The bindings the objects below draw from; a base of theirs, so they exist before the object subscribes.
struct CCurvesSource
{
    // Declared before the adapters, which keep references to the viewers: members are built in
    // this order and destroyed in reverse.
    CCurveViewer xViewer, yViewer;
    CCurvePositionsAdapter x{xViewer}, y{yViewer};
};

// The source base is listed first and so is destroyed last: the adapters passed to C3DXYZCurves
// are still there while that base is torn down.
class CSkinXYZCurves : private CCurvesSource, public DataModel::GUIWidgets::C3DXYZCurves
{
public:
    CSkinXYZCurves() : C3DXYZCurves(&x, &y) {}
    CCurveViewer& XViewer() { return xViewer; }
    CCurveViewer& YViewer() { return yViewer; }
};

struct CSurfaceSource
{
    // Has to stay ahead of the adapter, whose constructor subscribes to this viewer and whose
    // destructor unsubscribes from it.
    CSurfaceViewer viewer;
    CSurfacePositionsAdapter positions{viewer};
};

class CSkinColorSurface : private CSurfaceSource, public DataModel::GUIWidgets::C3DColorSurface
{
public:
    CSkinColorSurface() : C3DColorSurface(&positions) {}
    CSurfaceViewer& Viewer() { return viewer; }
};

struct CGridSource
{
    // Each adapter refers to the config of the same index, so the configs must come first, and
    // neither array may be reordered alone.
    CParamViewerConfig configs[3];
    CAxisPositionsAdapter axes[3]{CAxisPositionsAdapter(configs[0]), CAxisPositionsAdapter(configs[1]),
                                  CAxisPositionsAdapter(configs[2])};
};

class CSkinGrid : private CGridSource, public DataModel::GUIWidgets::C3DGrid
{
public:
    CSkinGrid() : C3DGrid(&axes[0], &axes[1], &axes[2]) {}
    // The axis must be 0, 1 or 2, in the order of kAxisPrefixes; the index is not checked.
    CParamViewerConfig& Config(int axis) { return configs[axis]; }
};

constexpr const char* kAxisPrefixes[3] = {"x_", "y_", "z_"};
// The suffixes must match the names that ExposeViewer passes to ExposeSetting, or a persistent
// viewpoint would register ids that no setting uses.
constexpr const char* kTransformNames[6] = {"transform.tx", "transform.ty", "transform.tz",
                                            "transform.rx", "transform.ry", "transform.rz"};

// Builds 3-D views and the objects nested in them as the skin is parsed. A pre-parse pass collects
// the names that elements refer to; the element pass then creates the objects. A view pushes a
// root container, each object started inside is added to the container on top and pushed in turn,
// and the end handler pops it. Every start must be matched by one end, including a start that was
// refused, because the flag stacks are unwound by the ends.
class C3DElementsFamily : public ISkinUIElementFamily
{
public:
    explicit C3DElementsFamily(CSkinUIElementsHandler& handler) : m_handler(handler) {}

    void RegisterPreParseHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterPreParse("VIEW_3D", [this](const Attributes& attributes) { return PreStartView(attributes); });
        handler.RegisterUsedNames("XY_CURVES_3D", {"x_curve_id", "y_curve_id"}, false);
        handler.RegisterUsedNames("COLOR_SURFACE_3D", {"surface_id"}, false);
        handler.RegisterUsedNames("GRID_3D", {"x_param_info_id", "y_param_info_id", "z_param_info_id"}, false);
        // The names a script requires are added before elements are built, so objects that come
        // earlier in the skin can already take them into account.
        handler.RegisterPreParse("GL_OBJECT_3D", [this](const Attributes& attributes) {
            m_handler.GetModelFactory().AddScriptNamesFromList(attributes.GetValue("requires"));
            return true;
        });
    }

    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterStart("VIEW_3D", [this](const Attributes& attributes) { return StartView(attributes); });
        handler.RegisterEnd("VIEW_3D", [this] { return EndView(); });
        handler.RegisterStart("XY_CURVES_3D", [this](const Attributes& attributes) { return StartCurves(attributes); });
        handler.RegisterStart("COLOR_SURFACE_3D",
                              [this](const Attributes& attributes) { return StartSurface(attributes); });
        handler.RegisterStart("GRID_3D", [this](const Attributes& attributes) { return StartGrid(attributes); });
        handler.RegisterStart("GL_OBJECT_3D",
                              [this](const Attributes& attributes) { return StartScriptObject(attributes); });
        // The object elements have nothing to close except their stack entry, so they share one
        // end handler; a view also has a widget or text attributes to close.
        for (const char* tag : {"XY_CURVES_3D", "COLOR_SURFACE_3D", "GRID_3D", "GL_OBJECT_3D"})
            handler.RegisterEnd(tag, [this] { return EndObject(); });
    }

    void Reset() override
    {
        // Only the pointers are dropped. The stack does not own the objects, so nothing is deleted
        // here.
        m_containers.clear();
        m_last = nullptr;
        m_pushed.clear();
        m_attached.clear();
    }

private:
    CSkinModelFactory& Factory() { return m_handler.GetModelFactory(); }

    void Error(const char* text)
    {
        // Without a log the text is lost, and only the handler's return value can tell the caller
        // of the problem.
        if (Core::IMessageLog* log = m_handler.GetMessageLog())
            log->LogMessage(0, text, 0);
    }

    // The top of the stack, or the container the content was started in.
    I3DObject* CurrentContainer() const
    {
        if (!m_containers.empty())
            return m_containers.back();
        // The cast is unchecked, so whatever fills container3D must store an I3DObject there. Null
        // means that no view is open.
        return static_cast<I3DObject*>(m_handler.GetBaseState().container3D);
    }

    // Siblings go before the one closed last, so a container draws them in reverse document order.
    void Insert(I3DObject* container, I3DObject* object)
    {
        // AddChild has to come before Push, which clears m_last. If A is closed and B starts, B
        // goes in front of A; a first child finds m_last null.
        container->AddChild(object, m_last);
        Push(object);
    }

    void Push(I3DObject* object)
    {
        m_containers.push_back(object);
        // The object just opened has no closed children yet, and a sibling from the outer level
        // must not serve as an insertion point inside it.
        m_last = nullptr;
        // Relies on BeginElement having added this element's entry; on an empty vector back() is
        // undefined.
        m_pushed.back() = true;
    }

    // Every start records whether it pushed, so that the end of a refused element leaves the stack alone.
    void BeginElement() { m_pushed.push_back(false); }

    void EndElement()
    {
        const bool pushed = !m_pushed.empty() && m_pushed.back();
        if (!m_pushed.empty())
            m_pushed.pop_back();
        // A refused element removes its flag and nothing else. For an accepted one, a stack of
        // root and curves becomes root alone, with curves in m_last as the insertion point for the
        // next sibling.
        if (!pushed || m_containers.empty())
            return;
        m_last = m_containers.back();
        m_containers.pop_back();
    }

    bool PreStartView(const Attributes& attributes)
    {
        const char* id = attributes.GetValue("id");
        // ExposeSetting stops before its persistence step when a derived id is empty, so the six
        // names are entered here, ahead of building. An id of "view" gives "view.transform.tx" to
        // "view.transform.rz". Without an id there is no name to keep the viewpoint under.
        if (id != nullptr && *id != '\0' && attributes.IsTrue("persistent_viewpoint")) {
            for (const char* name : kTransformNames)
                Factory().GetUsedNames().ExposeObjects((std::string(id) + "." + name).c_str());
        }
        m_handler.UseCommonNames(attributes);
        return true;
    }

    bool StartView(const Attributes& attributes)
    {
        // These three pushes come before the nesting check because EndView undoes them for a
        // refused view as well.
        m_handler.PushTextAttributes(attributes, false);
        BeginElement();
        m_attached.push_back(false);
        // This also refuses a view whose content was started inside a 3-D container from the base
        // state, even though the local stack is empty.
        if (CurrentContainer() != nullptr) {
            Error("Cannot instantiate a 3D viewer within another");
            return false;
        }
        auto* root = new GUI::OpenGL::C3DCompositeObject;
        // With the root on the stack, elements nested in the view find it as their container,
        // while the viewer below displays the same root.
        Push(root);

        auto* viewer = new CGUI3DObjectViewer(root);
        viewer->SetXRatio(attributes.GetFloatValue("x_ratio", 1.0f));
        viewer->SetYRatio(attributes.GetFloatValue("y_ratio", 1.0f));
        viewer->SetZRatio(attributes.GetFloatValue("z_ratio", 1.0f));
        // The defaults go in before ResetView, which applies them. ExposeViewer reads the current
        // values back for its descriptions, so it has to run after both.
        viewer->SetDefaultTranslationX(attributes.GetFloatValue("transform.tx", 0.0f));
        viewer->SetDefaultTranslationY(attributes.GetFloatValue("transform.ty", 0.0f));
        viewer->SetDefaultTranslationZ(attributes.GetFloatValue("transform.tz", -2.0f));
        viewer->SetDefaultRotationX(attributes.GetFloatValue("transform.rx", 0.0f));
        viewer->SetDefaultRotationY(attributes.GetFloatValue("transform.ry", 0.0f));
        viewer->SetDefaultRotationZ(attributes.GetFloatValue("transform.rz", 0.0f));
        viewer->ResetView();

        bool result = m_handler.ApplyWidgetSize(*viewer, attributes);
        const bool persistent = attributes.IsTrue("persistent_viewpoint");
        const char* id = attributes.GetValue("id");
        // The call stands to the left of &&, so it runs even when sizing failed. The same order is
        // used wherever results are combined here: one failure is remembered without skipping
        // later steps.
        if (id != nullptr && *id != '\0')
            result = ExposeViewer(*viewer, attributes, persistent) && result;
        result = m_handler.ApplyNativeWidgetAttributes(*viewer, attributes, true) && result;
        // Set before AttachWidget and whatever that returns, so that EndView ends the widget even
        // when attaching reports a failure.
        m_attached.back() = true;
        return m_handler.AttachWidget(viewer, attributes, true, true, true, true, true) && result;
    }

    // A refused viewer pushed its text attributes only: popping a host and a cell would close the outer ones.
    bool EndView()
    {
        EndElement();
        // The last flag belongs to the innermost open view. With a refused view inside an accepted
        // one the flags are true, false: the inner end takes the false and the outer end still
        // finds its true.
        const bool attached = !m_attached.empty() && m_attached.back();
        if (!m_attached.empty())
            m_attached.pop_back();
        if (attached)
            return m_handler.EndWidget();
        m_handler.PopTextAttributes();
        return true;
    }

    // One continuous read-write view setting; with overridable, the description attributes may change the range.
    bool ExposeSetting(COpenGLWidget& viewer, const Attributes& attributes, const char* name, double min, double max,
                       bool overridable, float (COpenGLWidget::*getter)() const, void (COpenGLWidget::*setter)(float),
                       Core::IEventProvider* event, bool persistent)
    {
        const Core::CCharString id = Factory().UsedDerivedId(attributes, nullptr, name);
        // An empty id means that there is nothing to publish under this name, which counts as
        // success.
        if (id.IsEmpty())
            return true;
        // The value the view holds now goes into the description, so the start position from the
        // skin has to be in place before this call.
        CParamInfo info(2, min, max, (viewer.*getter)(), id.GetCString());
        const bool described = overridable ? Factory().ParseSubParamInfo(info, attributes, name)
                                           : Factory().ParseSubObjectInfo(info, attributes, name);
        const bool added = Factory().GetModel()->ExposeParam(
            id.GetCString(),
            Wrappers::MakeParam<COpenGLWidget, float>(&viewer, info, getter, setter, event, &viewer.GetCapture()),
            &Factory().GetUsedNames(), 1);
        if (persistent)
            Factory().AddPersistentName(id.GetCString());
        // Both calls have run by now, so a faulty description lowers the result without keeping
        // the parameter from being exposed.
        return added && described;
    }

    bool ExposeText(COpenGLWidget& viewer, const Attributes& attributes, const char* name,
                    const char* (GUI::OpenGL::COpenGLWidgetBase::*getter)() const)
    {
        const Core::CCharString id = Factory().UsedDerivedId(attributes, nullptr, name);
        if (id.IsEmpty())
            return true;
        DataModel::Objects::CStringInfo info;
        info.SetName(id.GetCString());
        // The getters belong to the base class, so the object is passed as that type too and both
        // arguments name the same class.
        GUI::OpenGL::COpenGLWidgetBase* base = &viewer;
        return Factory().GetModel()->ExposeConstString(id.GetCString(), Wrappers::MakeConstString(base, info, getter),
                                                       &Factory().GetUsedNames(), 1);
    }

    bool ExposeViewer(COpenGLWidget& viewer, const Attributes& attributes, bool persistent)
    {
        using W = COpenGLWidget;
        // The ratios have no change event to offer, hence the null, and they are not made
        // persistent even when the viewpoint is.
        bool result =
            ExposeSetting(viewer, attributes, "x_ratio", 0, 1, false, &W::GetXRatio, &W::SetXRatio, nullptr, false);
        result =
            ExposeSetting(viewer, attributes, "y_ratio", 0, 1, false, &W::GetYRatio, &W::SetYRatio, nullptr, false) &&
            result;
        result =
            ExposeSetting(viewer, attributes, "z_ratio", 0, 1, false, &W::GetZRatio, &W::SetZRatio, nullptr, false) &&
            result;
        // Registered once for the viewer, since the parameters made for its settings all share
        // this capture object.
        m_handler.GetSkinUI().AddCaptureSource(&viewer.GetCapture());
        result = ExposeSetting(viewer, attributes, "transform.rx", -180, 180, false, &W::GetRotationX, &W::SetRotationX,
                               &viewer.GetRotationXChangedEvent(), persistent) &&
                 result;
        result = ExposeSetting(viewer, attributes, "transform.ry", -180, 180, false, &W::GetRotationY, &W::SetRotationY,
                               &viewer.GetRotationYChangedEvent(), persistent) &&
                 result;
        result = ExposeSetting(viewer, attributes, "transform.rz", -180, 180, false, &W::GetRotationZ, &W::SetRotationZ,
                               &viewer.GetRotationZChangedEvent(), persistent) &&
                 result;
        // Translations are the overridable settings: -10 to 10 is only a starting range that the
        // skin may replace, whereas rotations keep -180 to 180.
        result = ExposeSetting(viewer, attributes, "transform.tx", -10, 10, true, &W::GetTranslationX,
                               &W::SetTranslationX, &viewer.GetTranslationXChangedEvent(), persistent) &&
                 result;
        result = ExposeSetting(viewer, attributes, "transform.ty", -10, 10, true, &W::GetTranslationY,
                               &W::SetTranslationY, &viewer.GetTranslationYChangedEvent(), persistent) &&
                 result;
        result = ExposeSetting(viewer, attributes, "transform.tz", -20, 0, true, &W::GetTranslationZ,
                               &W::SetTranslationZ, &viewer.GetTranslationZChangedEvent(), persistent) &&
                 result;
        using B = GUI::OpenGL::COpenGLWidgetBase;
        result = ExposeText(viewer, attributes, "vendor", &B::GetGLVendor) && result;
        result = ExposeText(viewer, attributes, "renderer", &B::GetGLRenderer) && result;
        return ExposeText(viewer, attributes, "version", &B::GetGLVersion) && result;
    }

    // Null after the message when no viewer is open.
    I3DObject* ObjectContainer()
    {
        // The entry is added before the container is checked, so a refused object still has a flag
        // for its end to remove. Each start handler must therefore call this exactly once.
        BeginElement();
        I3DObject* container = CurrentContainer();
        if (container == nullptr)
            Error("Cannot create 3D Object outside of a 3D Viewer");
        return container;
    }

    bool Apply3DObjectAttributes(I3DObject& object, const Attributes& attributes)
    {
        // The attributes are applied before anything is published, because the opacity's
        // description takes its value from the object.
        object.SetOpacity(attributes.GetFloatValue("opacity", 1.0f));
        // Any value that IsFalse does not accept leaves the object visible.
        object.SetVisible(!attributes.IsFalse("visible"));
        object.SetPosition(attributes.GetFloatValue("x_position", 0.0f), attributes.GetFloatValue("y_position", 0.0f),
                           attributes.GetFloatValue("z_position", 0.0f));
        bool result = true;
        const Core::CCharString opacityId = Factory().UsedDerivedId(attributes, nullptr, "opacity");
        if (!opacityId.IsEmpty()) {
            CParamInfo info;
            result =
                Factory().DescribeDerivedParam(info, opacityId, attributes, "opacity", 0, 1, object.GetOpacity(), 2);
            result =
                Factory().GetModel()->ExposeParam(opacityId.GetCString(),
                                                  Wrappers::MakeParam<I3DObject, float>(
                                                      &object, info, &I3DObject::GetOpacity, &I3DObject::SetOpacity),
                                                  &Factory().GetUsedNames(), 1) &&
                result;
        }
        const Core::CCharString visibleId = Factory().UsedDerivedId(attributes, nullptr, "visible");
        if (!visibleId.IsEmpty())
            result = Factory().PublishFlag(visibleId, attributes, "visible", "false;true", object,
                                           &I3DObject::IsVisible, &I3DObject::SetVisible) &&
                     result;
        return result;
    }

    bool StartCurves(const Attributes& attributes)
    {
        I3DObject* container = ObjectContainer();
        if (container == nullptr)
            return false;
        auto* curves = new CSkinXYZCurves;
        // From here the object is in the tree and on the stack. A later failure only changes the
        // result, and EndObject closes the element as usual.
        Insert(container, curves);
        bool result = Apply3DObjectAttributes(*curves, attributes);
        BindCurveViewer(m_handler, "x_curve_id", curves->XViewer(), attributes);
        BindCurveViewer(m_handler, "y_curve_id", curves->YViewer(), attributes);
        // Both viewers read the attributes of one element; the prefixes keep their axis settings
        // apart.
        result = ApplyCurveViewerAxesAttributes(m_handler, curves->XViewer(), attributes, "x_curve.") && result;
        result = ApplyCurveViewerAxesAttributes(m_handler, curves->YViewer(), attributes, "y_curve.") && result;
        // Without a colour of its own the curve takes the text colour in force around the element.
        curves->SetColor(attributes.GetColorValue("color", m_handler.GetCurrentTextColor()));
        curves->SetPositionsCount(attributes.GetIntValue("positions_count", 1024));

        const Core::CCharString id = Factory().UsedDerivedId(attributes, nullptr, "positions_count");
        if (id.IsEmpty())
            return result;
        using C = DataModel::GUIWidgets::C3DXYZCurves;
        // The upper bound is the largest 32-bit int, as the setter takes an int.
        CParamInfo info(1, 0, 2147483647.0, curves->GetPositionsCount(), id.GetCString());
        result = Factory().ParseSubParamInfo(info, attributes, "positions_count") && result;
        // The accessors are members of C3DXYZCurves, so the pointer is converted to that class
        // before the parameter is made.
        C* target = curves;
        return Factory().GetModel()->ExposeParam(
                   id.GetCString(),
                   Wrappers::MakeParam<C, int>(target, info, &C::GetPositionsCount, &C::SetPositionsCount),
                   &Factory().GetUsedNames(), 1) &&
               result;
    }

    bool StartSurface(const Attributes& attributes)
    {
        I3DObject* container = ObjectContainer();
        if (container == nullptr)
            return false;
        auto* surface = new CSkinColorSurface;
        Insert(container, surface);
        bool result = Apply3DObjectAttributes(*surface, attributes);
        BindSurfaceViewer(m_handler, "surface_id", surface->Viewer(), attributes);
        result = ApplySurfaceViewerAxesAttributes(m_handler, surface->Viewer(), attributes) && result;
        surface->SetLowColor(attributes.GetColorValue("low_color", Core::CColor(0, 0, 0)));
        surface->SetHighColor(attributes.GetColorValue("high_color", Core::CColor(255, 255, 255)));
        using namespace DataModel::GUIWidgets;
        // A missing or unknown style falls through to solid.
        surface->SetDrawStyle(attributes.IsValueEqual("draw_style", "points")      ? k3DDrawPoints
                              : attributes.IsValueEqual("draw_style", "wireframe") ? k3DDrawWireframe
                                                                                   : k3DDrawSolid);

        const Core::CCharString id = Factory().UsedDerivedId(attributes, nullptr, "draw_style");
        if (id.IsEmpty())
            return result;
        // The parameter runs from 1 to 2 and its texts are numbered from 1, so 1 reads wireframe
        // and 2 solid. Points has no text here and is selected through the attribute.
        CParamInfo info(1, 1, 2, surface->GetDrawStyle(), id.GetCString());
        info.SetValueToText(new DataModel::Objects::CEnumToText("wireframe;solid", 1), true);
        result = Factory().ParseSubObjectInfo(info, attributes, "draw_style") && result;
        C3DColorSurface* target = surface;
        return Factory().GetModel()->ExposeParam(
                   id.GetCString(),
                   Wrappers::MakeParam<C3DColorSurface, int>(target, info, &C3DColorSurface::GetDrawStyle,
                                                             &C3DColorSurface::SetDrawStyle),
                   &Factory().GetUsedNames(), 1) &&
               result;
    }

    bool StartGrid(const Attributes& attributes)
    {
        I3DObject* container = ObjectContainer();
        if (container == nullptr)
            return false;
        auto* grid = new CSkinGrid;
        Insert(container, grid);
        bool result = Apply3DObjectAttributes(*grid, attributes);
        // The prefix completes the attribute names: axis 1 reads "y_param_info_id", one of the
        // names registered for the pre-parse pass.
        for (int axis = 0; axis < 3; ++axis) {
            CParamViewerConfig& config = grid->Config(axis);
            result = ApplyParamViewerConfigAttributes(m_handler, config, attributes, kAxisPrefixes[axis]) && result;
            BindControl<DataModel::Objects::IConstParamInfo>(
                m_handler, "param_info_id", config,
                [&config](DataModel::Objects::IConstParamInfo* info) { config.SetParamInfo(info); }, attributes,
                kAxisPrefixes[axis]);
        }
        return result;
    }

    bool StartScriptObject(const Attributes& attributes)
    {
        if (ObjectContainer() == nullptr)
            return false;
        // A missing engine is reported but returns success, unlike an empty script. Nothing has
        // been pushed in either case, so the end handler removes only the flag.
        if (Factory().GetScriptEngine() == nullptr) {
            Error("no script engine available, cannot use script.");
            return true;
        }
        const char* text = attributes.GetValue("render_script");
        if (text == nullptr || *text == '\0') {
            Error("render_script attribute is empty");
            return false;
        }
        CSkinModelFactory& factory = Factory();
        factory.AddScriptNamesFromList(attributes.GetValue("requires"));
        IAppScriptEngine* engine = factory.GetScriptEngine();
        // Requested before the script is created, since the script draws through this API.
        engine->RequireAPI("OpenGL");
        Core::ICommand* script = nullptr;
        const char* id = attributes.GetValue("id");
        // In a template item the command stays null, yet the object is still created and its names
        // are exposed as usual.
        if (!factory.IsTemplateItem()) {
            CSkinParser& parser = m_handler.GetParser();
            script = engine->CreateScriptCommand(text, id != nullptr ? id : "", parser.GetCurrentFile(),
                                                 parser.GetCurrentLine() - 1);
            // The model takes ownership of the command. The object below receives the same pointer
            // and must not delete it.
            if (script != nullptr)
                factory.GetModel()->AddOwned(new CoreUtilities::TDestroyAdapter<Core::ICommand>(script));
        }
        auto* object = new GUI::OpenGL::C3DGLScriptObject(script);
        // ObjectContainer has already shown that a container exists. Calling it again would add a
        // second flag for this element, so the plain lookup is used.
        Insert(CurrentContainer(), object);
        const bool result = Apply3DObjectAttributes(*object, attributes);
        factory.GetModel()->AddDisconnectable(object, 0);
        const Core::CCharString invalidateId = factory.UsedDerivedId(attributes, nullptr, "Invalidate");
        // The action gives the rest of the skin a way to ask for a repaint, which a script object
        // needs when something its script reads has changed.
        if (!invalidateId.IsEmpty()) {
            using GUI::OpenGL::C3DGLScriptObject;
            auto* action =
                new DataModel::Objects::TActionWrapper<C3DGLScriptObject>(object, &C3DGLScriptObject::Invalidate);
            action->GetWritableInfo().SetName("Invalidate");
            factory.GetModel()->ExposeAction(invalidateId.GetCString(),
                                             static_cast<DataModel::Objects::IConstAction*>(action),
                                             &factory.GetUsedNames(), 1);
        }
        return result;
    }

    bool EndObject()
    {
        // Returns success for a refused object too, since its start has already reported the
        // failure.
        EndElement();
        return true;
    }

    CSkinUIElementsHandler& m_handler;
    std::vector<I3DObject*> m_containers;
    // Valid for the current nesting level only: a push clears it, and an end sets it to the object
    // just closed.
    I3DObject* m_last = nullptr;
    // One entry for each open element, refused ones included, so it can be longer than
    // m_containers.
    std::vector<bool> m_pushed;
    // One entry for each open VIEW_3D; the nested objects do not touch it.
    std::vector<bool> m_attached;
};

} // namespace

void AddView3DElementFamilies(CSkinUIVocabulary& vocabulary)
{
    // A new family is made for the handler passed in, so handlers do not share stacks.
    vocabulary.AddFamily("3D views",
                         [](CSkinUIElementsHandler& handler) { return std::make_unique<C3DElementsFamily>(handler); });
}

} // namespace Tessik::AppEngine
