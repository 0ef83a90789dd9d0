/*
 * Keeps the shared defaults in memory and moves them to and from an XML file.
 * SetParameterDescriptions has to run before Load, because it sizes the two assignment vectors and
 * supplies the parameter ranges. Load first restores defaults and then lets DeSerialize overwrite
 * what the file holds, so a partial file still leaves usable assignments. The skin path and the
 * two vectors are each used under their own lock, and getters fill the caller's own copies.
 */
#include "plugin/AudioPluginDefaultSettings.h"

#include "core/CStringUtils.h"
#include "core/FilePath.h"
#include "core/FileSystem.h"
#include "math/ParamPositionMapper.h"
#include "plugin/MIDIMapping.h"
#include "serialization/ContainerSerializers.h"
#include "serialization/XmlDataObject.h"

#include <cmath>

#include <cstdio>

namespace Tessik::Audio::Plugin {

namespace {

using Serialization::IReadDataStream;
using Serialization::IWriteDataStream;

// Writer and reader must use the same prefix; changing it would make the assignments in existing
// files unreadable.
const char kItemPrefix[] = "item";

// The settings vector as its stored object: "itemCount", then "item0", "item1", ...
template <class Storage>
struct CCCSettingsListWriter : Serialization::ISerialize
{
    // Borrowed, so the writer must not outlive the vector; Serialize creates it under the vector's
    // lock.
    const Storage& settings;
    explicit CCCSettingsListWriter(const Storage& s) : settings(s) {}
    bool Serialize(IWriteDataStream& stream) const override
    {
        return Serialization::TVectorSerializer<Storage>(settings, kItemPrefix).Serialize(stream);
    }
};

template <class Storage>
struct CCCSettingsListReader : Serialization::IDeSerialize
{
    // Items are read straight into the live vector, which is why DeSerialize holds the lock until
    // ReadObject returns.
    Storage& settings;
    explicit CCCSettingsListReader(Storage& s) : settings(s) {}
    // The count is not read: extra items are ignored, missing ones keep their defaults.
    bool DeSerialize(IReadDataStream& stream) override
    {
        return Serialization::TVectorDeSerializer<Storage>(settings, kItemPrefix).DeSerialize(stream);
    }
};

// Turns a position from 0 to 1 into a parameter value. A mapper takes precedence; without one the
// range is linear, so position 0.75 in a range from -12 to 12 gives -12 + 0.75 * 24 = 6.
double PositionToValue(const DataModel::Objects::IConstParamInfo& info, double position)
{
    const DataModel::Objects::IParamPositionMapper* mapper = info.GetPositionMapper();
    if (mapper != nullptr)
        return mapper->PositionToValue(position);
    return info.GetMin() + position * (info.GetMax() - info.GetMin());
}

} // namespace

// The paths object is borrowed and must outlive the settings. With null, the skin and base folder
// stay empty and Load and Save return false.
CAudioPluginDefaultSettings::CAudioPluginDefaultSettings(const IAudioPluginDataPath* paths) : m_paths(paths)
{
    if (m_paths != nullptr) {
        m_skinFile = m_paths->GetDefaultSkinFilePath();
        m_baseFolder = m_paths->GetDataFolder();
    }
}

void CAudioPluginDefaultSettings::SetDefaultOutputRefreshRate(double rate)
{
    // Changes only the fallback. The current rate takes it at the next Load, or when DeSerialize
    // finds no usable rate.
    m_defaultOutputRefreshRate = rate;
}

// Builds the class's own description objects, so later resets do not go back to the caller's
// vectors.
void CAudioPluginDefaultSettings::Keep(const IConstParamsInfoVector& from, Descriptions& to)
{
    to.clear();
    for (int i = 0; i < from.GetCount(); ++i)
        to.push_back(std::make_unique<DataModel::Objects::CParamInfo>(from.Get(i)));
}

void CAudioPluginDefaultSettings::SetParameterDescriptions(const IConstParamsInfoVector& inputs,
                                                           const IConstParamsInfoVector& outputs)
{
    {
        // The inner block releases this lock before the output lock is taken, so the two are not
        // held together and need no fixed order.
        Core::CLockGuard lock(m_inputLock);
        Keep(inputs, m_inputDescriptions);
        m_inputSettings.Resize(inputs.GetCount());
        ResetInputCCSettings(m_inputSettings);
    }
    Core::CLockGuard lock(m_outputLock);
    Keep(outputs, m_outputDescriptions);
    m_outputSettings.Resize(outputs.GetCount());
    ResetOutputCCSettings(m_outputSettings);
}

void CAudioPluginDefaultSettings::Reset(const Descriptions& descriptions, IMIDICCSettings& settings, bool input)
{
    // The caller's vector may differ in length from the descriptions; entries beyond the shorter
    // of the two are left as they are.
    const int n = std::min(settings.GetCount(), static_cast<int>(descriptions.size()));
    // Inputs: channel 0 and numbers 0.. while they fit one channel's 128 controllers, else channel 1 number 0
    // onwards. Outputs always run from channel 1 number 1.
    int channel = 1;
    int number = input ? 0 : 1;
    for (int j = 0; j < n; ++j) {
        IMIDICCSetting& s = settings.Get(j);
        const DataModel::Objects::IConstParamInfo& info = *descriptions[static_cast<std::size_t>(j)];
        s.SetMIDIEnabled(false);
        s.SetAutomationEnabled(input);
        // The limits are the values at both ends of the position range, so with a mapper they are
        // whatever it returns there.
        s.SetMin(PositionToValue(info, 0.0));
        s.SetMax(PositionToValue(info, 1.0));
        // The total decides, not the index, so one vector does not mix both schemes: 100 inputs
        // all use channel 0 with numbers 0 to 99, while 200 inputs use channel 0 for none.
        if (input && n < 128) {
            s.SetChannel(0);
            s.SetNumber(j);
            continue;
        }
        s.SetChannel(channel);
        s.SetNumber(number);
        // With 200 inputs, index 127 gets channel 1 number 127 and index 128 gets channel 2 number
        // 0. Outputs start at number 1, so they move to channel 2 one entry earlier, at index 127.
        // After the last channel the assignments start again at channel 1 and repeat.
        if (++number == 128) {
            number = 0;
            if (++channel > CMIDICCSetting::kMaxChannel)
                channel = 1;
        }
    }
}

// Takes no lock itself; SetParameterDescriptions and Load call it with m_inputLock already held.
void CAudioPluginDefaultSettings::ResetInputCCSettings(IMIDICCSettings& settings) const
{
    Reset(m_inputDescriptions, settings, true);
}

void CAudioPluginDefaultSettings::ResetOutputCCSettings(IMIDICCSettings& settings) const
{
    Reset(m_outputDescriptions, settings, false);
}

void CAudioPluginDefaultSettings::Copy(const IConstMIDICCSettings& from, IMIDICCSettings& to)
{
    CMIDIMapping::CopyMIDICCSettings(from, to, from.GetCount());
}

void CAudioPluginDefaultSettings::SetSkinFile(const char* path)
{
    Core::CLockGuard lock(m_skinFileLock);
    m_skinFile = path;
}

void CAudioPluginDefaultSettings::SetInputCCSettings(const IConstMIDICCSettings& from)
{
    Core::CLockGuard lock(m_inputLock);
    Copy(from, m_inputSettings);
    // Listeners run while m_inputLock is held, so they must not wait for another thread that needs
    // the input settings.
    m_inputChanged.Notify();
}

void CAudioPluginDefaultSettings::SetOutputCCSettings(const IConstMIDICCSettings& from)
{
    Core::CLockGuard lock(m_outputLock);
    Copy(from, m_outputSettings);
    m_outputChanged.Notify();
}

void CAudioPluginDefaultSettings::SetOutputRefreshRate(double rate)
{
    // A listener that writes the same rate back ends here instead of raising another event. The
    // caller has to pass a finite rate above 0, since only DeSerialize checks it.
    if (rate == m_outputRefreshRate)
        return;
    m_outputRefreshRate = rate;
    m_refreshRateChanged.Notify();
}

void CAudioPluginDefaultSettings::SetMidiOutForInputParamsEnabled(bool enabled)
{
    if (enabled == m_midiOut)
        return;
    m_midiOut = enabled;
    m_midiOutChanged.Notify();
}

void CAudioPluginDefaultSettings::GetSkinFile(char*& out) const
{
    // The text is duplicated under the lock because another thread may replace m_skinFile; the
    // caller then owns the duplicate.
    Core::CLockGuard lock(m_skinFileLock);
    out = Core::StrDuplicate(m_skinFile.GetCString());
}

void CAudioPluginDefaultSettings::GetInputCCSettings(IMIDICCSettings& to) const
{
    Core::CLockGuard lock(m_inputLock);
    Copy(m_inputSettings, to);
}

void CAudioPluginDefaultSettings::GetOutputCCSettings(IMIDICCSettings& to) const
{
    Core::CLockGuard lock(m_outputLock);
    Copy(m_outputSettings, to);
}

void CAudioPluginDefaultSettings::GetDefaultSkinFile(char*& out) const
{
    out = Core::StrDuplicate(m_paths != nullptr ? m_paths->GetDefaultSkinFilePath() : "");
}

// False does not mean unusable settings: if the file is missing or unreadable, the skin,
// assignments and refresh rate already hold their defaults. Without a path nothing is changed. No
// changed events are raised, so whoever read the values earlier must read them again.
bool CAudioPluginDefaultSettings::Load()
{
    const char* path = m_paths != nullptr ? m_paths->GetGlobalSettingsFilePath() : "";
    if (Core::StrIsEmpty(path))
        return false;
    {
        Core::CLockGuard lock(m_skinFileLock);
        m_skinFile = m_paths->GetDefaultSkinFilePath();
    }
    {
        Core::CLockGuard lock(m_inputLock);
        ResetInputCCSettings(m_inputSettings);
    }
    {
        Core::CLockGuard lock(m_outputLock);
        ResetOutputCCSettings(m_outputSettings);
    }
    m_outputRefreshRate = m_defaultOutputRefreshRate;
    Serialization::CXmlDataObject document("GlobalSettings", Serialization::CXmlBaseDataObject::kAttributeMode);
    if (!document.LoadFile(path)) {
        // A missing file is the first run; anything else is worth a word.
        if (System::FileExists(path))
            std::fprintf(stderr, "The settings '%s' were not loaded: %s\n", path, document.GetErrorText());
        return false;
    }
    return DeSerialize(document);
}

bool CAudioPluginDefaultSettings::Save()
{
    const char* path = m_paths != nullptr ? m_paths->GetGlobalSettingsFilePath() : "";
    if (Core::StrIsEmpty(path))
        return false;
    const std::unique_ptr<char[]> parent(System::CFilePath(path).GetParentFolder());
    // An empty parent means a bare file name, for which there is no folder to create.
    const bool folder = Core::StrIsEmpty(parent.get()) || System::CreateFolder(parent.get());
    if (!folder)
        return false;
    Serialization::CXmlDataObject document("GlobalSettings", Serialization::CXmlBaseDataObject::kAttributeMode);
    // The document is filled completely before SaveFile, so a failure here leaves the previous
    // file untouched.
    if (!Serialize(document))
        return false;
    return document.SaveFile(path);
}

bool CAudioPluginDefaultSettings::Serialize(IWriteDataStream& stream) const
{
    // In the lines that follow, the write stands before "&& ok", so later values are still written
    // after one fails and the result stays false.
    bool ok = stream.WriteInt("version", kVersion);
    {
        Core::CLockGuard lock(m_skinFileLock);
        System::CFilePath skin(m_skinFile);
        // A skin below the data folder is stored relative to it, for example as "Skins/a.xml", so
        // the setting still fits when the plug-in is installed elsewhere. Only the local copy is
        // changed.
        if (!m_baseFolder.IsEmpty())
            skin.MakeRelativeTo(m_baseFolder.GetCString());
        ok = stream.WriteString("skinFile", skin.GetPath()) && ok;
    }
    {
        Core::CLockGuard lock(m_inputLock);
        ok = stream.WriteObject("inputCCSettings", CCCSettingsListWriter(m_inputSettings.GetVector())) && ok;
    }
    {
        Core::CLockGuard lock(m_outputLock);
        ok = stream.WriteObject("outputCCSettings", CCCSettingsListWriter(m_outputSettings.GetVector())) && ok;
    }
    ok = stream.WriteDouble("outputRefreshRate", m_outputRefreshRate) && ok;
    ok = stream.WriteInt("programChangeChannel", m_programChangeChannel) && ok;
    ok = stream.WriteBool("midiOutForInputParamsEnabled", m_midiOut) && ok;
    return ok;
}

bool CAudioPluginDefaultSettings::DeSerialize(IReadDataStream& stream)
{
    // An incremental stream may hold just some of the values: those absent keep their current
    // state, and the result is true regardless.
    const bool incremental = stream.IsIncremental();
    // Stays 0 if the version cannot be read, so a full stream is then treated like the oldest
    // format.
    std::int32_t version = 0;
    bool ok = stream.ReadInt("version", &version);

    std::unique_ptr<char[]> skin;
    if (Serialization::ReadOwnedString(stream, "skinFile", skin)) {
        System::CFilePath path(skin != nullptr ? skin.get() : "");
        path.MakeAbsolute(m_baseFolder.GetCString());
        Core::CLockGuard lock(m_skinFileLock);
        m_skinFile = path.GetPath();
    } else {
        ok = false;
    }

    {
        Core::CLockGuard lock(m_inputLock);
        CCCSettingsListReader reader(m_inputSettings.GetVector());
        ok = stream.ReadObject("inputCCSettings", reader) && ok;
    }
    {
        Core::CLockGuard lock(m_outputLock);
        CCCSettingsListReader reader(m_outputSettings.GetVector());
        ok = stream.ReadObject("outputCCSettings", reader) && ok;
    }

    // Full streams up to version 2 are not expected to hold a rate, so they get the default
    // without counting as failed. A version 3 stream has its rate read here but gets -1 as its
    // program change channel below.
    if (version > 2 || incremental) {
        double rate = m_outputRefreshRate;
        const bool read = stream.ReadDouble("outputRefreshRate", &rate);
        // The output interval divides by the rate: only a finite positive rate is taken.
        if (read && std::isfinite(rate) && rate > 0.0)
            m_outputRefreshRate = rate;
        else if (read)
            m_outputRefreshRate = m_defaultOutputRefreshRate;
        // A rate that was read but rejected still counts as read, so it does not make the whole
        // load fail.
        ok = read && ok;
    } else {
        m_outputRefreshRate = m_defaultOutputRefreshRate;
    }

    if (version > 3 || incremental) {
        std::int32_t channel = m_programChangeChannel;
        const bool read = stream.ReadInt("programChangeChannel", &channel);
        // Channel 16 is kept, while 17 becomes -1.
        if (read)
            m_programChangeChannel = channel >= -1 && channel <= CMIDICCSetting::kMaxChannel ? channel : -1;
        ok = read && ok;
    } else {
        m_programChangeChannel = -1;
    }

    // This switch has no version check and its absence does not affect the result: a full stream
    // without it turns the switch off, an incremental one leaves it alone.
    bool midiOut = m_midiOut;
    if (stream.ReadBool("midiOutForInputParamsEnabled", &midiOut))
        m_midiOut = midiOut;
    else if (!incremental)
        m_midiOut = false;

    return ok || incremental;
}

} // namespace Tessik::Audio::Plugin
