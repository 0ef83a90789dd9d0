// Pieces of the objects a skin model derives from what it exposes: the description holders (".info",
// ".x_info" ...), the command behind ".ResetValue", and the interface identifier of parameter descriptions
// under which the holders answer.
#pragma once

#include "core/Command.h"
#include "core/DynamicObjectsDictionary.h"
#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/ObjectsGroup.h"
#include "datamodel/SurfaceInfo.h"
#include "skin/parser/SkinModelExposure.h"

template <>
struct Tessik::Runtime::TTypeId<Tessik::DataModel::Objects::IConstParamInfo>
{
    static constexpr char Id[] = "{D7691147-55E2-4AAD-B50A-05136110ACC9}";
    static constexpr char Name[] = "IConstParamInfo";
};

namespace Tessik::AppEngine {

// Holders that answer IConstParamInfo with the description itself (not copied, not owned), added owned to
// the dictionary: id.info of a parameter, id.x_info and id.y_info of a curve, also id.z_info of a surface.
// False when an identifier is taken; the axes stop at the first failure.
bool ExposeParamInfo(const DataModel::Objects::TIConstCaptureParam& param, const char* id,
                     Runtime::IDynamicObjectsDictionary& dictionary, const ISkinModelExposure* filter);
bool ExposeCurveAxisInfos(const DataModel::Objects::TIConstCaptureCurve& curve, const char* id,
                          Runtime::IDynamicObjectsDictionary& dictionary, const ISkinModelExposure* filter);
bool ExposeSurfaceAxisInfos(const DataModel::Objects::TIConstCaptureSurface& surface, const char* id,
                            Runtime::IDynamicObjectsDictionary& dictionary, const ISkinModelExposure* filter);

// Sets an object back to its description's default through its own setter, which decides about clamping,
// change events and capture. The object is not owned.
template <class O>
class TResetCommand : public virtual Core::ICommand
{
public:
    explicit TResetCommand(O* object) : m_object(object) {}

    void Execute() override
    {
        const auto& info = m_object->GetInfo();
        if constexpr (requires { info.GetDefaultValue(); })
            m_object->SetValue(info.GetDefaultValue());
        else
            m_object->SetValue(info.GetDefault());
    }

private:
    O* m_object;
};

// A group resets each member by the first kind it answers, nested groups recursively; read-only members,
// actions, collections and events stay as they are.
template <>
class TResetCommand<DataModel::Objects::IObjectsGroup> : public virtual Core::ICommand
{
public:
    explicit TResetCommand(DataModel::Objects::IObjectsGroup* group) : m_group(group) {}

    void Execute() override { Reset(*m_group); }
    static void Reset(DataModel::Objects::IObjectsGroup& group);

private:
    DataModel::Objects::IObjectsGroup* m_group;
};

} // namespace Tessik::AppEngine
