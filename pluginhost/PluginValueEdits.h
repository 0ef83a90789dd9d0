// New values of the hosted-plug-in property, each stored as one undo step: edited clones of the current
// value (processing options, oversampling), copies reloaded from its saved state (the editor's auto-scale
// switch), and the host's audio set-up a new value is connected with.
#pragma once

#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/PluginActionObjects.h"

#include <memory>

namespace Tessik::Audio::PluginHost {

class CPluginValueEdits
{
public:
    // bound outlives the edits.
    explicit CPluginValueEdits(const CPluginActionObjects& bound) : m_bound(bound) {}

    // The value stored in the plug-in property as one undo step; the property is bound.
    void StoreValue(const DataModel::Objects::IDynamicPropertyValue& value);
    // A new value of the property's class restored from the current one's saved state; null when that fails.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> ReloadedCopy() const;
    // The audio set-up of the bound rate, block size, channel and bus parameters.
    AudioInitInfo GetAudioSetup() const;

    // The menu's commands; each does nothing when the property is not bound or its value has no such option.
    void ToggleSuspendOnSilence();
    void SetOversamplingRatio(double ratio);
    void SetOversamplingQuality(int quality);
    // Re-creates the value with the other auto-scale setting.
    void ToggleAutoScaleEditor();

private:
    // A clone of the plug-in value with the edit applied, stored as one undo step.
    template <class TEdit>
    void StoreEditedCopy(TEdit edit);

    const CPluginActionObjects& m_bound;
};

} // namespace Tessik::Audio::PluginHost
