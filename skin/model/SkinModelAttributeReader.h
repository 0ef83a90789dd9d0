// The attribute groups that element handlers share, the model's and the widgets' alike: each reader copies one
// group of attributes into a target and, when the skin uses its identifier, publishes a derived parameter or
// string bound to the target.
#pragma once

#include "core/CharString.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/EnumToText.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/StringInfo.h"
#include "skin/model/SkinModelBuildContext.h"
#include "skin/parser/SkinModel.h"

namespace Tessik::Core {
class IEnable;
class IEventProvider;
class IRefreshTime;
} // namespace Tessik::Core

namespace Tessik::DataModel {
class IReverse;
namespace Objects {
class CParamValueToText;
class CParamDataToText;
} // namespace Objects
} // namespace Tessik::DataModel

namespace Tessik::AppEngine {

class CSkinModelAttributeReader : public CSkinModelBuildContext
{
public:
    // A null prefix counts as empty.
    bool ParseEnabledAttribute(Core::IEnable& target, const Attributes& attributes, const char* prefix = nullptr);
    bool ParseReverseAttribute(DataModel::IReverse& target, const Attributes& attributes, const char* prefix = nullptr);
    bool ParseRefreshTimeAttribute(Core::IRefreshTime& target, const Attributes& attributes,
                                   const char* name = nullptr);
    bool ParseObjectInfo(DataModel::IObjectInfo& target, const Attributes& attributes, const char* prefix = nullptr);
    bool ParseSubObjectInfo(DataModel::IObjectInfo& target, const Attributes& attributes, const char* name);
    bool ParseSubParamInfo(DataModel::Objects::IParamInfo& target, const Attributes& attributes, const char* name);
    bool ParseParamInfo(DataModel::Objects::IParamInfo& target, const Attributes& attributes,
                        const char* prefix = nullptr);
    bool ParseValueFormat(DataModel::Objects::CParamValueToText& target, const Attributes& attributes,
                          const char* prefix = nullptr);
    bool ParseParamDataToText(DataModel::Objects::CParamDataToText& target, const Attributes& attributes,
                              const char* prefix = nullptr);
    bool ParseStringInfo(DataModel::Objects::IStringInfo& target, const Attributes& attributes,
                         const char* prefix = nullptr);
    void RegisterPersistenceAndExposure(const char* id, const Attributes& attributes);
    // A boolean parameter named id over a flag of the target: texts names its two values, the sub-object
    // attributes of name describe it, and the event, when given, announces the flag's changes (an object's
    // enabled, reverse, a link's mode, a history's pause; defined below).
    template <class Target, class Getter, class Setter>
    bool PublishFlag(const Core::CCharString& id, const Attributes& attributes, const char* name, const char* texts,
                     Target& target, Getter getter, Setter setter, Core::IEventProvider* event = nullptr);

    // Colour and font objects of widgets and drawers (defined in SkinModelFactoryColors.h).
    template <class T, class GetColor, class SetColor>
    bool ExposeColor(const char* base, const Attributes& attributes, T* target, GetColor getter, SetColor setter,
                     Core::IEventProvider* event = nullptr);
    template <class T>
    bool ExposeFont(double scale, const char* id, const Attributes& attributes, T* target);

    // The element's "id" followed by ".", the prefix and the base, or empty when the element has no id or the
    // skin does not use that identifier.
    Core::CCharString UsedDerivedId(const Attributes& attributes, const char* prefix, const char* base) const;
    // A derived parameter's description: its identifier as name, the attributes under name, then the fixed
    // range, default and type.
    bool DescribeDerivedParam(DataModel::Objects::CParamInfo& info, const Core::CCharString& id,
                              const Attributes& attributes, const char* name, double min, double max,
                              double defaultValue, int type);

protected:
    using CSkinModelBuildContext::CSkinModelBuildContext;
    ~CSkinModelAttributeReader() = default;

private:
    void WarnEnumerationRange(bool maxGiven, const DataModel::Objects::IParamInfo& target, int separators);
    // Reads the sub-parameter attributes of the name into the description, copies it into the wrapper and
    // publishes the wrapper as a parameter.
    template <class W>
    bool PublishDescribedParam(const char* id, const Attributes& attributes, const char* name,
                               DataModel::Objects::CParamInfo& info, W* wrapper);
};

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
