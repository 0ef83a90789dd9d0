/*
 * Holds a hosted plug-in together with its saved settings and sets up its processor from these and
 * the host's audio setup. Init and SetIOMap both end in Reinitialise, which settles the channel
 * counts and the configuration and passes them to the processor. Oversampling instead comes from a
 * wrapper put around the plug-in in SetPlugin, so a change of it needs a reload. The plug-in and
 * the optional init config, which adjusts the host's setup, sit in reference-counted holders that
 * copies of the value share. Reading saved settings only stores them and reports whether the map
 * or the oversampling changed.
 */
#include "pluginhost/AudioPluginPropertyValue.h"

#include "core/CStringUtils.h"
#include "core/MessageBoxProvider.h"
#include "dsp/IOConfigurationQueries.h"
#include "platform/win/Window.h"
#include "plugin-ui/DropDownDialog.h"
#include "pluginhost/AudioPluginWrapper.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::Audio::PluginHost {

namespace {

Win::HWND OwnerOrActivePopup(Win::HWND owner)
{
    // Without an owner the box belongs to the popup last active over the thread's active window,
    // so it does not open behind a dialog that is already showing.
    return owner != nullptr ? owner : Win::GetLastActivePopup(Win::GetActiveWindow());
}

} // namespace

// A copy has its own settings but shares the plug-in and the init config with its source, so
// copying loads nothing.
CAudioPluginPropertyValue::CAudioPluginPropertyValue(const CAudioPluginPropertyValue& other)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      IAudioInit(), IPreferencesConnect(), IMetadataConnect(), IAudioPluginPropertyValue(),
      Plugin::IAudioProcessingOptions(), Detail::CMetadataConnectView(), Detail::CPreferencesConnectView(),
      m_effectiveSetup(other.m_effectiveSetup), m_hostSetup(other.m_hostSetup), m_holder(other.m_holder),
      m_ioMap(other.m_ioMap), m_oversamplingRatio(other.m_oversamplingRatio),
      m_oversamplingQuality(other.m_oversamplingQuality), m_infiniteTail(other.m_infiniteTail),
      m_latency(other.m_latency), m_initConfig(other.m_initConfig)
{
    // The destructor of each copy gives one reference back; without this one the shared holder
    // would be released once too often.
    if (m_holder != nullptr)
        m_holder->AddRef();
    if (m_initConfig != nullptr)
        m_initConfig->AddRef();
}

CAudioPluginPropertyValue::~CAudioPluginPropertyValue()
{
    ReleasePlugin();
    ReleaseInitConfig();
}

void* CAudioPluginPropertyValue::GetInterface(const char* interfaceId)
{
    if (interfaceId == nullptr)
        return nullptr;
    // Equals casts this pointer straight back to the class, so this branch must return the object
    // itself and not one of its bases.
    if (Core::StrEquals(interfaceId, ClassId))
        return this;
    // Each base can lie at its own offset in the object. The cast has to come before the
    // conversion to void*, or the caller would read the wrong base.
    if (Core::StrEquals(interfaceId, IAudioPluginPropertyValue::InterfaceId))
        return static_cast<IAudioPluginPropertyValue*>(this);
    if (Core::StrEquals(interfaceId, IAudioInit::InterfaceId))
        return static_cast<IAudioInit*>(this);
    if (Core::StrEquals(interfaceId, IPreferencesConnect::InterfaceId))
        return static_cast<IPreferencesConnect*>(this);
    if (Core::StrEquals(interfaceId, IMetadataConnect::InterfaceId))
        return static_cast<IMetadataConnect*>(this);
    // Answers with the plug-in held, not with this object; null when there is none.
    if (Core::StrEquals(interfaceId, Plugin::IAudioPlugin::InterfaceId))
        return GetPlugin();
    // Edits made through this pointer bypass SetIOMap, so they do not reinitialise the processor
    // by themselves.
    if (Core::StrEquals(interfaceId, DSP::CProcessorIOMap::InterfaceId))
        return &m_ioMap;
    if (Core::StrEquals(interfaceId, Plugin::IAudioProcessingOptions::InterfaceId))
        return static_cast<Plugin::IAudioProcessingOptions*>(this);
    return nullptr;
}

const void* CAudioPluginPropertyValue::GetInterface(const char* interfaceId) const
{
    return const_cast<CAudioPluginPropertyValue*>(this)->GetInterface(interfaceId);
}

bool CAudioPluginPropertyValue::Equals(const IDynamicPropertyValue& other) const
{
    // A null answer makes the two values unequal. The plug-in and the host's setup take no part in
    // the comparison.
    const auto* value = static_cast<const CAudioPluginPropertyValue*>(other.GetInterface(ClassId));
    // Every saved setting counts: a copy that changes only one of them must not be taken for the value it
    // came from, or storing it would change nothing.
    return value != nullptr && value->m_ioMap == m_ioMap && value->m_oversamplingRatio == m_oversamplingRatio &&
           value->m_oversamplingQuality == m_oversamplingQuality && value->m_infiniteTail == m_infiniteTail &&
           value->m_latency == m_latency;
}

void CAudioPluginPropertyValue::SetIOMap(const DSP::CProcessorIOMap& map)
{
    if (map == m_ioMap)
        return;
    m_ioMap = map;
    // False: a new map must not ask the processor to go back to its defaults.
    Reinitialise(false);
}

void CAudioPluginPropertyValue::SetOversampling(double ratio, int quality)
{
    if (ratio == m_oversamplingRatio && quality == m_oversamplingQuality)
        return;
    // SetPlugin reads both fields when it makes the wrapper, so they are stored before the reload.
    m_oversamplingRatio = ratio;
    m_oversamplingQuality = quality;
    Reload();
}

AudioInitInfo CAudioPluginPropertyValue::Adjusted(const AudioInitInfo& host) const
{
    AudioInitInfo adjusted = host;
    const Plugin::IAudioPlugin* plugin = GetPlugin();
    // Without an init config or a plug-in the host's setup passes through unchanged.
    if (m_initConfig == nullptr || plugin == nullptr)
        return adjusted;
    const DSP::IIOConfiguration* configuration =
        const_cast<Plugin::IAudioPlugin*>(plugin)->GetAudioProcessor()->GetDefaultIOConfiguration();
    // The result starts as a copy of the host's setup, so a field that the config leaves alone
    // keeps the host's value.
    m_initConfig->GetItem().AdjustInitInfo(&adjusted, configuration, &host);
    return adjusted;
}

void CAudioPluginPropertyValue::Init(const AudioInitInfo& host)
{
    const AudioInitInfo effective = Adjusted(host);
    // Both setups are compared because the same host setup can give another effective one, for
    // instance after ConnectMetadata has brought in a new init config.
    if (host == m_hostSetup && effective == m_effectiveSetup)
        return;
    m_hostSetup = host;
    m_effectiveSetup = effective;
    Reinitialise(false);
}

void CAudioPluginPropertyValue::Reinitialise(bool first)
{
    Plugin::IAudioPlugin* plugin = GetPlugin();
    if (plugin == nullptr)
        return;
    AudioInitInfo setup = m_hostSetup;
    // Worked out again here because SetIOMap arrives without passing through Init, and the init
    // config may have changed since.
    if (m_initConfig != nullptr) {
        m_effectiveSetup = Adjusted(m_hostSetup);
        setup = m_effectiveSetup;
    }
    // A negative count is automatic and takes the setup's count; 0 is a real choice and stays 0.
    int inputs = m_ioMap.GetInputsCount() >= 0 ? m_ioMap.GetInputsCount() : setup.inputChannels;
    int outputs = m_ioMap.GetOutputsCount() >= 0 ? m_ioMap.GetOutputsCount() : setup.outputChannels;

    Plugin::IAudioProcessor* processor = plugin->GetAudioProcessor();
    const DSP::IIOConfiguration* configuration = processor->GetDefaultIOConfiguration();
    // Stays -1 when there is no default configuration or it does not offer IProcessInfo.
    int index = -1;
    if (configuration != nullptr) {
        // The default configuration is the upper limit: an automatic count with a setup of 8
        // inputs and a default of 2 ends as 2. The search below works with these limited counts.
        inputs = std::min(inputs, configuration->GetInputs().GetCount());
        outputs = std::min(outputs, configuration->GetOutputs().GetCount());
        if (const auto* info = dynamic_cast<const DSP::IProcessInfo*>(configuration))
            index = DSP::FindBestIOConfiguration(*info, inputs, outputs, setup.inputBusses, setup.outputBusses);
    }

    DSP::CFilterInitSetup processSetup;
    processSetup.resetToDefaults = first;
    processSetup.maxBlockSize = setup.maxBlockSize;
    // The hosting side always passes 2 here.
    processSetup.valueChangeSlots = 2;
    processSetup.ioConfigurationIndex = index;
    processSetup.inputChannels = inputs;
    processSetup.outputChannels = outputs;
    processSetup.offline = false;
    processor->Init(setup.sampleRate, processSetup);
}

void CAudioPluginPropertyValue::ReleasePlugin()
{
    // The field is cleared before the release, so code that runs while the plug-in goes away finds
    // none here and cannot release it twice.
    CPluginHolder* holder = m_holder;
    m_holder = nullptr;
    if (holder != nullptr)
        holder->Release();
}

bool CAudioPluginPropertyValue::SetPlugin(Plugin::IAudioPlugin* plugin)
{
    // The old plug-in goes first, whatever follows: after a null argument or a failed wrapper the
    // value holds none and the answer is false.
    ReleasePlugin();
    if (plugin == nullptr)
        return false;
    Plugin::IAudioPlugin* held = plugin;
    // At a ratio of exactly 1.0 the plug-in is held as it is; at another ratio the wrapper is held
    // in its place. A plug-in passed in is taken over even when wrapping fails, so the caller must
    // not release it after a false.
    if (m_oversamplingRatio != 1.0) {
        held = CAudioPluginWrapper::Create(plugin, m_oversamplingRatio, m_oversamplingQuality);
        if (held == nullptr) {
            // Neither kept nor leaked with its module and threads.
            CHostedPlugin discarded(plugin);
            return false;
        }
    }
    m_holder = new CPluginHolder(held);
    return true;
}

void CAudioPluginPropertyValue::ReleaseInitConfig()
{
    CInitConfigHolder* holder = m_initConfig;
    m_initConfig = nullptr;
    if (holder != nullptr)
        holder->Release();
}

void CAudioPluginPropertyValue::ConnectMetadata(const Runtime::IClonableNamedObjectsFactory& metadata)
{
    // Dropped first, so metadata without such an object leaves no init config. Nothing is
    // reinitialised here: a new config takes effect with the next Init or SetIOMap.
    ReleaseInitConfig();
    void* created = metadata.CreateObject("AudioInitConfig", IAudioInitConfig::InterfaceId, 0);
    if (created != nullptr)
        m_initConfig = new CInitConfigHolder(static_cast<IAudioInitConfig*>(created));
}

void CAudioPluginPropertyValue::DisconnectMetadata()
{
    ReleaseInitConfig();
}

bool CAudioPluginPropertyValue::SerializeAudioSetup(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteObject("ioMap", m_ioMap);
    // The call stands before "&& ok", so a failed write does not skip the later ones; the answer
    // is true only when all of them succeed.
    ok = stream.WriteDouble("oversamplingRatio", m_oversamplingRatio) && ok;
    ok = stream.WriteInt("oversamplingQuality", m_oversamplingQuality) && ok;
    ok = stream.WriteBool("infiniteTail", m_infiniteTail) && ok;
    return stream.WriteInt("latency", m_latency) && ok;
}

bool CAudioPluginPropertyValue::DeSerializeAudioSetup(Serialization::IReadDataStream& stream)
{
    // An incremental stream may leave fields out, and these keep their values. In a full stream a
    // missing field gets its default: a new map, ratio 1.0, quality 1, no infinite tail, latency
    // -1.
    const bool incremental = stream.IsIncremental();
    DSP::CProcessorIOMap map(m_ioMap);
    if (!stream.ReadObject("ioMap", map) && !incremental)
        map = DSP::CProcessorIOMap();
    const bool mapChanged = map != m_ioMap;
    if (mapChanged)
        m_ioMap = map;

    // Read into locals so that the new values can be compared with the old ones before they are
    // stored.
    double ratio = m_oversamplingRatio;
    std::int32_t quality = m_oversamplingQuality;
    if (!stream.ReadDouble("oversamplingRatio", &ratio) && !incremental)
        ratio = 1.0;
    if (!stream.ReadInt("oversamplingQuality", &quality) && !incremental)
        quality = 1;
    const bool oversamplingChanged = ratio != m_oversamplingRatio || quality != m_oversamplingQuality;
    if (oversamplingChanged) {
        m_oversamplingRatio = ratio;
        m_oversamplingQuality = quality;
    }

    // The tail and the latency are read straight into their fields and do not count in the answer:
    // a change of these two alone returns false.
    if (!stream.ReadBool("infiniteTail", &m_infiniteTail) && !incremental)
        m_infiniteTail = false;
    if (!stream.ReadInt("latency", &m_latency) && !incremental)
        m_latency = -1;
    return mapChanged || oversamplingChanged;
}

void CAudioPluginPropertyValue::ReportLoadError(Win::HWND owner, const char* moduleName, const char* kind)
{
    std::string text = "Could not load \"";
    // A null name leaves the quotes empty, and a null kind is left out below. Without a message
    // box provider nothing is shown.
    text += moduleName != nullptr ? moduleName : "";
    text += "\"\n\nPlease check that this is a compatible ";
    text += "64-bit ";
    text += "Intel ";
    text += kind != nullptr ? kind : "";
    text += " plug-in.";
    if (Core::IMessageBoxProvider* boxes = Core::GetMessageBoxProvider())
        boxes->ShowErrorMessageBox(OwnerOrActivePopup(owner), text.c_str(), "Error Loading the Plug-In");
}

IAudioPluginPropertyValueFactory*
CAudioPluginPropertyValue::ChooseShellPlugin(Win::HWND owner, IAudioPluginPropertyValueFactories& entries,
                                             const char* kind)
{
    // Holds clones of the entries, so a choice does not depend on the list's cursor. The one
    // returned belongs to the caller; the others are destroyed with this vector.
    std::vector<std::unique_ptr<IAudioPluginPropertyValueFactory>> kept;
    for (entries.GoToFirst(); !entries.IsEnd(); entries.GoToNext())
        kept.emplace_back(entries.GetCurrent().Clone());
    // Null clones go before the names are collected, so that an index in the names is the same
    // index here.
    std::erase(kept, nullptr);
    if (kept.empty())
        return nullptr;
    // A single entry is taken without asking.
    if (kept.size() == 1)
        return kept.front().release();
    std::vector<const char*> names;
    for (const auto& entry : kept)
        names.push_back(entry->GetName());
    const std::string title = std::string(kind != nullptr ? kind : "") + " Plug-In Shell - Select";
    int selected = -1;
    GUI::Dialogs::IListChooser* chooser = GUI::Dialogs::GetListChooser();
    // No chooser, a false answer and an index outside the list all end as null, so the caller must
    // expect no choice.
    if (chooser == nullptr ||
        !chooser->Choose(OwnerOrActivePopup(owner), title.c_str(), "Please select the plug-in to insert:", names.data(),
                         static_cast<int>(names.size()), selected) ||
        selected < 0 || selected >= static_cast<int>(kept.size()))
        return nullptr;
    return kept[static_cast<std::size_t>(selected)].release();
}

} // namespace Tessik::Audio::PluginHost
