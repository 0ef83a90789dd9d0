// The bindings of a plot to a model curve (y = f(x)) or surface (z = f(x, y)): one viewer configuration per
// axis, sourced from the model's axis descriptions, and the curve's and axes' events merged into changed,
// axes changed and zoom changed.
#pragma once

#include "datamodel/CaptureCurve.h"
#include "widgets/ParamViewerConfig.h"

namespace Tessik::DataModel::Controls {

// The capture base is virtual so that an implementation which also inherits it from the shared
// template has a single one, and the template's capture methods serve this interface too.
class ICurveViewer : public virtual Core::IConstCapture
{
public:
    // In CCurveViewer this sets a flag and raises the axes changed event, then the changed event.
    // The configurations are not swapped: X stays the curve's argument and Y its value, so whoever
    // draws must consult IsVertical.
    virtual void SetVertical(bool vertical) = 0;
    virtual bool IsVertical() const = 0;
    virtual IParamViewerConfig& GetXAxisConfig() = 0;
    virtual const IParamViewerConfig& GetXAxisConfig() const = 0;
    virtual IParamViewerConfig& GetYAxisConfig() = 0;
    virtual const IParamViewerConfig& GetYAxisConfig() const = 0;
    // Null while nothing is bound, so check it before use.
    virtual const Objects::TIConstCaptureCurve* GetCurve() const = 0;
    // The value axis position of the curve at an X axis position.
    virtual double GetYPositionAt(double xPosition, bool clamp) const = 0;
    virtual void ResetPositionsCounts() = 0;
    // In CCurveViewer, raised when the curve's value changes, when a curve is connected and after
    // an axes change. Zoom changes are not forwarded here; they need the zoom listener below.
    virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual Core::IEventProvider& GetAxesChangedEvent() = 0;
    virtual Core::IEventProvider& GetZoomChangedEvent() = 0;
};

// The counterpart for two arguments: X and Y are inputs, Z is the value axis, and there is no
// orientation to set.
class ISurfaceViewer : public virtual Core::IConstCapture
{
public:
    virtual IParamViewerConfig& GetXAxisConfig() = 0;
    virtual const IParamViewerConfig& GetXAxisConfig() const = 0;
    virtual IParamViewerConfig& GetYAxisConfig() = 0;
    virtual const IParamViewerConfig& GetYAxisConfig() const = 0;
    virtual IParamViewerConfig& GetZAxisConfig() = 0;
    virtual const IParamViewerConfig& GetZAxisConfig() const = 0;
    virtual double GetZPositionAt(double xPosition, double yPosition, bool clamp) const = 0;
    virtual void ResetPositionsCounts() = 0;
    virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual Core::IEventProvider& GetAxesChangedEvent() = 0;
    virtual Core::IEventProvider& GetZoomChangedEvent() = 0;
    virtual const Objects::TIConstCaptureSurface* GetSurface() const = 0;
};

// What the two bindings share: the axes, the merged events and the listeners on the model object.
template <int Axes>
class TFunctionViewerBase : public virtual Core::IConstCapture
{
public:
    TFunctionViewerBase();
    ~TFunctionViewerBase() override;
    // The commands below hold this object's address and are registered by their own, so a copied
    // set would still call the original and would not be registered anywhere.
    TFunctionViewerBase(const TFunctionViewerBase&) = delete;
    TFunctionViewerBase& operator=(const TFunctionViewerBase&) = delete;

    // The capture events are the binding's own, relayed from the model. Listeners can thus
    // subscribe through a const reference, and stay subscribed when another object is bound.
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCapture; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCapture; }
    // Asked of the model at the moment of the call, with no state kept here; an unbound viewer
    // counts as not captured.
    bool IsCaptured() const override { return m_object != nullptr && m_object->IsCaptured(); }

protected:
    // Moves the three model listeners to the object (or none); the axes are the caller's.
    void Attach(const Core::IConstCapture* object, const Core::IValueChangedEventProvider* values);
    void ResetAxes();
    void FireAxesChanged();

    // Inputs first, value axis last: X, Y for a curve and X, Y, Z for a surface. Index 1 is
    // therefore the value axis of a curve but an input of a surface.
    CParamViewerConfig m_axes[Axes];
    mutable Core::CEventProvider m_changed;
    mutable Core::CEventProvider m_beginCapture;
    mutable Core::CEventProvider m_endCapture;
    Core::CEventProvider m_axesChanged;
    Core::CEventProvider m_zoomChanged;

private:
    void OnValueChanged() { m_changed.Notify(); }
    void OnBeginCapture() { m_beginCapture.Notify(); }
    void OnEndCapture() { m_endCapture.Notify(); }
    void OnZoomChanged() { m_zoomChanged.Notify(); }

    // One model object seen through two interfaces, set together by Attach and not owned. Attach
    // calls into the old object to remove the listeners, so the object must stay alive until
    // another is bound, it is disconnected or the viewer is destroyed.
    const Core::IConstCapture* m_object = nullptr;
    const Core::IValueChangedEventProvider* m_values = nullptr;
    // Registered by address, so the same members must be passed when removing them.
    Core::TCommand<TFunctionViewerBase> m_valueCommand{this, &TFunctionViewerBase::OnValueChanged};
    Core::TCommand<TFunctionViewerBase> m_beginCommand{this, &TFunctionViewerBase::OnBeginCapture};
    Core::TCommand<TFunctionViewerBase> m_endCommand{this, &TFunctionViewerBase::OnEndCapture};
    // Shared by the axes, so its handler cannot tell which of them changed.
    Core::TCommand<TFunctionViewerBase> m_axisCommand{this, &TFunctionViewerBase::FireAxesChanged};
    Core::TCommand<TFunctionViewerBase> m_zoomCommand{this, &TFunctionViewerBase::OnZoomChanged};
};

// Adds the typed curve and the orientation to the shared base. The base holds the listeners, while
// this class chooses which description feeds which axis and does the evaluation.
class CCurveViewer : public TFunctionViewerBase<2>,
                     public virtual ICurveViewer,
                     public virtual Core::TIConnect<const Objects::TIConstCaptureCurve>,
                     public virtual Core::IDisconnect
{
public:
    explicit CCurveViewer(const Objects::TIConstCaptureCurve* curve = nullptr);
    ~CCurveViewer() override;

    // Replaces any curve bound before; null unbinds and clears the axes' descriptions. The axis
    // configuration objects themselves stay the same, so references to them held by drawers remain
    // valid.
    void Connect(const Objects::TIConstCaptureCurve* curve) override;
    void Disconnect() override { Connect(nullptr); }

    void SetVertical(bool vertical) override;
    bool IsVertical() const override { return m_vertical; }
    IParamViewerConfig& GetXAxisConfig() override { return m_axes[0]; }
    const IParamViewerConfig& GetXAxisConfig() const override { return m_axes[0]; }
    IParamViewerConfig& GetYAxisConfig() override { return m_axes[1]; }
    const IParamViewerConfig& GetYAxisConfig() const override { return m_axes[1]; }
    const Objects::TIConstCaptureCurve* GetCurve() const override { return m_curve; }
    double GetYPositionAt(double xPosition, bool clamp) const override;
    // The same in two halves, for callers that keep the X values of fixed positions; for a run of them the
    // curve and the value axis are each asked once.
    double GetYPositionOfValue(double xValue, bool clamp) const;
    // Both arrays must hold count elements. Without a curve, the positions are filled with the Y
    // axis's default value position and the X values are not read.
    void GetYPositionsOfValues(const double* xValues, double* positions, int count, bool clamp) const;
    // Taken from the X axis alone, as kept X values depend on neither the curve's value nor the Y
    // axis.
    bool GetXMappingKey(CPositionMappingKey& key) const { return m_axes[0].GetPositionMappingKey(key); }
    void ResetPositionsCounts() override { ResetAxes(); }
    Core::IEventProvider& GetChangedEvent() override { return m_changed; }
    Core::IEventProvider& GetAxesChangedEvent() override { return m_axesChanged; }
    Core::IEventProvider& GetZoomChangedEvent() override { return m_zoomChanged; }

private:
    // The same object as the base's pointer, kept with its full type because evaluation and the
    // axis descriptions need more than the capture interface. Connect must update both.
    const Objects::TIConstCaptureCurve* m_curve = nullptr;
    bool m_vertical = false;
};

// Follows the curve binding's pattern with a third axis; positions on X and Y are converted
// separately before the surface is evaluated.
class CSurfaceViewer : public TFunctionViewerBase<3>,
                       public virtual ISurfaceViewer,
                       public virtual Core::TIConnect<const Objects::TIConstCaptureSurface>,
                       public virtual Core::IDisconnect
{
public:
    explicit CSurfaceViewer(const Objects::TIConstCaptureSurface* surface = nullptr);
    ~CSurfaceViewer() override;

    void Connect(const Objects::TIConstCaptureSurface* surface) override;
    void Disconnect() override { Connect(nullptr); }

    IParamViewerConfig& GetXAxisConfig() override { return m_axes[0]; }
    const IParamViewerConfig& GetXAxisConfig() const override { return m_axes[0]; }
    IParamViewerConfig& GetYAxisConfig() override { return m_axes[1]; }
    const IParamViewerConfig& GetYAxisConfig() const override { return m_axes[1]; }
    IParamViewerConfig& GetZAxisConfig() override { return m_axes[2]; }
    const IParamViewerConfig& GetZAxisConfig() const override { return m_axes[2]; }
    double GetZPositionAt(double xPosition, double yPosition, bool clamp) const override;
    void ResetPositionsCounts() override { ResetAxes(); }
    Core::IEventProvider& GetChangedEvent() override { return m_changed; }
    Core::IEventProvider& GetAxesChangedEvent() override { return m_axesChanged; }
    Core::IEventProvider& GetZoomChangedEvent() override { return m_zoomChanged; }
    const Objects::TIConstCaptureSurface* GetSurface() const override { return m_surface; }

private:
    // Set by Connect together with the base's pointer; null makes GetZPositionAt return its
    // fallback.
    const Objects::TIConstCaptureSurface* m_surface = nullptr;
};

} // namespace Tessik::DataModel::Controls
