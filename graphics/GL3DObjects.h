// The objects a 3-D viewer draws: a tree of owned objects with visibility, opacity, a position and a
// redraw event that reaches the viewer only through visible parents, and three that draw model data as
// immediate-mode geometry in normalised positions (0 to 1 along each axis). The model data comes
// through small position interfaces that the data-model viewers above implement.
#pragma once

#include "core/Color.h"
#include "core/Command.h"
#include "core/EventProvider.h"

#include <array>
#include <list>
#include <memory>
#include <vector>

namespace Tessik::GUI::OpenGL {

// What the 3-D objects read of an axis configuration.
class IAxisPositions
{
public:
    // -1 when the axis sets no count.
    virtual int GetEffectivePositionsCount() const = 0;
    virtual int GetVisiblePositionsCount() const = 0;
    virtual double GetDefaultValuePosition(bool clamp) const = 0;
    virtual double GetRangeStartPosition(bool clamp) const = 0;
    virtual double GetRangeEndPosition(bool clamp) const = 0;
    virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual ~IAxisPositions() = default;
};

// A surface z = f(x, y) as positions; its event fires after any change of the surface or its axes.
class ISurfacePositions
{
public:
    virtual IAxisPositions* GetXAxisConfig() = 0;
    virtual IAxisPositions* GetYAxisConfig() = 0;
    virtual double GetZPositionAt(double x, double y, bool clamp) const = 0;
    virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual ~ISurfacePositions() = default;
};

// A curve y = f(x) as positions; its event fires after any change of the curve or its axes.
class ICurvePositions
{
public:
    virtual IAxisPositions* GetXAxisConfig() = 0;
    virtual IAxisPositions* GetYAxisConfig() = 0;
    virtual double GetYPositionAt(double x, bool clamp) const = 0;
    virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual ~ICurvePositions() = default;
};

class I3DObject
{
public:
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    // Clamped to [0, 1].
    virtual void SetOpacity(float opacity) = 0;
    virtual float GetOpacity() const = 0;
    // Relative to the parent.
    virtual void SetPosition(float x, float y, float z) = 0;
    // With the current context; visible children only.
    virtual void Draw() = 0;
    // Takes ownership; a before that is not a child appends.
    virtual void AddChild(I3DObject* child, I3DObject* before) = 0;
    virtual Core::IEventProvider& GetRedrawEvent() = 0;
    virtual ~I3DObject() = default;
};

class C3DObjectBase : public virtual I3DObject
{
public:
    C3DObjectBase();
    C3DObjectBase(const C3DObjectBase&) = delete;
    C3DObjectBase& operator=(const C3DObjectBase&) = delete;
    ~C3DObjectBase() override;

    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }
    void SetOpacity(float opacity) override;
    float GetOpacity() const override { return m_opacity; }
    void SetPosition(float x, float y, float z) override;
    void Draw() override;
    void AddChild(I3DObject* child, I3DObject* before) override;
    Core::IEventProvider& GetRedrawEvent() override { return m_redrawEvent; }

protected:
    virtual void DrawContent() = 0;
    void NotifyRedrawIfVisible();
    // Subscribed to whatever the object draws from.
    Core::TCommand<C3DObjectBase> m_redrawCommand;

private:
    float m_opacity = 1.0f;
    bool m_visible = true;
    std::array<float, 3> m_position{0.0f, 0.0f, 0.0f};
    Core::CEventProvider m_redrawEvent;
    std::list<std::unique_ptr<I3DObject>> m_children;
};

// A group: draws only its children.
class C3DCompositeObject : public C3DObjectBase
{
protected:
    void DrawContent() override {}
};

} // namespace Tessik::GUI::OpenGL

namespace Tessik::Graphics {

// Two colours as hue (0 to 6), saturation (0 to 1) and value (0 to 255), interpolated linearly.
class CHSVGradient
{
public:
    struct RGB
    {
        double r = 0.0, g = 0.0, b = 0.0;
    };
    CHSVGradient();
    void SetLowColor(const Core::CColor& color);
    void SetHighColor(const Core::CColor& color);
    // t = 0 the low colour, 1 the high one; components 0 to 1.
    RGB GetColorAt(double t) const;

private:
    struct HSV
    {
        double h = 0.0, s = 0.0, v = 0.0;
    };
    static HSV ToHSV(const Core::CColor& color);
    HSV m_low, m_high;
};

} // namespace Tessik::Graphics

namespace Tessik::DataModel::GUIWidgets {

enum E3DDrawStyle
{
    k3DDrawPoints = 0,
    k3DDrawWireframe = 1,
    k3DDrawSolid = 2
};

class C3DColorSurface : public GUI::OpenGL::C3DObjectBase
{
public:
    // The source may be null: a flat surface at 0 on axes without counts.
    explicit C3DColorSurface(GUI::OpenGL::ISurfacePositions* source);
    ~C3DColorSurface() override;
    void SetLowColor(const Core::CColor& color);
    void SetHighColor(const Core::CColor& color);
    void SetDrawStyle(int style);
    int GetDrawStyle() const { return m_drawStyle; }

protected:
    void DrawContent() override;

private:
    GUI::OpenGL::ISurfacePositions* m_source;
    Core::CColor m_lowColor{0, 0, 0};
    Core::CColor m_highColor{255, 255, 255};
    int m_drawStyle = k3DDrawSolid;
    Graphics::CHSVGradient m_gradient;
    std::vector<double> m_rowValues;
    std::vector<Graphics::CHSVGradient::RGB> m_rowColors;
};

class C3DGrid : public GUI::OpenGL::C3DObjectBase
{
public:
    // Each source may be null: an axis from 0 to 1 with its default at 0.
    C3DGrid(GUI::OpenGL::IAxisPositions* x, GUI::OpenGL::IAxisPositions* y, GUI::OpenGL::IAxisPositions* z);
    ~C3DGrid() override;

protected:
    void DrawContent() override;

private:
    std::array<GUI::OpenGL::IAxisPositions*, 3> m_axes;
};

class C3DXYZCurves : public GUI::OpenGL::C3DObjectBase
{
public:
    // Each source may be null: a curve at 0 on an axis from 0 to 1.
    C3DXYZCurves(GUI::OpenGL::ICurvePositions* xCurve, GUI::OpenGL::ICurvePositions* yCurve);
    ~C3DXYZCurves() override;
    void SetColor(const Core::CColor& color);
    void SetPositionsCount(int count);
    int GetPositionsCount() const { return m_positionsCount; }

protected:
    void DrawContent() override;

private:
    GUI::OpenGL::ICurvePositions* m_xCurve;
    GUI::OpenGL::ICurvePositions* m_yCurve;
    Core::CColor m_color{0, 0, 0};
    int m_positionsCount = 1024;
};

} // namespace Tessik::DataModel::GUIWidgets
