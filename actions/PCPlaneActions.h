// "PCProject" puts the current parameter values on the plane of an analysis; "PCSynthesize" turns a plane
// position back into parameter values interpolated from the surrounding presets. A drag of x or y keeps
// every target parameter in one edit gesture.
#pragma once

#include "core/Command.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "skin/model/CustomAction.h"

#include <string>
#include <vector>

namespace Tessik::AppEngine::ModelActions {

class CPCADataPropertyValue;

// What both actions bind: the analysis property, x and y, and the parameters in analysis order.
template <class XY>
class TPCPlaneAction : public CBaseCustomAction
{
public:
    explicit TPCPlaneAction(const Containers::IConstNamedAttributes& attributes);

    bool Bind(IAppModelConnect& connection) override;
    void Unbind() override;

protected:
    // The analysis when every required object is there, else null.
    const CPCADataPropertyValue* Analysis() const;

    std::vector<std::string> m_paramIds;
    std::string m_propertyId;
    std::string m_xParamId;
    std::string m_yParamId;
    DataModel::Objects::TIConstCaptureCustomProperty* m_property = nullptr;
    XY* m_x = nullptr;
    XY* m_y = nullptr;
    std::vector<DataModel::Objects::TICaptureParam*> m_params;
};

class CPCProjectAction : public TPCPlaneAction<DataModel::Objects::TICaptureParam>
{
public:
    using TPCPlaneAction::TPCPlaneAction;
    void Execute() override;
};

class CPCSynthesizeAction : public TPCPlaneAction<DataModel::Objects::TIConstCaptureParam>
{
public:
    explicit CPCSynthesizeAction(const Containers::IConstNamedAttributes& attributes);
    ~CPCSynthesizeAction() override { Unbind(); }

    void Execute() override;
    bool Bind(IAppModelConnect& connection) override;
    void Unbind() override;

private:
    void BeginParamsCapture();
    void EndParamsCapture();
    // Written only through Synthesize; the defaults of extra parameters too.
    void Write(DataModel::Objects::TICaptureParam& param, double position, bool useDefault) const;

    std::string m_closestParamId;
    bool m_ignoreLocked;
    DataModel::Objects::TICaptureParam* m_closest = nullptr;
    Core::TCommand<CPCSynthesizeAction> m_begin;
    Core::TCommand<CPCSynthesizeAction> m_end;
    int m_captureDepth = 0;
};

} // namespace Tessik::AppEngine::ModelActions
