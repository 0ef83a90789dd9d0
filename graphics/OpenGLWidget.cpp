/*
 * Keeps a viewpoint, turns it into the OpenGL model transformation at each paint and lets the
 * mouse edit it. The setters and the mouse target write the same translation, rotation and ratio
 * arrays, ask for a repaint and, ratios apart, notify; PaintGL reads those arrays on the next
 * paint. Angles are held in radians and matrices row after row, so a matrix passed to OpenGL acts
 * as its transpose. A drag needs a left press first, goes step by step from the last point and
 * relies on the projection that ResizeGL left in the context.
 */
#include "graphics/OpenGLWidget.h"

#include "gui/PlatformShims.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Tessik::GUI::OpenGL {

namespace {

// Below this length a vector counts as zero (about the float spacing near 1 times 8).
constexpr double kTinyLength = 4.37114e-05;

using Matrix = std::array<float, 16>;

Matrix Identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Stands in for the modelview when projecting, so points are worked out in eye space, where
// m_translation is measured.
const std::array<GLdouble, 16>& IdentityModelView()
{
    static const std::array<GLdouble, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return identity;
}

} // namespace

Matrix MultiplyMatrix(const Matrix& a, const Matrix& b)
{
    Matrix product{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[static_cast<std::size_t>(row * 4 + k)] * b[static_cast<std::size_t>(k * 4 + column)];
            product[static_cast<std::size_t>(row * 4 + column)] = sum;
        }
    return product;
}

// Element 8 of the product is -sin(ay); elements 9 and 10 are cos(ay) times the sine and cosine of
// ax, elements 4 and 0 the same for az. ExtractRotation reads exactly these cells, so a change of
// order or sign here must be matched there.
Matrix ComposeRotation(float ax, float ay, float az)
{
    const float cx = std::cos(ax), sx = std::sin(ax);
    const float cy = std::cos(ay), sy = std::sin(ay);
    const float cz = std::cos(az), sz = std::sin(az);
    Matrix rx = Identity(), ry = Identity(), rz = Identity();
    rx[5] = cx, rx[6] = -sx, rx[9] = sx, rx[10] = cx;
    ry[0] = cy, ry[2] = sy, ry[8] = -sy, ry[10] = cy;
    rz[0] = cz, rz[1] = -sz, rz[4] = sz, rz[5] = cz;
    return MultiplyMatrix(MultiplyMatrix(rz, ry), rx);
}

// ry stays within a quarter turn either way, so larger angles return as an equal rotation in other
// numbers: 120 degrees about y alone comes back as 60 about y with half turns about x and z.
std::array<float, 3> ExtractRotation(const Matrix& m)
{
    const float s = m[8];
    if (s != -1.0f && s != 1.0f) {
        const float ry = -std::asin(s);
        // cos(ry) is positive for any arcsine: the pairs keep their signs.
        return {std::atan2(m[9], m[10]), ry, std::atan2(m[4], m[0])};
    }
    // At a quarter turn cos(ry) is 0 and both pairs above vanish. Only the difference of the x and
    // z angles (s = -1) or their sum (s = 1) is still known; rx takes it all. For 50 about x, 20
    // about z and s = -1, rx is 30 degrees.
    const float ry = -s * std::numbers::pi_v<float> / 2;
    const float rx = s == -1.0f ? std::atan2(m[1], m[2]) : std::atan2(-m[1], -m[2]);
    return {rx, ry, 0.0f};
}

// The delegate is named through CWidget because the plain GetMouseTarget is overridden here and
// would make the target delegate to itself.
COpenGLWidget::COpenGLWidget() : COpenGLWidgetBase(true), m_mouseTarget(*this)
{
    // What the view does not handle itself behaves as for any native widget.
    m_mouseTarget.SetDelegate(CWidget::GetMouseTarget());
}

COpenGLWidget::~COpenGLWidget() = default;

float COpenGLWidget::ToRadians(float degrees)
{
    return static_cast<float>(static_cast<double>(degrees) * std::numbers::pi / 180.0);
}

float COpenGLWidget::ToDegrees(float radians)
{
    return static_cast<float>(static_cast<double>(radians) * 180.0 / std::numbers::pi);
}

// An equal value ends here, so a listener that writes the same value back causes no further
// repaint or event.
void COpenGLWidget::SetTranslation(std::size_t axis, float value)
{
    if (value == m_translation[axis])
        return;
    m_translation[axis] = value;
    InvalidateAll();
    m_events[axis].Notify();
}

// Compared as stored radians, after rounding to float. Rotation events follow the three
// translation events: axis 1 notifies m_events[4].
void COpenGLWidget::SetRotation(std::size_t axis, float degrees)
{
    const float radians = ToRadians(degrees);
    if (radians == m_rotation[axis])
        return;
    m_rotation[axis] = radians;
    InvalidateAll();
    m_events[3 + axis].Notify();
}

void COpenGLWidget::SetRatio(std::size_t axis, float value)
{
    if (value == m_ratio[axis])
        return;
    m_ratio[axis] = value;
    InvalidateAll();
}

// Writes the arrays directly rather than through the setters, so the first listener notified
// already finds the whole viewpoint reset. The ratios keep their values.
void COpenGLWidget::ResetView()
{
    m_rotation = m_defaultRotation;
    m_translation = m_defaultTranslation;
    InvalidateAll();
    for (Core::CEventProvider& event : m_events)
        event.Notify();
}

Core::C2DSize COpenGLWidget::DeviceWindowSize() const
{
    Core::C2DSize size;
    GetWindowSize(size, GetWindowHandle());
    return size;
}

void COpenGLWidget::ResizeGL()
{
    const GlFunctions& gl = Gl();
    const Core::C2DSize size = DeviceWindowSize();
    gl.Viewport(0, 0, size.width, size.height);
    // Perspective multiplies the current matrix; without the identity each resize would stack on
    // the last.
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    // A minimised window has no height: the aspect stays finite.
    const float aspect = static_cast<float>(size.width) / static_cast<float>(std::max(size.height, 1));
    gl.Perspective(45.0, aspect, 0.1f, 100.0);
    gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.ClearDepth(1.0);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.ShadeModel(GL_SMOOTH);
    // Smoothing puts edge coverage into alpha, so it needs the blending enabled above.
    gl.Enable(GL_LINE_SMOOTH);
    gl.Enable(GL_POINT_SMOOTH);
    gl.Enable(GL_POLYGON_SMOOTH);
    gl.Hint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    gl.Hint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    gl.Hint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    gl.Enable(GL_MULTISAMPLE);
}

void COpenGLWidget::PaintGL()
{
    const GlFunctions& gl = Gl();
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
    // A vertex meets these in reverse order: ratios along the model's own axes, then rotation,
    // then translation.
    gl.Translatef(m_translation[0], m_translation[1], m_translation[2]);
    gl.MultMatrixf(ComposeRotation(m_rotation[0], m_rotation[1], m_rotation[2]).data());
    gl.Scalef(m_ratio[0], m_ratio[1], m_ratio[2]);
    // DrawScene must leave the modelview selected and its stack balanced, or the pop below
    // restores the wrong matrix.
    DrawScene();
    gl.PopMatrix();
}

COpenGLWidget::CMouseTarget::CMouseTarget(COpenGLWidget& owner) : m_owner(owner)
{
}

// Rounds to the nearest device pixel: 101 at a scale of 1.5 becomes 152.
COpenGLWidget::CMouseTarget::Point COpenGLWidget::CMouseTarget::DevicePoint(const IMouseEvent& event) const
{
    Core::C2DPoint position;
    event.GetPosition(position);
    const double scale = m_owner.GetScaleFactor();
    return {std::lround(position.x * scale), std::lround(position.y * scale)};
}

// The capture opened here spans all drag steps until the button goes up.
void COpenGLWidget::CMouseTarget::OnLeftButtonDown(const IMouseEvent& event)
{
    m_owner.m_capture.BeginCapture();
    m_last = DevicePoint(event);
    m_dragging = true;
}

void COpenGLWidget::CMouseTarget::OnLeftButtonUp(const IMouseEvent&)
{
    m_dragging = false;
    m_owner.m_capture.EndCapture();
}

void COpenGLWidget::CMouseTarget::OnRightButtonDown(const IMouseEvent&)
{
    m_owner.m_capture.BeginCapture();
    m_owner.ResetView();
    m_owner.m_capture.EndCapture();
}

void COpenGLWidget::CMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    m_owner.m_capture.BeginCapture();
    const float step = event.IsKeyDown(kKeyShift) ? 0.03f : 0.3f;
    const float current = m_owner.m_translation[2];
    // A positive delta moves the scene away: from -5, a delta of 1 gives -5.3, or -5.03 with
    // Shift. At a limit nothing is repainted or notified.
    const float z = std::clamp(current - static_cast<float>(event.GetWheelDelta()) * step, -10.0f, 0.0f);
    if (z != current) {
        m_owner.m_translation[2] = z;
        m_owner.InvalidateAll();
        m_owner.m_events[2].Notify();
    }
    m_owner.m_capture.EndCapture();
}

// Follows the line of sight through the point to the plane z = tz. With near z -0.1, far z -100
// and tz -5, t is 4.9 / 99.9, about 0.049. The y passed in counts from the top while OpenGL counts
// from the bottom, so differences in y come out negated.
std::array<double, 3> COpenGLWidget::CMouseTarget::UnprojectToPlane(const Point& point) const
{
    const GlFunctions& gl = Gl();
    const double tz = m_owner.m_translation[2];
    std::array<GLdouble, 3> near{}, far{};
    const auto x = static_cast<GLdouble>(point.x), y = static_cast<GLdouble>(point.y);
    gl.UnProject(x, y, 0.0, IdentityModelView().data(), m_projection.data(), m_viewport.data(), &near[0], &near[1],
                 &near[2]);
    gl.UnProject(x, y, 1.0, IdentityModelView().data(), m_projection.data(), m_viewport.data(), &far[0], &far[1],
                 &far[2]);
    // A line parallel to the plane never meets it; equal results for both drag points mean no pan.
    if (near[2] == far[2])
        return {0.0, 0.0, tz};
    const auto t = static_cast<double>(static_cast<float>((near[2] - tz) / (near[2] - far[2])));
    return {near[0] + (far[0] - near[0]) * t, near[1] + (far[1] - near[1]) * t, tz};
}

// A point beyond the sphere is pulled to its rim: x = 2, y = 0 leaves z = 0 and yields (1, 0, 0).
// The zero vector returned for a tiny widget gives a zero axis in OnMouseDrag, hence no turn.
std::array<double, 3> COpenGLWidget::CMouseTarget::MapToSphere(const Point& point, double centreX, double centreY) const
{
    Core::C2DSize size;
    m_owner.GetSize(size);
    if (size.width <= 1 || size.height <= 1)
        return {0.0, 0.0, 0.0};
    const double x = (static_cast<double>(point.x) - centreX) * 2.0 / (size.width - 1);
    const double y = (static_cast<double>(point.y) - centreY) * -2.0 / (size.height - 1);
    const double rest = 1.0 - x * x - y * y;
    const double z = rest > 0.0 ? std::sqrt(rest) : 0.0;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length <= kTinyLength)
        return {0.0, 0.0, 0.0};
    return {x / length, y / length, z / length};
}

bool COpenGLWidget::CMouseTarget::OnMouseDrag(const IMouseEvent& event)
{
    if (!m_dragging)
        return true;
    const Point p = DevicePoint(event);
    const Core::C2DSize size = m_owner.DeviceWindowSize();
    const GlFunctions& gl = Gl();
    // The view state is read with the context current; without one the step changes nothing.
    if (size.width > 1 && size.height > 1 && m_owner.MakeCurrent()) {
        gl.GetIntegerv(GL_VIEWPORT, m_viewport.data());
        gl.GetDoublev(GL_PROJECTION_MATRIX, m_projection.data());
        // Project and UnProject work on the arrays just read, so the context can go before the
        // setters run listeners.
        m_owner.DoneCurrent();
        auto& translation = m_owner.m_translation;
        if (event.IsKeyDown(kKeyControl) || (event.IsButtonDown(kButtonLeft) && event.IsButtonDown(kButtonRight))) {
            const auto a = UnprojectToPlane(m_last);
            const auto b = UnprojectToPlane(p);
            m_owner.SetTranslationX(static_cast<float>(translation[0] + (b[0] - a[0])));
            // Subtracted because UnprojectToPlane negates differences in y.
            m_owner.SetTranslationY(static_cast<float>(translation[1] - (b[1] - a[1])));
        } else {
            GLdouble wx = 0.0, wy = 0.0, wz = 0.0;
            gl.Project(translation[0], translation[1], translation[2], IdentityModelView().data(), m_projection.data(),
                       m_viewport.data(), &wx, &wy, &wz);
            // Project counts y from the bottom, the mouse from the top: 300 in a height of 400
            // becomes 100.
            const double centreY = size.height - wy;
            const auto s0 = MapToSphere(m_last, wx, centreY);
            const auto s1 = MapToSphere(p, wx, centreY);
            // Rounding can push the product just past 1, where acos gives no number.
            const double dot = std::clamp(s0[0] * s1[0] + s0[1] * s1[1] + s0[2] * s1[2], -1.0, 1.0);
            const double angle = std::acos(dot);
            const std::array<double, 3> axis{s0[1] * s1[2] - s0[2] * s1[1], s0[2] * s1[0] - s0[0] * s1[2],
                                             s0[0] * s1[1] - s0[1] * s1[0]};
            const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
            // Equal or opposite points have no usable axis.
            if (length > kTinyLength && m_owner.MakeCurrent()) {
                auto& rotation = m_owner.m_rotation;
                std::array<float, 16> m{};
                gl.MatrixMode(GL_MODELVIEW);
                gl.PushMatrix();
                gl.LoadIdentity();
                // OpenGL serves as the matrix calculator. The new turn is multiplied in before the
                // old rotation, so it acts about the axes of the view, not of the model.
                gl.Rotatef(static_cast<float>(angle * 180.0 / std::numbers::pi), static_cast<float>(axis[0] / length),
                           static_cast<float>(axis[1] / length), static_cast<float>(axis[2] / length));
                gl.MultMatrixf(ComposeRotation(rotation[0], rotation[1], rotation[2]).data());
                gl.GetFloatv(GL_MODELVIEW_MATRIX, m.data());
                rotation = ExtractRotation(m);
                gl.PopMatrix();
                m_owner.DoneCurrent();
                m_owner.InvalidateAll();
                for (std::size_t i = 3; i < 6; ++i)
                    m_owner.m_events[i].Notify();
            } else {
                m_owner.DoneCurrent();
            }
        }
    } else {
        // Also releases the device context that a failed MakeCurrent took.
        m_owner.DoneCurrent();
    }
    // Moves on even when the step changed nothing, so the next one does not jump.
    m_last = p;
    return true;
}

} // namespace Tessik::GUI::OpenGL
