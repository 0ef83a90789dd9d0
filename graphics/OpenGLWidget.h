// The OpenGL widget that shows a scene in a perspective view: a viewpoint (translation, rotation and
// per-axis ratios, each translation and rotation with a default) that the mouse turns (arcball), pans
// (Control, or both buttons), zooms (the wheel) and resets (the right button). The scene itself is
// DrawScene's, drawn with the model transformation applied.
#pragma once

#include "datamodel/Capture.h"
#include "graphics/OpenGLWidgetBase.h"
#include "gui/NativeTargets.h"

#include <array>

namespace Tessik::GUI::OpenGL {

// Row after row, Rz(az) x Ry(ay) x Rx(ax); OpenGL, reading by columns, applies its transpose.
std::array<float, 16> ComposeRotation(float ax, float ay, float az);
std::array<float, 16> MultiplyMatrix(const std::array<float, 16>& a, const std::array<float, 16>& b);
// The inverse of ComposeRotation on a matrix as glGetFloatv reads it: rx, ry, rz.
std::array<float, 3> ExtractRotation(const std::array<float, 16>& m);

class COpenGLWidget : public COpenGLWidgetBase
{
public:
    COpenGLWidget();
    ~COpenGLWidget() override;

    IMouseTarget* GetMouseTarget() override { return &m_mouseTarget; }

    void SetTranslationX(float value) { SetTranslation(0, value); }
    void SetTranslationY(float value) { SetTranslation(1, value); }
    void SetTranslationZ(float value) { SetTranslation(2, value); }
    float GetTranslationX() const { return m_translation[0]; }
    float GetTranslationY() const { return m_translation[1]; }
    float GetTranslationZ() const { return m_translation[2]; }
    // Degrees; stored as radians.
    void SetRotationX(float degrees) { SetRotation(0, degrees); }
    void SetRotationY(float degrees) { SetRotation(1, degrees); }
    void SetRotationZ(float degrees) { SetRotation(2, degrees); }
    float GetRotationX() const { return ToDegrees(m_rotation[0]); }
    float GetRotationY() const { return ToDegrees(m_rotation[1]); }
    float GetRotationZ() const { return ToDegrees(m_rotation[2]); }
    void SetXRatio(float value) { SetRatio(0, value); }
    void SetYRatio(float value) { SetRatio(1, value); }
    void SetZRatio(float value) { SetRatio(2, value); }
    float GetXRatio() const { return m_ratio[0]; }
    float GetYRatio() const { return m_ratio[1]; }
    float GetZRatio() const { return m_ratio[2]; }
    void SetDefaultTranslationX(float value) { m_defaultTranslation[0] = value; }
    void SetDefaultTranslationY(float value) { m_defaultTranslation[1] = value; }
    void SetDefaultTranslationZ(float value) { m_defaultTranslation[2] = value; }
    void SetDefaultRotationX(float degrees) { m_defaultRotation[0] = ToRadians(degrees); }
    void SetDefaultRotationY(float degrees) { m_defaultRotation[1] = ToRadians(degrees); }
    void SetDefaultRotationZ(float degrees) { m_defaultRotation[2] = ToRadians(degrees); }
    // Notifies all six events, also when nothing changed.
    void ResetView();

    Core::IEventProvider& GetTranslationXChangedEvent() { return m_events[0]; }
    Core::IEventProvider& GetTranslationYChangedEvent() { return m_events[1]; }
    Core::IEventProvider& GetTranslationZChangedEvent() { return m_events[2]; }
    Core::IEventProvider& GetRotationXChangedEvent() { return m_events[3]; }
    Core::IEventProvider& GetRotationYChangedEvent() { return m_events[4]; }
    Core::IEventProvider& GetRotationZChangedEvent() { return m_events[5]; }
    // Brackets every mouse gesture, so that what is bound to the viewpoint sees one edit.
    Core::ICapture& GetCapture() { return m_capture; }

protected:
    void ResizeGL() override;
    void PaintGL() override;
    // In model coordinates; the scene widget alone draws nothing.
    virtual void DrawScene() {}

private:
    class CMouseTarget : public GUI::CMouseTarget
    {
    public:
        explicit CMouseTarget(COpenGLWidget& owner);
        void OnLeftButtonDown(const IMouseEvent& event) override;
        void OnLeftButtonUp(const IMouseEvent& event) override;
        void OnRightButtonDown(const IMouseEvent& event) override;
        // Always handled: a drag in the view never starts drag and drop.
        bool OnMouseDrag(const IMouseEvent& event) override;
        void OnMouseWheel(const IMouseWheelEvent& event) override;

    private:
        struct Point
        {
            long x = 0, y = 0;
        };
        Point DevicePoint(const IMouseEvent& event) const;
        std::array<double, 3> UnprojectToPlane(const Point& point) const;
        std::array<double, 3> MapToSphere(const Point& point, double centreX, double centreY) const;

        bool m_dragging = false;
        Point m_last;
        COpenGLWidget& m_owner;
        // Of the gesture: read once per drag step.
        std::array<GLint, 4> m_viewport{};
        std::array<GLdouble, 16> m_projection{};
    };

    static float ToRadians(float degrees);
    static float ToDegrees(float radians);
    void SetTranslation(std::size_t axis, float value);
    void SetRotation(std::size_t axis, float degrees);
    void SetRatio(std::size_t axis, float value);
    Core::C2DSize DeviceWindowSize() const;

    std::array<float, 3> m_translation{0.0f, 0.0f, 0.0f};
    std::array<float, 3> m_defaultTranslation{0.0f, 0.0f, 0.0f};
    std::array<float, 3> m_ratio{1.0f, 1.0f, 1.0f};
    std::array<float, 3> m_rotation{0.0f, 0.0f, 0.0f};
    std::array<float, 3> m_defaultRotation{0.0f, 0.0f, 0.0f};
    CMouseTarget m_mouseTarget;
    // Translation x, y, z, then rotation x, y, z.
    std::array<Core::CEventProvider, 6> m_events;
    Core::CCapture m_capture;
};

} // namespace Tessik::GUI::OpenGL
