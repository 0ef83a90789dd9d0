// Whether a hosted plug-in is created so that the system scales its editor (the values of the module
// formats offer it).
#pragma once

#include "core/TypeInfo.h"

namespace Tessik::Audio::PluginHost {

class IPluginEditorScaling
{
public:
    static constexpr char InterfaceId[] = "{14377BD3-DEBC-4D60-BB7D-88B3D99E4930}";

    // A different flag reloads the plug-in.
    virtual void SetAutoScaleEditor(bool autoScale) = 0;
    virtual bool GetAutoScaleEditor() const = 0;
    virtual ~IPluginEditorScaling() = default;
};

} // namespace Tessik::Audio::PluginHost

template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::PluginHost::IPluginEditorScaling>
{
    static constexpr const char* Id = Tessik::Audio::PluginHost::IPluginEditorScaling::InterfaceId;
};
