// The bindings of a widget to a parameter: the read-only viewer, which keeps the parameter's display
// position, and the control, which also writes positions, resets, fine mode and gesture captures.
#pragma once

#include "core/Enable.h"
#include "datamodel/CaptureParam.h"
#include "widgets/ParamViewerConfig.h"

namespace Tessik::DataModel::Controls {

class IParamViewer
{
public:
    // Read-only: a viewer shows constant and derived parameters too.
    virtual Objects::TIConstCaptureParam* GetParam() const = 0;
    // The cached position, clamped to 0 to 1.
    virtual double GetPosition() const = 0;
    // Mirrors the parameter's captures, whoever makes them.
    virtual const Core::IConstCapture& GetParamCapture() const = 0;
    virtual bool IsValueOutOfRange() const = 0;
    virtual bool IsValueVisible() const = 0;
    // Fired when the cached position changed.
    virtual Core::IEventProvider& GetPositionChangedEvent() = 0;
    virtual ~IParamViewer() = default;
};

class CBaseParamViewer : public CParamViewerConfig, public virtual IParamViewer
{
public:
    explicit CBaseParamViewer(Objects::TIConstCaptureParam* param);
    ~CBaseParamViewer() override;

    // Moves the subscriptions and the description to the new parameter (or none).
    void SetParam(Objects::TIConstCaptureParam* param);

    Objects::TIConstCaptureParam* GetParam() const override { return m_param; }
    double GetPosition() const override { return m_position; }
    const Core::IConstCapture& GetParamCapture() const override { return m_captureState; }
    bool IsValueOutOfRange() const override;
    bool IsValueVisible() const override;
    Core::IEventProvider& GetPositionChangedEvent() override { return m_positionChanged; }
    void Disconnect() override { SetParam(nullptr); }

    // Recomputes the cached position and fires when it changed.
    virtual void UpdatePosition();

private:
    void OnBeginCapture() { m_captureState.BeginCapture(); }
    void OnEndCapture() { m_captureState.EndCapture(); }
    void Subscribe(bool add);

    Objects::TIConstCaptureParam* m_param = nullptr;
    double m_position = 0;
    Core::CCapture m_captureState;
    Core::CEventProvider m_positionChanged;
    Core::TCommand<CBaseParamViewer> m_valueCommand{this, &CBaseParamViewer::UpdatePosition};
    Core::TCommand<CBaseParamViewer> m_configCommand{this, &CBaseParamViewer::UpdatePosition};
    Core::TCommand<CBaseParamViewer> m_beginCommand{this, &CBaseParamViewer::OnBeginCapture};
    Core::TCommand<CBaseParamViewer> m_endCommand{this, &CBaseParamViewer::OnEndCapture};
};

class IParamControl : public virtual IParamViewer,
                      public virtual IParamViewerConfig,
                      public virtual Core::ICapture,
                      public virtual Core::IEnable
{
public:
    // Clamped to 0 to 1 and written as a value; a position that is not a finite number is ignored.
    virtual void SetPosition(double position) = 0;
    virtual void SetToDefault() = 0;
    virtual void SetFineMode(bool fine) = 0;
    virtual bool IsFineMode() const = 0;
    // At least 1.
    virtual void SetFineFactor(int factor) = 0;
    virtual int GetFineFactor() const = 0;
    virtual Objects::TICaptureParam* GetControlledParam() const = 0;
    // The keyboard controls multiply their page step by it.
    virtual double GetPageStepFactor() const = 0;
};

class CParamControl : public CBaseParamViewer,
                      public virtual IParamControl,
                      public virtual Core::TIConnect<Objects::TICaptureParam>
{
public:
    explicit CParamControl(Objects::TICaptureParam* param);
    ~CParamControl() override;

    void Connect(Objects::TICaptureParam* param) override;
    void Disconnect() override;

    void SetPosition(double position) override;
    void SetToDefault() override;
    void SetFineMode(bool fine) override;
    bool IsFineMode() const override { return m_fine; }
    void SetFineFactor(int factor) override;
    int GetFineFactor() const override { return m_fineFactor; }
    // The same object as the viewer's parameter, seen writable.
    Objects::TICaptureParam* GetParam() const override { return m_controlled; }
    Objects::TICaptureParam* GetControlledParam() const override { return m_controlled; }
    double GetPageStepFactor() const override { return m_pageStepFactor; }

    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCapture; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCapture; }
    bool IsCaptured() const override { return m_capturing; }
    void BeginCapture() override;
    void EndCapture() override;

    bool IsEnabled() const override { return m_enabled.IsEnabled(); }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enabled.GetEnableChangedEvent(); }
    void Enable(bool enable) override { m_enabled.Enable(enable); }

private:
    Objects::TICaptureParam* m_controlled = nullptr;
    bool m_fine = false;
    int m_fineFactor = 10;
    double m_pageStepFactor = 5.0;
    bool m_capturing = false;
    mutable Core::CEventProvider m_beginCapture;
    mutable Core::CEventProvider m_endCapture;
    Core::CEnable m_enabled;
};

} // namespace Tessik::DataModel::Controls
