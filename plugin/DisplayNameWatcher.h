// The "display_name" items of the filter's parameter descriptions, inputs then outputs, each with the
// metadata that handed it out and the text last seen; their changes reach the host as a display update.
// The metadata's items update on demand, so the host adapter's timer polls them.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "datamodel/CaptureString.h"
#include "dsp/Filter.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Tessik::Audio::Plugin {

class CDisplayNameWatcher
{
public:
    CDisplayNameWatcher() = default;
    CDisplayNameWatcher(const CDisplayNameWatcher&) = delete;
    CDisplayNameWatcher& operator=(const CDisplayNameWatcher&) = delete;
    ~CDisplayNameWatcher() { Release(); }

    void Watch(const DSP::IConstParamsInfo& descriptions);
    // Hands every item back to its metadata; before the filter that owns the descriptions goes.
    void Release();
    bool IsWatching() const { return !m_names.empty(); }
    // Polls the items, then tells once whether a name changed since the last call.
    bool ConsumeChanged();

private:
    void Poll();
    void OnChanged() { m_changed.exchange(1); }

    struct CDisplayName
    {
        DataModel::Objects::TICaptureString* item;
        const Runtime::IClonableNamedObjectsFactory* metadata;
        Core::CCharString seen;
    };
    std::vector<CDisplayName> m_names;
    std::atomic<std::int32_t> m_changed{0};
    Core::TCommand<CDisplayNameWatcher> m_changedCommand{this, &CDisplayNameWatcher::OnChanged};
};

} // namespace Tessik::Audio::Plugin
