/*
 * Notices when the display name of a parameter changes, both through value-changed events and by
 * comparing texts. Watch collects the name items from the metadata, ConsumeChanged polls them and
 * clears the flag, and Release undoes Watch. The metadata must live until Release, which returns
 * each item to it.
 */
#include "plugin/DisplayNameWatcher.h"

#include "datamodel/CaptureObjectIds.h"

#include <cstring>

namespace Tessik::Audio::Plugin {

void CDisplayNameWatcher::Watch(const DSP::IConstParamsInfo& descriptions)
{
    const char* const id = Runtime::TypeIdOf<DataModel::Objects::TICaptureString>;
    for (int i = 0; i < descriptions.GetCount(); ++i) {
        const Runtime::IClonableNamedObjectsFactory* metadata = descriptions.Get(i).GetMetadata();
        if (metadata == nullptr)
            continue;
        auto* item = static_cast<DataModel::Objects::TICaptureString*>(metadata->CreateObject("display_name", id, 0));
        if (item == nullptr)
            continue;
        item->GetValueChangedEvent().AddListener(&m_changedCommand);
        // The present text is kept as already seen, so the first Poll does not report it as a
        // change.
        m_names.push_back({item, metadata, Core::CCharString(item->GetValue())});
    }
}

void CDisplayNameWatcher::Release()
{
    const char* const id = Runtime::TypeIdOf<DataModel::Objects::TICaptureString>;
    for (const CDisplayName& name : m_names) {
        // The listener goes first, while the item is still held.
        name.item->GetValueChangedEvent().RemoveListener(&m_changedCommand);
        name.metadata->ReleaseObject(name.item, id);
    }
    m_names.clear();
}

void CDisplayNameWatcher::Poll()
{
    for (CDisplayName& name : m_names) {
        const char* text = name.item->GetValue();
        // A null text counts as empty.
        if (std::strcmp(text != nullptr ? text : "", name.seen.GetCString()) != 0) {
            name.seen.Assign(text);
            OnChanged();
        }
    }
}

bool CDisplayNameWatcher::ConsumeChanged()
{
    // Polling first lets a text that changed without an event count in this same call.
    Poll();
    std::int32_t expected = 1;
    // Tests and clears in one atomic step, so a change flagged from another thread in between is
    // not lost.
    return m_changed.compare_exchange_strong(expected, 0);
}

} // namespace Tessik::Audio::Plugin
