// A hosted VST 3 plug-in's state as a ".vstpreset" file, written and read by the SDK's preset file code.
#pragma once

#include "core/CharString.h"
#include "pluginhost/HostedPluginParts.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace Tessik::Audio::VST3Host {

class CVST3PresetFile : public virtual System::IFileLoader, public virtual System::IFileSaver
{
public:
    // Neither plug-in interface is counted here: the adapter holds them.
    CVST3PresetFile(const Steinberg::TUID classId, Steinberg::Vst::IComponent* component,
                    Steinberg::Vst::IEditController* controller);

    const char* GetFileFilter() const override { return "*.vstpreset"; }
    const char* GetDefaultFolder() const override { return m_defaultFolder.GetCString(); }
    bool Load(const char* path) override;
    bool Save(const char* path) override;

    // The adapter's tear-down: afterwards Load and Save answer false.
    void ForgetPlugin();

private:
    Steinberg::Vst::IComponent* m_component;
    Steinberg::Vst::IEditController* m_controller;
    Steinberg::TUID m_classId;
    Core::CCharString m_defaultFolder;
};

} // namespace Tessik::Audio::VST3Host
