// The plug-in state: one "Preset" object with the version, the current preset's identity, the MIDI
// settings and every input value. Host projects, preset files, the default preset and undo steps share it;
// the stream's "ApplicativeContext" attribute decides what is written and restored.
#pragma once

#include "datamodel/ObjectInfo.h"
#include "plugin/EditorLink.h"
#include "plugin/PluginCoreObjects.h"
#include "serialization/DataStream.h"

#include <atomic>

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
    bool DeSerialize(Serialization::IReadDataStream& stream);
    // Writes nothing and succeeds while the options switch state serialisation off.
    bool SerializeIfEnabled(Serialization::IWriteDataStream& stream) const;
    bool IsStateLoading() const { return m_loading; }
    const std::atomic<bool>& GetLoadingFlag() const { return m_loading; }
    // False for an XML stream whose root is not "Preset".
    static bool IsStateDocument(const Serialization::IReadDataStream& stream);

    // Every input parameter but "Bypass", string, curve, surface and custom property to its default.
    void ResetInputsToDefaults();
    void ResetInputObjectsToDefaults();

    // How the MIDI controller's settings are persisted ("MIDIController", with a "locked" item).
    const DataModel::IConstObjectInfo& GetMIDIControllerInfo() const { return m_midiControllerInfo; }
    // The filter's internal state object; null when it has none.
    Serialization::ISerializable* GetDSPStateObject() const { return m_dspStateObject; }

private:
    void RestoreMIDISettings(Serialization::IReadDataStream& stream, bool preset, bool hostLocked);

    const CPluginCoreObjects& m_core;
    CEditorLink& m_editor;
    IPresetIdentity& m_presetIdentity;
    std::atomic<bool> m_loading{false};
    DataModel::CObjectInfo m_midiControllerInfo;
    Serialization::ISerializable* m_dspStateObject = nullptr;
};

} // namespace Tessik::Audio::Plugin
