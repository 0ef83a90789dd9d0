// The on/off parameter the factory derives from a flag of an object (enabled, reverse, a link's mode, a
// history's pause) when the skin uses its identifier.
#pragma once

#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/EnumToText.h"
#include "skin/model/SkinModelFactory.h"

namespace Tessik::AppEngine {

template <class Target, class Getter, class Setter>
bool CSkinModelAttributeReader::PublishFlag(const Core::CCharString& id, const Attributes& attributes, const char* name,
                                            const char* texts, Target& target, Getter getter, Setter setter,
                                            Core::IEventProvider* event)
{
    using namespace DataModel::Objects;
    CParamInfo info;
    bool result = DescribeDerivedParam(info, id, attributes, name, 0, 1, (target.*getter)() ? 1 : 0, 0);
    info.SetValueToText(new CEnumToText(texts, 0), true);
    auto* wrapper =
        new DataModel::TCaptureValueWrapper<Target, IConstParamInfo, CParamInfo, bool>(&target, getter, setter, event);
    wrapper->GetWritableInfo().CopyFrom(info);
    result &= m_model->ExposeParam(id.GetCString(), static_cast<CParamForms::Object*>(wrapper), m_usedNames, 1);
    return result;
}

} // namespace Tessik::AppEngine
