/*
 * Lets scripts draw by wrapping surfaces, bitmaps and patterns in counted objects and registering
 * free functions on them with AngelScript. A context comes either from the canvas surface that is
 * current or from a bitmap; it hands out views, a factory view makes patterns, and all of them
 * share one CSurfaceLife record. Drawing calls go through Alive, which reads that record, before
 * they reach the surface. Whoever ends the surface marks the record dead: the scope object for a
 * canvas, the context's destructor for a bitmap. Registration declares each type before the
 * methods that name it.
 */
#include "scripting/ScriptGraphics.h"

#include "graphics/Bitmap.h"
#include "graphics/DrawSurface.h"
#include "graphics/GdiBridge.h"
#include "graphics/ImageFile.h"
#include "scripting/ASProxies.h"
#include "scripting/ScriptCalls.h"

#include <angelscript.h>

#include <memory>
#include <string>

namespace Tessik::AppEngineAngelScript {

using namespace AngelScript;
using namespace Graphics;

// Shared through a shared_ptr by everything made over one surface, so a single write to it is seen
// by each context, view and pattern, however long a script keeps them.
struct CSurfaceLife
{
    // Not owned by this record, which only points at the surface. Script-facing code should reach
    // it through Alive.
    IDrawSurface* surface = nullptr;
    // Changes from true to false once and is not set back; a later drawing pass gets a new record,
    // so objects kept from an earlier pass stay dead.
    bool alive = true;
};

namespace GraphicsApi {
namespace {

using Life = std::shared_ptr<CSurfaceLife>;

// The surface of the canvas that is drawing (user-interface thread only).
Life g_current;

using CCounted = ScriptCalls::CCounted;

// The object behind the script's Bitmap. It owns the bitmap, and Get dereferences the pointer
// without a test, so it must be built from a non-null one.
class CBitmapWrapper : public CCounted
{
public:
    explicit CBitmapWrapper(IBitmap* bitmap) : m_bitmap(bitmap) {}
    IBitmap& Get() const { return *m_bitmap; }

private:
    std::unique_ptr<IBitmap> m_bitmap;
};

// A live surface, or null after raising the script exception.
IDrawSurface* Alive(const Life& life)
{
    // The pointer is tested as well as the flag, because a scope opened with a null surface is
    // alive and still has nothing to draw on.
    if (life && life->alive && life->surface != nullptr)
        return life->surface;
    // Raising does not leave this function: the C++ code goes on, so each caller must test the
    // returned pointer before using it.
    RaiseScriptException(kDeadObjectAccess);
    return nullptr;
}

// Has two forms. Over a canvas it owns nothing and its release leaves the surface's record
// untouched; over a bitmap it owns the surface, and its release ends that surface for the views
// and patterns made from it.
class CContext : public CCounted
{
public:
    // An owned surface (null: the canvas's own) draws into the bitmap, which the context keeps alive.
    CContext(Life life, std::unique_ptr<IDrawSurface> owned, CBitmapWrapper* bitmap)
        : m_life(std::move(life)), m_owned(std::move(owned)), m_bitmap(bitmap)
    {
        // This reference keeps the pixels there while the context draws, even if the script drops
        // its own Bitmap handle first.
        if (m_bitmap != nullptr)
            m_bitmap->AddRef();
    }
    IDrawSurface* Surface() const { return Alive(m_life); }
    const Life& GetLife() const { return m_life; }

private:
    ~CContext() override
    {
        // Only the context that owns its surface may end the record. A canvas context shares it
        // with others that must go on working until the scope closes.
        if (m_owned != nullptr) {
            // The order is mark dead, destroy the surface, then clear the pointer, so the record
            // never calls a destroyed surface alive.
            m_life->alive = false;
            m_owned.reset();
            m_life->surface = nullptr;
        }
        // Comes after the surface is gone, since the surface draws into this bitmap and the
        // release may destroy it.
        if (m_bitmap != nullptr)
            m_bitmap->Release();
    }

    Life m_life;
    std::unique_ptr<IDrawSurface> m_owned;
    // A raw pointer counted by hand: AddRef in the constructor, Release in the destructor. Null
    // for a canvas context.
    CBitmapWrapper* m_bitmap;
};

// Used as a template argument to stamp out the context's getters. At run time only Mask makes a
// difference, in Selector; the other views are told apart by the script type they are registered
// under.
enum class ESubObject
{
    Settings,
    Path,
    Source,
    Mask,
    Transform,
    Font,
    Patterns
};

// One view of a surface; counted, so that a view kept by a script cannot outlive its check.
class CSubObject : public CCounted
{
public:
    // Shares the surface's record but holds no reference to the context. If a script keeps only
    // the path of a temporary bitmap context, releasing that context kills the view and its next
    // call raises the exception.
    CSubObject(Life life, ESubObject kind) : m_life(std::move(life)), m_kind(kind) {}
    IDrawSurface* Surface() const { return Alive(m_life); }
    const Life& GetLife() const { return m_life; }
    ESubObject Kind() const { return m_kind; }

private:
    Life m_life;
    ESubObject m_kind;
};

class CPattern : public CCounted
{
public:
    // Takes ownership of the pattern. The gradient argument must be the same object seen through
    // its gradient interface, or null for a plain colour.
    CPattern(Life life, IDrawPattern* pattern, IGradientDrawPattern* gradient)
        : m_life(std::move(life)), m_pattern(pattern), m_gradient(gradient)
    {
    }
    // Null after raising when the surface that made the pattern has ended.
    IDrawPattern* Pattern() const { return Alive(m_life) != nullptr ? m_pattern.get() : nullptr; }
    // Null has two meanings here: the surface has ended, and an exception was raised, or the
    // pattern is no gradient, and none was.
    IGradientDrawPattern* Gradient() const { return Alive(m_life) != nullptr ? m_gradient : nullptr; }

private:
    Life m_life;
    std::unique_ptr<IDrawPattern> m_pattern;
    // An alias into m_pattern, so it must not be deleted separately.
    IGradientDrawPattern* m_gradient;
};

// Scripts read these fields by offset and the type is registered as plain data made only of
// floating-point members. A member of another kind, or one needing a constructor, would make that
// registration false.
struct CScriptXY
{
    double x;
    double y;
};

// Nests the coordinate type, so scripts write box.size.x for a width and box.size.y for a height.
struct CScriptRectangle
{
    CScriptXY origin;
    CScriptXY size;
};

// ---- globals -----------------------------------------------------------------------------------------------

CBitmapWrapper* LoadImage(const std::string& path)
{
    // An empty path gives a null handle without trying to load, the same result as a load that
    // yields no record. Neither raises an exception, so scripts have to test the handle.
    if (path.empty())
        return nullptr;
    CSharedBitmapHandle* record = LoadImageFile(path.c_str());
    if (record == nullptr)
        return nullptr;
    auto* bitmap = new CSharedBitmap(record);
    // Gives up the reference that loading returned, and only after the bitmap has been built from
    // the record.
    record->Release();
    return new CBitmapWrapper(bitmap);
}

bool SaveImage(const CBitmapWrapper& bitmap, const std::string& path)
{
    return SaveBitmapAsPNG(bitmap.Get(), path.c_str());
}

// The format arrives as an int because AngelScript passes enumeration values as integers; the same
// holds for the extend, filter, slant, weight and mode parameters below.
CBitmapWrapper* CreateBitmap(int width, int height, int format)
{
    return new CBitmapWrapper(new CDIBBitmap(Core::C2DSize(width, height), format));
}

// Each call makes a new context object, but all made within one scope share its record and so die
// together.
CContext* GetCurrentContext()
{
    // Outside canvas drawing the script gets a null handle rather than an exception, so it can ask
    // whether it is drawing.
    if (!g_current || g_current->surface == nullptr)
        return nullptr;
    return new CContext(g_current, nullptr, nullptr);
}

// ---- bitmap ------------------------------------------------------------------------------------------------

int BitmapWidth(CBitmapWrapper* bitmap)
{
    // A bitmap without a handle reports 0 instead of being asked for its size.
    return bitmap->Get().GetHandle() != nullptr ? bitmap->Get().GetSize().width : 0;
}
int BitmapHeight(CBitmapWrapper* bitmap)
{
    // Drops the sign, so a stored height of -480 is reported as 480.
    return bitmap->Get().GetHandle() != nullptr ? std::abs(bitmap->Get().GetSize().height) : 0;
}
// Each call creates its own surface with its own record, so releasing one context does not mark
// another context of the same bitmap as dead.
CContext* BuildContext(CBitmapWrapper* bitmap)
{
    if (bitmap->Get().GetHandle() == nullptr)
        return nullptr;
    std::unique_ptr<IDrawSurface> surface(bitmap->Get().CreateDrawSurface());
    if (surface == nullptr)
        return nullptr;
    auto life = std::make_shared<CSurfaceLife>();
    // Must be read before the unique_ptr is moved into the context. The move changes the owner and
    // not the address, so the pointer stays valid.
    life->surface = surface.get();
    return new CContext(std::move(life), std::move(surface), bitmap);
}

// ---- sub-objects -------------------------------------------------------------------------------------------

template <ESubObject Kind>
CSubObject* SubObject(CContext* context)
{
    // On a dead surface the exception has already been raised by this call; the null only ends the
    // getter.
    if (context->Surface() == nullptr)
        return nullptr;
    return new CSubObject(context->GetLife(), Kind);
}

// Each view's operation, done on the live surface only.
template <class F>
void OnSurface(CSubObject* object, F operation)
{
    // Looks the surface up again on every call, because it may have ended since the view was made.
    // When it has, the operation is skipped and the exception is set.
    if (IDrawSurface* surface = object->Surface())
        operation(*surface);
}

void SetLineWidth(CSubObject* o, double x)
{
    // Capturing by reference works because OnSurface runs the lambda before it returns and does
    // not store it. The wrappers below rely on the same.
    OnSurface(o, [&](IDrawSurface& s) { s.GetSettings().SetLineWidth(x); });
}
void SetBlendMode(CSubObject* o, int x)
{
    OnSurface(o, [&](IDrawSurface& s) { s.GetSettings().SetBlendMode(x); });
}

void MoveTo(CSubObject* o, double x, double y)
{
    OnSurface(o, [&](IDrawSurface& s) { s.GetPath().MoveTo(x, y); });
}
void RelMoveTo(CSubObject* o, double x, double y)
{
    OnSurface(o, [&](IDrawSurface& s) { s.GetPath().RelMoveTo(x, y); });
}
void LineTo(CSubObject* o, double x, double y)
{
    OnSurface(o, [&](IDrawSurface& s) { s.GetPath().LineTo(x, y); });
}
void RelLineTo(CSubObject* o, double x, double y)
{
    OnSurface(o, [&](IDrawSurface& s) { s.GetPath().RelLineTo(x, y); });
}
void CurveTo(CSubObject* o, double x1, double y1, double x2, double y2, double x3, double y3)
{
    OnSurface(o, [&](IDrawSurface& s) { s.GetPath().CurveTo(x1, y1, x2, y2, x3, y3); });
}
void RelCurveTo(CSubObject* o, double x1, double y1, double x2, double y2, double x3, double y3)
{
    OnSurface(o, [&](IDrawSurface& s) { s.GetPath().RelCurveTo(x1, y1, x2, y2, x3, y3); });
}
void Arc(CSubObject* o, double xc, double yc, double r, double a1, double a2)
{
    OnSurface(o, [&](IDrawSurface& s) { s.GetPath().Arc(xc, yc, r, a1, a2); });
}
void ArcNegative(CSubObject* o, double xc, double yc, double r, double a1, double a2)
{
    OnSurface(o, [&](IDrawSurface& s) { s.GetPath().ArcNegative(xc, yc, r, a1, a2); });
}
void PathRectangle(CSubObject* o, double x, double y, double w, double h)
{
    OnSurface(o, [&](IDrawSurface& s) { s.GetPath().Rectangle(x, y, w, h); });
}
// The text goes over as a C string without a length, so a zero byte inside it ends the text early.
// WriteText and the font functions behave the same way.
void PathText(CSubObject* o, const std::string& text)
{
    OnSurface(o, [&](IDrawSurface& s) { s.GetPath().Text(text.c_str()); });
}
void NewSubPath(CSubObject* o)
{
    OnSurface(o, [](IDrawSurface& s) { s.GetPath().NewSubPath(); });
}
void ClosePath(CSubObject* o)
{
    OnSurface(o, [](IDrawSurface& s) { s.GetPath().Close(); });
}
void ClearPath(CSubObject* o)
{
    OnSurface(o, [](IDrawSurface& s) { s.GetPath().Clear(); });
}

void Translate(CSubObject* o, double x, double y)
{
    OnSurface(o, [&](IDrawSurface& s) { s.GetTransform().Translate(x, y); });
}
void Scale(CSubObject* o, double x, double y)
{
    OnSurface(o, [&](IDrawSurface& s) { s.GetTransform().Scale(x, y); });
}
// The angle is handed on as the script gave it, with no conversion here.
void Rotate(CSubObject* o, double degrees)
{
    OnSurface(o, [&](IDrawSurface& s) { s.GetTransform().Rotate(degrees); });
}

// Sources and masks share one view class and one set of functions, and this is where they part:
// any kind other than Mask selects the source.
IDrawPatternSelect& Selector(IDrawSurface& s, const CSubObject* o)
{
    return o->Kind() == ESubObject::Mask ? s.GetMask() : s.GetSource();
}
void SetRGB(CSubObject* o, double r, double g, double b)
{
    OnSurface(o, [&](IDrawSurface& s) { Selector(s, o).SetRGB(r, g, b); });
}
void SetRGBA(CSubObject* o, double r, double g, double b, double a)
{
    OnSurface(o, [&](IDrawSurface& s) { Selector(s, o).SetRGBA(r, g, b, a); });
}
void SetBitmap(CSubObject* o, const CBitmapWrapper& bitmap, double x, double y, int extend, int filter)
{
    OnSurface(o, [&](IDrawSurface& s) { Selector(s, o).SetBitmap(bitmap.Get(), x, y, extend, filter); });
}

// Binds a new pattern to the record of the surface that made it. A null pattern, from a failed
// creation or a dead surface, becomes a null handle.
template <class P>
CPattern* MakePattern(CSubObject* o, P* pattern, IGradientDrawPattern* gradient)
{
    if (pattern == nullptr)
        return nullptr;
    return new CPattern(o->GetLife(), pattern, gradient);
}
CPattern* NewRGB(CSubObject* o, double r, double g, double b)
{
    IDrawSurface* s = o->Surface();
    return s != nullptr ? MakePattern(o, s->GetPatterns().NewRGB(r, g, b), nullptr) : nullptr;
}
CPattern* NewRGBA(CSubObject* o, double r, double g, double b, double a)
{
    IDrawSurface* s = o->Surface();
    return s != nullptr ? MakePattern(o, s->GetPatterns().NewRGBA(r, g, b, a), nullptr) : nullptr;
}
CPattern* NewLinearGradient(CSubObject* o, double x0, double y0, double x1, double y1)
{
    IDrawSurface* s = o->Surface();
    // With a dead surface the gradient stays null and MakePattern turns it into a null handle,
    // after the exception raised on the line above.
    IGradientDrawPattern* gradient = s != nullptr ? s->GetPatterns().NewLinearGradient(x0, y0, x1, y1) : nullptr;
    // The explicit template argument converts the first pointer to the base interface. Both
    // arguments are one object: the first becomes the owner, the second the alias for colour
    // stops.
    return MakePattern<IDrawPattern>(o, gradient, gradient);
}
CPattern* NewRadialGradient(CSubObject* o, double cx0, double cy0, double r0, double cx1, double cy1, double r1)
{
    IDrawSurface* s = o->Surface();
    IGradientDrawPattern* gradient =
        s != nullptr ? s->GetPatterns().NewRadialGradient(cx0, cy0, r0, cx1, cy1, r1) : nullptr;
    return MakePattern<IDrawPattern>(o, gradient, gradient);
}

void SelectFontFace(CSubObject* o, const std::string& family, int slant, int weight)
{
    OnSurface(o, [&](IDrawSurface& s) { s.GetFont().SelectFontFace(family.c_str(), slant, weight); });
}
void SetFontSize(CSubObject* o, double size)
{
    OnSurface(o, [&](IDrawSurface& s) { s.GetFont().SetFontSize(size); });
}
CScriptRectangle GetTextExtents(CSubObject* o, const std::string& text, int mode)
{
    // Zero-initialised because the lambda does not run on a dead surface, and the function must
    // still return a defined value.
    CScriptRectangle box{};
    OnSurface(o, [&](IDrawSurface& s) {
        const CDoubleRectangle extents = s.GetFont().GetTextExtents(text.c_str(), mode);
        // Regroups the four numbers: x 1, y -9, width 40, height 12 become origin (1, -9) and size
        // (40, 12).
        box = {{extents.x, extents.y}, {extents.width, extents.height}};
    });
    return box;
}
CScriptXY GetTextSize(CSubObject* o, const std::string& text, int mode)
{
    // Measures the full box and drops the origin, so extents of origin (1, -9) and size (40, 12)
    // give (40, 12).
    return GetTextExtents(o, text, mode).size;
}

// ---- patterns ----------------------------------------------------------------------------------------------

void SelectAsSource(CPattern* p)
{
    // A pattern checks the record of the surface that made it, not the surface current at the
    // moment, so one kept from an earlier canvas pass raises instead of being selected.
    if (IDrawPattern* pattern = p->Pattern())
        pattern->SelectAsSource();
}
void SelectAsMask(CPattern* p)
{
    if (IDrawPattern* pattern = p->Pattern())
        pattern->SelectAsMask();
}
void SetExtend(CPattern* p, int extend)
{
    if (IDrawPattern* pattern = p->Pattern())
        pattern->SetExtend(extend);
}
void SetFilter(CPattern* p, int filter)
{
    if (IDrawPattern* pattern = p->Pattern())
        pattern->SetFilter(filter);
}
void AddColorStopRGB(CPattern* p, double offset, double r, double g, double b)
{
    // Plain patterns have no gradient pointer. The script cannot get here with one, since this
    // function is registered on GradientDrawPattern only.
    if (IGradientDrawPattern* gradient = p->Gradient())
        gradient->AddColorStopRGB(offset, r, g, b);
}
void AddColorStopRGBA(CPattern* p, double offset, double r, double g, double b, double a)
{
    if (IGradientDrawPattern* gradient = p->Gradient())
        gradient->AddColorStopRGBA(offset, r, g, b, a);
}

// ---- context -----------------------------------------------------------------------------------------------

template <void (IDrawSurface::*Operation)()>
void SurfaceCall(CContext* c)
{
    // The operation is a template argument, so each surface method without parameters becomes a
    // separate free function whose address can be registered.
    if (IDrawSurface* s = c->Surface())
        (s->*Operation)();
}
void PaintWithAlpha(CContext* c, double alpha)
{
    if (IDrawSurface* s = c->Surface())
        s->PaintWithAlpha(alpha);
}
void WriteText(CContext* c, const std::string& text)
{
    if (IDrawSurface* s = c->Surface())
        s->WriteText(text.c_str());
}

// ---- registration ------------------------------------------------------------------------------------------

void RegisterEnumerations(asIScriptEngine* engine)
{
    struct CValue
    {
        const char* name;
        int value;
    };
    // Registers the type first and then its values, since a value can be added only to a known
    // enumeration.
    const auto enumeration = [engine](const char* type, std::initializer_list<CValue> values) {
        engine->RegisterEnum(type);
        for (const CValue& value : values)
            engine->RegisterEnumValue(type, value.name, value.value);
    };
    enumeration("PatternExtend", {{"kExtendNone", kExtendNone},
                                  {"kExtendRepeat", kExtendRepeat},
                                  {"kExtendReflect", kExtendReflect},
                                  {"kExtendPad", kExtendPad}});
    enumeration("PatternFilter", {{"kFilterFast", kFilterFast},
                                  {"kFilterGood", kFilterGood},
                                  {"kFilterBest", kFilterBest},
                                  {"kFilterNearest", kFilterNearest},
                                  {"kFilterBilinear", kFilterBilinear},
                                  {"kFilterGaussian", kFilterGaussian}});
    enumeration("FontSlant", {{"kFontSlantNormal", kFontSlantNormal}, {"kFontSlantItalic", kFontSlantItalic}});
    enumeration("FontWeight", {{"kFontWeightNormal", kFontWeightNormal}, {"kFontWeightBold", kFontWeightBold}});
    enumeration("TextExtentMode",
                {{"kTextBoundaries", kTextBoundaries}, {"kTextAsTypographicLine", kTextAsTypographicLine}});
    enumeration("EPixelFormat", {{"k8Bits", k8Bits}, {"k24Bits", k24Bits}, {"k32Bits", k32Bits}});
    enumeration("BlendMode", {{"kDrawOpOver", kDrawOpOver},
                              {"kDrawOpXor", kDrawOpXor},
                              {"kDrawOpAdd", kDrawOpAdd},
                              {"kDrawOpMultiply", kDrawOpMultiply},
                              {"kDrawOpDifference", kDrawOpDifference}});
}

} // namespace
} // namespace GraphicsApi

using namespace GraphicsApi;

// Call once per engine: AngelScript refuses a second registration of the same type name in a
// namespace.
void RegisterGraphicsScriptAPI(asIScriptEngine* engine)
{
    // Declared first so that it covers all registrations below; the default arguments spell out
    // the same namespace in full.
    ScriptCalls::CNamespaceScope scope(engine, "Ts::Graphics");
    ScriptCalls::CRegistrar r(engine);
    RegisterEnumerations(engine);

    // The all-floats flag tells AngelScript how the native calling convention returns this struct,
    // so it has to match the members of CScriptXY.
    engine->RegisterObjectType("XYCoordinates", sizeof(CScriptXY),
                               asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS | asOBJ_APP_CLASS_ALLFLOATS);
    engine->RegisterObjectProperty("XYCoordinates", "double x", asOFFSET(CScriptXY, x));
    engine->RegisterObjectProperty("XYCoordinates", "double y", asOFFSET(CScriptXY, y));
    // Has to follow XYCoordinates, which the two property declarations below use as their type.
    engine->RegisterObjectType("Rectangle", sizeof(CScriptRectangle), asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS);
    engine->RegisterObjectProperty("Rectangle", "XYCoordinates origin", asOFFSET(CScriptRectangle, origin));
    engine->RegisterObjectProperty("Rectangle", "XYCoordinates size", asOFFSET(CScriptRectangle, size));

    r.CountedType<CBitmapWrapper>("Bitmap");
    r.Method<&BitmapWidth>("Bitmap", "int get_width()const");
    r.Method<&BitmapHeight>("Bitmap", "int get_height()const");
    r.Global<&LoadImage>("Bitmap@ LoadImageFile(const string& filePath)");
    r.Global<&SaveImage>("bool SaveImageFile(const Bitmap& bmp,const string& filePath)");
    r.Global<&CreateBitmap>("Bitmap@  CreateBitmap(int width,int height,EPixelFormat format=Ts::Graphics::k32Bits)");

    // The views are counted (not plain references into the surface) so that a kept one can tell that its
    // surface has ended.
    for (const char* type :
         {"DrawSettings", "DrawPath", "DrawTransform", "DrawPatternSelect", "DrawPatternFactory", "DrawFont"})
        r.CountedType<CSubObject>(type);
    // Both script types wrap the same C++ class. No cast between them is registered, so to a
    // script they are unrelated types.
    r.CountedType<CPattern>("DrawPattern");
    r.CountedType<CPattern>("GradientDrawPattern");
    r.CountedType<CContext>("Context");

    // The get_ and set_ prefixes are AngelScript's naming for property accessors, here for a
    // property called lineWidth.
    r.Method<&SetLineWidth>("DrawSettings", "void set_lineWidth(double x)");
    r.Method<&SetBlendMode>("DrawSettings", "void set_blendMode(BlendMode x)");

    r.Method<&MoveTo>("DrawPath", "void MoveTo(double x,double y)");
    r.Method<&RelMoveTo>("DrawPath", "void RelMoveTo(double dx,double dy)");
    r.Method<&LineTo>("DrawPath", "void LineTo(double x,double y)");
    r.Method<&CurveTo>("DrawPath", "void CurveTo(double x1,double y1,double x2, double y2,double x3, double y3)");
    r.Method<&RelLineTo>("DrawPath", "void RelLineTo(double x,double y)");
    r.Method<&RelCurveTo>("DrawPath", "void RelCurveTo(double x1,double y1,double x2, double y2,double x3, double y3)");
    r.Method<&Arc>("DrawPath", "void Arc(double xc,double yc,double radius, double angle1,double angle2)");
    r.Method<&ArcNegative>("DrawPath",
                           "void ArcNegative(double xc,double yc,double radius, double angle1,double angle2)");
    r.Method<&PathRectangle>("DrawPath", "void Rectangle(double x1,double y1,double w, double h)");
    r.Method<&PathText>("DrawPath", "void Text(const string&)");
    r.Method<&NewSubPath>("DrawPath", "void NewSubPath()");
    r.Method<&ClosePath>("DrawPath", "void Close()");
    r.Method<&ClearPath>("DrawPath", "void Clear()");

    r.Method<&Translate>("DrawTransform", "void Translate(double x,double y)");
    r.Method<&Scale>("DrawTransform", "void Scale(double sx,double sy)");
    r.Method<&Rotate>("DrawTransform", "void Rotate(double x)");

    // The shared methods are registered once for each type, because a gradient does not inherit
    // them from DrawPattern on the script side.
    for (const char* type : {"DrawPattern", "GradientDrawPattern"}) {
        r.Method<&SelectAsSource>(type, "void SelectAsSource()");
        r.Method<&SelectAsMask>(type, "void SelectAsMask()");
        r.Method<&SetExtend>(type, "void SetExtend(PatternExtend ext)");
        r.Method<&SetFilter>(type, "void SetFilter(PatternFilter filter)");
    }
    r.Method<&AddColorStopRGB>("GradientDrawPattern", "void AddColorStopRGB(double offset,double r,double g,double b)");
    r.Method<&AddColorStopRGBA>("GradientDrawPattern",
                                "void AddColorStopRGBA(double offset,double r,double g,double b,double a)");

    r.Method<&SetRGB>("DrawPatternSelect", "void SetRGB(double r,double g,double b)");
    r.Method<&SetRGBA>("DrawPatternSelect", "void SetRGBA(double r,double g,double b,double a)");
    // SetBitmap(bmp) alone means offset (0, 0), kExtendNone and kFilterBilinear. The defaults live
    // only in this declaration; the C++ function takes all five arguments.
    r.Method<&SetBitmap>(
        "DrawPatternSelect",
        "void SetBitmap(const Bitmap& bmp,double x=0, double y=0,"
        "PatternExtend ext=Ts::Graphics::kExtendNone,PatternFilter filter=Ts::Graphics::kFilterBilinear)");

    r.Method<&NewRGB>("DrawPatternFactory", "DrawPattern@ NewRGB(double r,double g,double b)");
    r.Method<&NewRGBA>("DrawPatternFactory", "DrawPattern@ NewRGBA(double r,double g,double b,double a)");
    r.Method<&NewLinearGradient>("DrawPatternFactory",
                                 "GradientDrawPattern@ NewLinearGradient(double x0,double y0,double x1,double y1)");
    r.Method<&NewRadialGradient>("DrawPatternFactory",
                                 "GradientDrawPattern@ NewRadialGradient(double cx0,double cy0,double radius1,"
                                 "double cx1,double cy1,double radius2)");

    r.Method<&SelectFontFace>("DrawFont", "void SelectFontFace(const string& family, "
                                          "FontSlant slant=Ts::Graphics::kFontSlantNormal, "
                                          "FontWeight weight=Ts::Graphics::kFontWeightNormal)");
    r.Method<&SetFontSize>("DrawFont", "void SetFontSize(double size)");
    r.Method<&GetTextSize>("DrawFont", "XYCoordinates GetTextSize(const string& text,"
                                       "TextExtentMode mode=Ts::Graphics::kTextAsTypographicLine)");
    r.Method<&GetTextExtents>("DrawFont", "Rectangle GetTextExtents(const string& text,"
                                          "TextExtentMode mode=Ts::Graphics::kTextAsTypographicLine)");

    // Each getter returns a new view, so two reads of path give two objects acting on the same
    // surface path.
    r.Method<&SubObject<ESubObject::Settings>>("Context", "DrawSettings@ get_settings()");
    r.Method<&SubObject<ESubObject::Path>>("Context", "DrawPath@ get_path()");
    r.Method<&SubObject<ESubObject::Source>>("Context", "DrawPatternSelect@ get_source()");
    r.Method<&SubObject<ESubObject::Mask>>("Context", "DrawPatternSelect@ get_mask()");
    r.Method<&SubObject<ESubObject::Transform>>("Context", "DrawTransform@ get_transform()");
    r.Method<&SubObject<ESubObject::Font>>("Context", "DrawFont@ get_font()");
    r.Method<&SubObject<ESubObject::Patterns>>("Context", "DrawPatternFactory@ get_patterns()");
    r.Method<&SurfaceCall<&IDrawSurface::Paint>>("Context", "void Paint()");
    r.Method<&PaintWithAlpha>("Context", "void PaintWithAlpha(double alpha)");
    r.Method<&SurfaceCall<&IDrawSurface::PaintWithMask>>("Context", "void PaintWithMask()");
    r.Method<&SurfaceCall<&IDrawSurface::StrokePath>>("Context", "void StrokePath()");
    r.Method<&SurfaceCall<&IDrawSurface::FillPath>>("Context", "void FillPath()");
    r.Method<&SurfaceCall<&IDrawSurface::ClipWithPath>>("Context", "void ClipWithPath()");
    r.Method<&SurfaceCall<&IDrawSurface::SaveState>>("Context", "void SaveState()");
    r.Method<&SurfaceCall<&IDrawSurface::RestoreState>>("Context", "void RestoreState()");
    r.Method<&WriteText>("Context", "void WriteText(const string&)");

    // Registered here rather than beside the other Bitmap methods because its declaration names
    // Context, which has to exist by then.
    r.Method<&BuildContext>("Bitmap", "Context@ BuildContext()");
    r.Global<&GetCurrentContext>("Context@ GetCurrentContext()");
}

IDrawSurface* GetCurrentDrawSurface()
{
    // Gives the raw pointer without raising anything, so C++ callers must handle null and must not
    // keep the pointer beyond the current scope.
    return g_current ? g_current->surface : nullptr;
}

// The previous record is saved by the initialiser list, before the body replaces it. It is not
// marked dead, so contexts of an outer canvas stay usable during nested drawing.
CCurrentDrawSurfaceScope::CCurrentDrawSurfaceScope(IDrawSurface* surface) : m_previous(g_current)
{
    // A new record is made even when the surface is the same as before, which keeps leftovers of
    // an earlier scope dead.
    g_current = std::make_shared<CSurfaceLife>();
    g_current->surface = surface;
}

CCurrentDrawSurfaceScope::~CCurrentDrawSurfaceScope()
{
    // Assumes the current record is the one this scope made, so scopes must end in reverse order
    // of creation. The surface pointer can stay set, as Alive tests the flag first.
    g_current->alive = false;
    // Only this global reference to the dead record goes; script objects still holding the record
    // keep it in memory and so can still find out that it is dead. For the outermost scope this
    // restores null.
    g_current = std::move(m_previous);
}

} // namespace Tessik::AppEngineAngelScript
