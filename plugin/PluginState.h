// The plug-in state: one "Preset" object with the version, the current preset's identity, the MIDI
// settings and every input value. Host projects, preset files, the default preset and undo steps share it;
// the stream's "ApplicativeContext" attribute decides what is written and restored.
#pragma once

#include "datamodel/ObjectInfo.h"
#include "plugin/EditorLink.h"
#include "plugin/PluginCoreObjects.h"
#include "serialization/DataStream.h"

#include <atomic>
#include <mutex>

namespace Tessik::Audio::Plugin {

// The current preset's name and file path, as a state writes and restores them.
class IPresetIdentity
{
public:
    virtual bool WriteIdentity(Serialization::IWriteDataStream& stream) const = 0;
    virtual void RestoreIdentity(Serialization::IReadDataStream& stream) = 0;
    virtual ~IPresetIdentity() = default;
};

class CPluginState
{
public:
    // Takes the filter's state object from the core's filter: a filter offers one by being serialisable.
    // The editor link and the preset identity are only used once a state is written or restored.
    CPluginState(const CPluginCoreObjects& core, CEditorLink& editor, IPresetIdentity& presetIdentity);
    CPluginState(const CPluginState&) = delete;
    CPluginState& operator=(const CPluginState&) = delete;

    bool Serialize(Serialization::IWriteDataStream& stream) const;
    // Always true but for a document that is no state (an XML root other than "Preset"), which changes nothing.
    // Runs under the state lock.
    bool DeSerialize(Serialization::IReadDataStream& stream);
    // Writes nothing and succeeds while the options switch state serialisation off.
    bool SerializeIfEnabled(Serialization::IWriteDataStream& stream) const;
    bool IsStateLoading() const { return m_loading; }
    const std::atomic<bool>& GetLoadingFlag() const { return m_loading; }
    // False for an XML stream whose root is not "Preset".
    static bool IsStateDocument(const Serialization::IReadDataStream& stream);

    // Every input parameter but "Bypass", string, curve, surface and custom property to its default, under the
    // state lock.
    void ResetInputsToDefaults();
    void ResetInputObjectsToDefaults();

    // How the MIDI controller's settings are persisted ("MIDIController", with a "locked" item).
    const DataModel::IConstObjectInfo& GetMIDIControllerInfo() const { return m_midiControllerInfo; }
    // The filter's internal state object; null when it has none.
    Serialization::ISerializable* GetDSPStateObject() const { return m_dspStateObject; }

    // One state load at a time, whoever loads: a host's chunk, a preset file on the timer thread (MIDI) or the
    // editor's, an undo step, the default preset. Two loads at once would leave some values of each. A host's
    // state write holds it too, and so does a preparation, which writes the audio settings a load reads.
    // Recursive: the preset file that a preset step loads takes it again.
    // Lock order: the host adapter's chunk lock, then this one, then the presets' lock, the processing lock
    // (then the output and DSP-state locks), the hand-over lock, the editor's state lock, and calls that wait
    // for the model thread. No thread takes this one while it holds any of those: a preparation that loads the
    // default preset takes it before the processing lock. No thread holds it through a modal loop, so a host's
    // state call never waits for a menu or a dialog; the audio thread never takes it.
    std::recursive_mutex& GetLock() const { return m_lock; }

private:
    void RestoreMIDISettings(Serialization::IReadDataStream& stream, bool preset, bool hostLocked);

    const CPluginCoreObjects& m_core;
    CEditorLink& m_editor;
    IPresetIdentity& m_presetIdentity;
    mutable std::recursive_mutex m_lock;
    std::atomic<bool> m_loading{false};
    DataModel::CObjectInfo m_midiControllerInfo;
    Serialization::ISerializable* m_dspStateObject = nullptr;
};

} // namespace Tessik::Audio::Plugin
