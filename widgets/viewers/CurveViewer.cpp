/*
 * Keeps listeners on the bound model object and on the axes, and turns positions on the input axes
 * into a position on the value axis. Connect moves the listeners, then stores the typed pointer,
 * then hands the axes their descriptions. Queries go from position to model value, through the
 * function and back to a position; with nothing bound they return a fallback.
 */
#include "widgets/viewers/CurveViewer.h"

namespace Tessik::DataModel::Controls {

template <int Axes>
TFunctionViewerBase<Axes>::TFunctionViewerBase()
{
    for (CParamViewerConfig& axis : m_axes) {
        axis.GetChangedEvent().AddListener(m_axisCommand);
        axis.GetZoomChangedEvent().AddListener(m_zoomCommand);
    }
}

template <int Axes>
TFunctionViewerBase<Axes>::~TFunctionViewerBase()
{
    // The commands are members, so they must come off the model's and the axes' events before they
    // are destroyed.
    Attach(nullptr, nullptr);
    for (CParamViewerConfig& axis : m_axes) {
        axis.GetChangedEvent().RemoveListener(&m_axisCommand);
        axis.GetZoomChangedEvent().RemoveListener(&m_zoomCommand);
    }
}

template <int Axes>
void TFunctionViewerBase<Axes>::Attach(const Core::IConstCapture* object,
                                       const Core::IValueChangedEventProvider* values)
{
    // The listeners come off through the old pointers, which are lost once overwritten below.
    // Binding the same object again therefore leaves one registration of each command, not two.
    if (m_object != nullptr) {
        m_values->GetValueChangedEvent().RemoveListener(&m_valueCommand);
        m_object->GetBeginCaptureEvent().RemoveListener(&m_beginCommand);
        m_object->GetEndCaptureEvent().RemoveListener(&m_endCommand);
    }
    m_object = object;
    m_values = values;
    if (m_object != nullptr) {
        m_values->GetValueChangedEvent().AddListener(m_valueCommand);
        m_object->GetBeginCaptureEvent().AddListener(m_beginCommand);
        m_object->GetEndCaptureEvent().AddListener(m_endCommand);
    }
}

template <int Axes>
void TFunctionViewerBase<Axes>::ResetAxes()
{
    for (CParamViewerConfig& axis : m_axes)
        axis.ResetPositionsCount();
}

template <int Axes>
void TFunctionViewerBase<Axes>::FireAxesChanged()
{
    // A listener on the changed event alone also hears of axis changes, after the axes changed
    // event has gone out.
    m_axesChanged.Notify();
    m_changed.Notify();
}

// The member definitions live in this source file, so another number of axes links only if it is
// instantiated here too.
template class TFunctionViewerBase<2>;
template class TFunctionViewerBase<3>;

CCurveViewer::CCurveViewer(const Objects::TIConstCaptureCurve* curve)
{
    Connect(curve);
}

CCurveViewer::~CCurveViewer()
{
    Attach(nullptr, nullptr);
    m_curve = nullptr;
}

void CCurveViewer::Connect(const Objects::TIConstCaptureCurve* curve)
{
    Attach(curve, curve);
    // Set before the axes, so that a listener woken by an axis change reads the new curve.
    m_curve = curve;
    if (curve == nullptr) {
        for (CParamViewerConfig& axis : m_axes)
            axis.SetParamInfo(nullptr);
        return;
    }
    m_axes[0].SetParamInfo(&curve->GetInfo().GetXInfo());
    m_axes[1].SetParamInfo(&curve->GetInfo().GetYInfo());
    m_changed.Notify();
}

void CCurveViewer::SetVertical(bool vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    FireAxesChanged();
}

double CCurveViewer::GetYPositionAt(double xPosition, bool clamp) const
{
    if (m_curve == nullptr)
        return m_axes[1].GetDefaultValuePosition(true);
    // If the X axis maps position 0.5 to 10 and the curve is 4 at 10, the result is the Y axis
    // position of 4.
    return GetYPositionOfValue(m_axes[0].PositionToValue(xPosition), clamp);
}

double CCurveViewer::GetYPositionOfValue(double xValue, bool clamp) const
{
    double position;
    GetYPositionsOfValues(&xValue, &position, 1, clamp);
    return position;
}

void CCurveViewer::GetYPositionsOfValues(const double* xValues, double* positions, int count, bool clamp) const
{
    if (m_curve == nullptr) {
        const double position = m_axes[1].GetDefaultValuePosition(true);
        for (int i = 0; i < count; ++i)
            positions[i] = position;
        return;
    }
    // The buffer first holds the curve's values and is then converted in place, so no second array
    // is needed.
    m_curve->GetValue().Evaluate(xValues, positions, count);
    m_axes[1].ValuesToPositions(positions, positions, count, clamp);
}

CSurfaceViewer::CSurfaceViewer(const Objects::TIConstCaptureSurface* surface)
{
    Connect(surface);
}

CSurfaceViewer::~CSurfaceViewer()
{
    Attach(nullptr, nullptr);
    m_surface = nullptr;
}

void CSurfaceViewer::Connect(const Objects::TIConstCaptureSurface* surface)
{
    Attach(surface, surface);
    m_surface = surface;
    if (surface == nullptr) {
        for (CParamViewerConfig& axis : m_axes)
            axis.SetParamInfo(nullptr);
        return;
    }
    m_axes[0].SetParamInfo(&surface->GetInfo().GetXInfo());
    m_axes[1].SetParamInfo(&surface->GetInfo().GetYInfo());
    m_axes[2].SetParamInfo(&surface->GetInfo().GetZInfo());
}

double CSurfaceViewer::GetZPositionAt(double xPosition, double yPosition, bool clamp) const
{
    // Unbound gives 0.0 whatever the arguments; otherwise clamp reaches the Z conversion alone.
    if (m_surface == nullptr)
        return 0.0;
    const double z = m_surface->GetValue()(m_axes[0].PositionToValue(xPosition), m_axes[1].PositionToValue(yPosition));
    return m_axes[2].ValueToPosition(z, clamp);
}

} // namespace Tessik::DataModel::Controls
