// Projection onto and synthesis from the plane of an analysis.
#include "actions/PCPlaneActions.h"

#include "actions/ActionTexts.h"
#include "actions/PCAData.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/MetadataItems.h"
#include "math/ParamPositionMapper.h"

#include <algorithm>
#include <cmath>

namespace Tessik::AppEngine::ModelActions {

using DataModel::Objects::TICaptureParam;
using DataModel::Objects::TIConstCaptureCustomProperty;
using DataModel::Objects::TIConstCaptureParam;
using GUIActions::SplitText;
using GUIActions::TextOf;

namespace {

// Moves between parameter values and a point on the plane of a stored analysis. PCProject turns
// the bound parameters into one x and y; PCSynthesize goes the other way and writes the
// parameters. Both work in positions, the scale of the model's rows, and map back to values before
// writing. Both fetch the model through Analysis on each run and do nothing until the property, x
// and y are bound. PCSynthesize also listens to x and y, so it must be unbound before they go
// away.
double ToPosition(const TIConstCaptureParam& param, double value)
{
    const auto* mapper = param.GetInfo().GetPositionMapper();
    return mapper != nullptr ? mapper->ValueToPosition(value) : value;
}

double ToValue(const TIConstCaptureParam& param, double position)
{
    const auto* mapper = param.GetInfo().GetPositionMapper();
    return mapper != nullptr ? mapper->PositionToValue(position) : position;
}

// Missing metadata counts as unlocked, and any number but 0 as locked.
bool IsLocked(const TIConstCaptureParam& param)
{
    double locked = 0;
    return DataModel::ReadMetadataNumber(param.GetInfo().GetMetadata(), "locked", locked) && locked != 0;
}

} // namespace

template <class XY>
TPCPlaneAction<XY>::TPCPlaneAction(const Containers::IConstNamedAttributes& attributes)
    : m_paramIds(SplitText(TextOf(attributes, "param_ids"), ';', true)),
      m_propertyId(TextOf(attributes, "property_id")), m_xParamId(TextOf(attributes, "x_param_id")),
      m_yParamId(TextOf(attributes, "y_param_id"))
{
}

// The property, x and y are required. A parameter may be missing and then leaves a null at its
// index, because the index is its column in the analysis.
template <class XY>
bool TPCPlaneAction<XY>::Bind(IAppModelConnect& connection)
{
    m_property = FindTypedObject<TIConstCaptureCustomProperty>(connection, m_propertyId.c_str(), m_log, "property");
    m_x = FindTypedObject<XY>(connection, m_xParamId.c_str(), m_log, "param");
    m_y = FindTypedObject<XY>(connection, m_yParamId.c_str(), m_log, "param");
    m_params.clear();
    bool ignored = true;
    for (const std::string& id : m_paramIds)
        m_params.push_back(FindTypedObjectIfNamed<TICaptureParam>(connection, id.c_str(), m_log, "parameter", ignored));
    return m_property != nullptr && m_x != nullptr && m_y != nullptr;
}

template <class XY>
void TPCPlaneAction<XY>::Unbind()
{
    m_property = nullptr;
    m_x = nullptr;
    m_y = nullptr;
    m_params.clear();
}

template <class XY>
const CPCADataPropertyValue* TPCPlaneAction<XY>::Analysis() const
{
    if (m_property == nullptr || m_x == nullptr || m_y == nullptr)
        return nullptr;
    return static_cast<const CPCADataPropertyValue*>(
        m_property->GetValue().GetInterface(CPCADataPropertyValue::ClassId));
}

// The template's members are defined in this source file, so both forms are instantiated here: x
// and y writable for PCProject, read-only for PCSynthesize.
template class TPCPlaneAction<TICaptureParam>;
template class TPCPlaneAction<TIConstCaptureParam>;

void CPCProjectAction::Execute()
{
    const CPCADataPropertyValue* analysis = Analysis();
    if (analysis == nullptr)
        return;
    const int count = analysis->GetModel().GetVariablesCount();
    // Needs exactly one parameter per variable, and two variables at least to span a plane. A
    // parameter that was not found counts as position 0.
    if (count < 2 || static_cast<int>(m_params.size()) != count)
        return;
    Eigen::RowVectorXd values(count);
    for (int i = 0; i < count; ++i)
        values[i] = m_params[static_cast<size_t>(i)] != nullptr
                        ? ToPosition(*m_params[static_cast<size_t>(i)], m_params[static_cast<size_t>(i)]->GetValue())
                        : 0;
    double x = 0, y = 0;
    analysis->GetPlaneMap().Project(values, x, y);
    // The point is held to the unit square: 1.2 becomes 1, the far end of the parameter.
    x = std::max(std::min(x, 1.0), 0.0);
    y = std::max(std::min(y, 1.0), 0.0);
    m_x->BeginCapture();
    m_y->BeginCapture();
    m_x->SetValue(ToValue(*m_x, x));
    m_y->SetValue(ToValue(*m_y, y));
    m_x->EndCapture();
    m_y->EndCapture();
}

// Locked parameters are skipped when ignore_locked_params is absent or "true"; any other text
// makes them writable.
CPCSynthesizeAction::CPCSynthesizeAction(const Containers::IConstNamedAttributes& attributes)
    : TPCPlaneAction(attributes), m_closestParamId(TextOf(attributes, "closest_item_param_id")),
      m_ignoreLocked(attributes.GetValue("ignore_locked_params") == nullptr ||
                     TextOf(attributes, "ignore_locked_params") == "true"),
      m_begin(this, &CPCSynthesizeAction::BeginParamsCapture), m_end(this, &CPCSynthesizeAction::EndParamsCapture)
{
}

bool CPCSynthesizeAction::Bind(IAppModelConnect& connection)
{
    Unbind();
    const bool found = TPCPlaneAction::Bind(connection);
    bool ignored = true;
    m_closest = FindTypedObjectIfNamed<TICaptureParam>(connection, m_closestParamId.c_str(), m_log, "param", ignored);
    for (const TIConstCaptureParam* axis : {m_x, m_y})
        if (axis != nullptr) {
            axis->GetBeginCaptureEvent().AddListener(m_begin);
            axis->GetEndCaptureEvent().AddListener(m_end);
        }
    return found;
}

// The order matters: listeners are removed while m_x and m_y still point to the axes, and an open
// gesture is closed while m_params still lists its parameters. The base class clears them last.
void CPCSynthesizeAction::Unbind()
{
    for (const TIConstCaptureParam* axis : {m_x, m_y})
        if (axis != nullptr) {
            axis->GetBeginCaptureEvent().RemoveListener(&m_begin);
            axis->GetEndCaptureEvent().RemoveListener(&m_end);
        }
    // A gesture left open by an unbind mid-drag is closed.
    if (m_captureDepth > 0) {
        m_captureDepth = 1;
        EndParamsCapture();
    }
    m_closest = nullptr;
    TPCPlaneAction::Unbind();
}

// Captures nest through the counter. A drag of x raises it to 1 and opens the parameters; Execute
// within the drag goes to 2 and back without touching them, and the end of the drag closes them at
// 0.
void CPCSynthesizeAction::BeginParamsCapture()
{
    if (m_captureDepth++ == 0)
        for (TICaptureParam* param : m_params)
            if (param != nullptr)
                param->BeginCapture();
}

void CPCSynthesizeAction::EndParamsCapture()
{
    // An end without a begin, as when the action is bound in the middle of a drag, is ignored.
    if (m_captureDepth == 0)
        return;
    if (--m_captureDepth == 0)
        for (TICaptureParam* param : m_params)
            if (param != nullptr)
                param->EndCapture();
}

void CPCSynthesizeAction::Write(TICaptureParam& param, double position, bool useDefault) const
{
    if (m_ignoreLocked && IsLocked(param))
        return;
    const double defaultValue = param.GetInfo().GetDefault();
    if (useDefault) {
        param.SetValue(defaultValue);
        return;
    }
    double v = std::max(std::min(position, 1.0), 0.0);
    // Rounding noise near 0, 1 and the default is removed, so that the parameter lands there
    // exactly: 0.99999999995 becomes 1.
    if (v < 1e-10)
        v = 0;
    else if (v > 0.9999999999)
        v = 1;
    else if (std::fabs(ToPosition(param, defaultValue) - v) < 1e-10)
        v = ToPosition(param, defaultValue);
    param.SetValue(ToValue(param, v));
}

void CPCSynthesizeAction::Execute()
{
    const CPCADataPropertyValue* analysis = Analysis();
    if (analysis == nullptr)
        return;
    const int count = analysis->GetModel().GetVariablesCount();
    // With 5 variables and 7 parameters n is 5, and the last two get their defaults; with 3
    // parameters just those three are written.
    const size_t n = std::min(m_params.size(), static_cast<size_t>(std::max(count, 0)));
    if (n == 0)
        return;
    Eigen::RowVectorXd values = Eigen::RowVectorXd::Zero(count);
    const int result = analysis->GetPlaneMap().Synthesize(ToPosition(*m_x, m_x->GetValue()),
                                                          ToPosition(*m_y, m_y->GetValue()), values);
    // A negative result leaves the parameters as they are. Otherwise it is the number passed to
    // the closest-item parameter below.
    if (result < 0)
        return;
    BeginParamsCapture();
    for (size_t i = 0; i < m_params.size(); ++i)
        if (m_params[i] != nullptr)
            Write(*m_params[i], i < n ? values[static_cast<Eigen::Index>(i)] : 0, i >= n);
    EndParamsCapture();
    if (m_closest != nullptr)
        GUIActions::SetInCapture(*m_closest, result);
}

} // namespace Tessik::AppEngine::ModelActions
