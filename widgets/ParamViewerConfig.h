// The conversion between a parameter's value and a display position from 0 to 1 that every parameter
// widget and scale shares: response curve, log scale, the description's mapper, reversal, discrete
// positions and a zoom window. It follows the bound description's changes.
#pragma once

#include "core/Command.h"
#include "datamodel/CaptureObjectLink.h"
#include "datamodel/Connect.h"
#include "datamodel/ParamInfo.h"
#include "math/Functions.h"

namespace Tessik::DataModel::Controls {

// The mapping as widgets and scales see it. In CParamViewerConfig the general changed event also
// accompanies each zoom, zoom position, reversal and binding notification, so a listener that
// redraws on any change needs that one alone.
class IParamViewerConfig : public virtual IReverse
{
public:
    virtual const Objects::IConstParamInfo* GetParamInfo() const = 0;
    // Shared functions, never freed here.
    virtual void SetResponseFunctions(const Math::IFunction* positionToNormalised,
                                      const Math::IFunction* normalisedToPosition) = 0;
    virtual void SetResponseCurve(int index) = 0;
    virtual void SetLogScale(bool logScale) = 0;
    virtual void SetUseParamMapper(bool use) = 0;
    // 1 shows the whole axis; CParamViewerConfig raises smaller values to 1.
    virtual void SetZoom(double zoom) = 0;
    virtual double GetZoom() const = 0;
    // Places the window: 0 at the start of the axis, 1 at its end. It has no visible effect at
    // zoom 1.
    virtual void SetZoomPosition(double position) = 0;
    virtual double GetZoomPosition() const = 0;
    virtual void SetZoomRefinesPositions(bool refines) = 0;
    virtual bool GetZoomRefinesPositions() const = 0;
    // Above 1, the refined grid grows in powers of this base; otherwise it follows the whole part
    // of the zoom.
    virtual void SetZoomPositionsBase(int base) = 0;
    // Limits how far zooming refines the grid; -1 lifts the limit.
    virtual void SetMaxPositionsFactor(int factor) = 0;
    // -1 asks for no quantisation, which a description with a natural count answers with that
    // count instead.
    virtual void SetPositionsCount(int count) = 0;
    virtual int GetPositionsCount() const = 0;
    virtual int GetEffectivePositionsCount() const = 0;
    // May be fractional, and is -1 while positions are not quantised.
    virtual double GetVisiblePositionsCount() const = 0;
    virtual void ResetPositionsCount() = 0;
    virtual double GetDefaultValuePosition(bool clamp) const = 0;
    virtual double GetRangeStartPosition(bool clamp) const = 0;
    virtual double GetRangeEndPosition(bool clamp) const = 0;
    // Without clamping, a value outside the zoom window gives a position below 0 or above 1.
    virtual double ValueToPosition(double value, bool clamp) const = 0;
    // Gives 0 without a description, whereas ValueToPosition goes on working from the cached
    // range.
    virtual double PositionToValue(double position) const = 0;
    virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual Core::IEventProvider& GetZoomChangedEvent() = 0;
    virtual Core::IEventProvider& GetZoomPositionChangedEvent() = 0;
    virtual Core::IEventProvider& GetParamRangeChangedEvent() = 0;
    ~IParamViewerConfig() override = default;
};

// Everything PositionToValue reads, so that a table of its answers can tell when it is out of date.
struct CPositionMappingKey
{
    // Compared by address, so a change inside the same description shows only through the numbers
    // below.
    const void* info = nullptr;
    const void* response = nullptr;
    double infoMin = 0, infoMax = 0;
    int infoType = 0;
    double zoomOffset = 0, inverseZoom = 0;
    int count = 0;
    bool reversed = false;
    bool logScale = false;
    // The range as the config cached it; infoMin and infoMax are read from the description when
    // the key is filled.
    double min = 0, max = 0, ratio = 0;

    // Doubles are compared exactly, and a key that holds a NaN does not even equal itself.
    bool operator==(const CPositionMappingKey&) const = default;
};

// Holds the description and the response functions by bare pointer and owns neither. A description
// must outlive its binding, because rebinding, disconnecting and destruction all unsubscribe from
// it.
class CParamViewerConfig : public virtual IParamViewerConfig, public virtual IReverse, public virtual Core::IDisconnect
{
public:
    explicit CParamViewerConfig(const Objects::IConstParamInfo* info = nullptr);
    ~CParamViewerConfig() override;
    // The subscription is tied to the address of m_infoChanged, which in turn points back at this
    // object, so a copy would share the description without hearing of its changes.
    CParamViewerConfig(const CParamViewerConfig&) = delete;
    CParamViewerConfig& operator=(const CParamViewerConfig&) = delete;

    // Moves the subscription to the new description; null keeps the caches and fires nothing.
    void SetParamInfo(const Objects::IConstParamInfo* info);

    const Objects::IConstParamInfo* GetParamInfo() const override { return m_info; }
    void SetResponseFunctions(const Math::IFunction* positionToNormalised,
                              const Math::IFunction* normalisedToPosition) override;
    void SetResponseCurve(int index) override;
    void SetLogScale(bool logScale) override;
    void SetUseParamMapper(bool use) override;
    void SetZoom(double zoom) override;
    double GetZoom() const override { return m_zoom; }
    void SetZoomPosition(double position) override;
    double GetZoomPosition() const override { return m_zoomPosition; }
    void SetZoomRefinesPositions(bool refines) override;
    bool GetZoomRefinesPositions() const override { return m_zoomRefinesPositions; }
    void SetZoomPositionsBase(int base) override;
    void SetMaxPositionsFactor(int factor) override;
    void SetPositionsCount(int count) override;
    int GetPositionsCount() const override { return m_positionsCount; }
    int GetEffectivePositionsCount() const override;
    double GetVisiblePositionsCount() const override;
    void ResetPositionsCount() override;
    double GetDefaultValuePosition(bool clamp) const override;
    double GetRangeStartPosition(bool clamp) const override;
    double GetRangeEndPosition(bool clamp) const override;
    double ValueToPosition(double value, bool clamp) const override;
    // ValueToPosition over a run, with the mapping's state read once; positions may be values itself.
    void ValuesToPositions(const double* values, double* positions, int count, bool clamp) const;
    double PositionToValue(double position) const override;
    Core::IEventProvider& GetChangedEvent() override { return m_changed; }
    Core::IEventProvider& GetZoomChangedEvent() override { return m_zoomChanged; }
    Core::IEventProvider& GetZoomPositionChangedEvent() override { return m_zoomPositionChanged; }
    Core::IEventProvider& GetParamRangeChangedEvent() override { return m_rangeChanged; }

    void SetReverse(bool reverse) override;
    bool IsReverse() const override { return m_reversed; }
    Core::IEventProvider& GetReverseChangedEvent() override { return m_reverseChanged; }

    void Disconnect() override;

    // 2 for types 0 and 3, maximum minus minimum plus 1 for type 1, and -1 where no such count
    // exists.
    int GetNaturalPositionsCount() const;
    // False when the mapping goes through the description's own mapper, whose state is not ours to see.
    bool GetPositionMappingKey(CPositionMappingKey& key) const;
    // At least 1, and exactly 1 while refinement is off.
    double GetZoomMultiplier() const;

protected:
    // Stores the count, limited to what a discrete description allows; fires nothing.
    virtual void SetPositionsCountClamped(int count);

private:
    // Runs on binding and on each change the description reports; fires m_changed even when the
    // numbers came out the same.
    void UpdateFromParamInfo();
    void NormaliseValues(const double* values, double* normalised, int count) const;
    // The inverse of NormaliseValues for one position; it does not undo the response function,
    // which the caller applies first.
    double DenormalisePosition(double normalised) const;
    bool UsesLogScale() const;

    // The count before refinement by zoom: -1 while not quantised, otherwise at least 1.
    int m_positionsCount = -1;
    bool m_reversed = false;
    bool m_logScale = false;
    // m_infoChanged is subscribed to this description for as long as the pointer is set.
    const Objects::IConstParamInfo* m_info = nullptr;
    Core::CEventProvider m_reverseChanged;
    Core::CEventProvider m_zoomChanged;
    Core::CEventProvider m_zoomPositionChanged;
    Core::CEventProvider m_changed;
    Core::CEventProvider m_rangeChanged;
    // Read by PositionToValue alone; ValuesToPositions uses the other one.
    const Math::IFunction* m_positionToNormalised = nullptr;
    const Math::IFunction* m_normalisedToPosition = nullptr;
    double m_zoom = 1.0;
    double m_zoomPosition = 0.0;
    double m_positionsBase = 1.0;
    double m_maxPositionsFactor = -1.0;
    // Until a first description is bound the range and its inverse are 0, so finite values
    // normalise to 0.
    double m_min = 0;
    double m_max = 0;
    double m_inverseRange = 0;
    // Stays 0 when the minimum is 0 or equals the maximum.
    double m_inverseLogRatio = 0;
    double m_ratio = 1.0;
    // (m_zoom - 1) * m_zoomPosition, so both setters must refresh it.
    double m_zoomOffset = 0;
    double m_inverseZoom = 1.0;
    // Initialised before the constructor's body runs, so it is ready when SetParamInfo subscribes
    // it.
    Core::TCommand<CParamViewerConfig> m_infoChanged{this, &CParamViewerConfig::UpdateFromParamInfo};
    bool m_zoomRefinesPositions = false;
    // On from the start, so the description's mapper shapes the axis unless a log scale applies.
    bool m_useParamMapper = true;
};

} // namespace Tessik::DataModel::Controls
