/*
 * Puts a plug-in on the clipboard as several separate formats and builds a plug-in value back from
 * them. CopyPlugin clears the clipboard once and then adds the value, the custom name, the mapped
 * parameter indices and the extra object. PastePlugin reads the value completely before it touches
 * the model, then replaces mapping, name, extra object and plug-in in that order.
 * PastePluginWithMap runs it first, because the indices are toggled into a table from which the
 * old mappings must be gone.
 */
#include "pluginhost/HostedPluginClipboard.h"

#include "core/Clipboard.h"
#include "core/MessageBoxProvider.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/HostedParameterMapping.h"
#include "pluginhost/ModelEdits.h"
#include "pluginhost/PluginActionObjects.h"
#include "pluginhost/PluginObjectFiles.h"
#include "pluginhost/PluginReplacement.h"
#include "pluginhost/PluginValueEdits.h"
#include "serialization/ObjectClipboard.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessik::Audio::PluginHost {

namespace {

constexpr const char* kPluginNameType = "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}";
// Copying and pasting both build their format names from these constants, so a change to one makes
// data copied earlier unreadable here.
constexpr const char* kPluginNameCategory = "PluginName";
constexpr const char* kParamsMapCategory = "PluginParamsMap";

// Parameter indices as "itemCount" and "item0", "item1", ...
class CIndexList : public virtual Serialization::ISerializable
{
public:
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        // The indices 3 and 7 are written as itemCount 2, item0 3 and item1 7.
        bool ok = stream.WriteInt("itemCount", static_cast<std::int32_t>(indices.size()));
        for (std::size_t i = 0; ok && i < indices.size(); ++i)
            ok = stream.WriteInt(("item" + std::to_string(i)).c_str(), indices[i]);
        return ok;
    }
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        std::int32_t count = 0;
        // On a failed read the list may be partly filled, so its content counts only when the
        // result is true.
        if (!stream.ReadInt("itemCount", &count) || count < 0)
            return false;
        indices.assign(static_cast<std::size_t>(count), 0);
        for (std::size_t i = 0; i < indices.size(); ++i)
            if (!stream.ReadInt(("item" + std::to_string(i)).c_str(), &indices[i]))
                return false;
        return true;
    }
    std::vector<std::int32_t> indices;
};

std::string PluginNameFormat()
{
    Core::CCharString name;
    Serialization::CObjectClipboard::MakeFormatName(kPluginNameType, kPluginNameCategory, name);
    return name.GetCString();
}

} // namespace

CHostedPluginClipboard::CHostedPluginClipboard(const CPluginActionObjects& bound, CPluginObjectFiles& objectFiles,
                                               CPluginValueEdits& values, CHostedParameterMapping& mapping,
                                               CPluginReplacement& replacement)
    : m_bound(bound), m_objectFiles(objectFiles), m_values(values), m_mapping(mapping), m_replacement(replacement)
{
}

System::IClipboard* CHostedPluginClipboard::Clipboard() const
{
    return m_clipboard != nullptr ? m_clipboard : System::CClipboard::GetInstance();
}

void CHostedPluginClipboard::CopyPlugin()
{
    if (m_bound.constPluginProperty == nullptr)
        return;
    const DataModel::Objects::IDynamicPropertyValue& value = m_bound.constPluginProperty->GetValue();
    // Tested before the clipboard is cleared, so a property without a plug-in value leaves the
    // user's earlier copy in place.
    if (value.GetInterface(IAudioPluginPropertyValue::InterfaceId) == nullptr)
        return;
    System::IClipboard* clipboard = Clipboard();
    Serialization::CObjectClipboard objects(clipboard);
    // The writes below add to the same clipboard content, so it is cleared once, here. Otherwise
    // the name or indices of an earlier copy could end up beside this plug-in.
    objects.Clear();
    objects.CopyObject(value, IAudioPluginPropertyValue::InterfaceId, nullptr);
    if (m_bound.customNameString != nullptr && m_bound.customNameString->GetValue() != nullptr) {
        const char* name = m_bound.customNameString->GetValue();
        // The terminator is copied along: "Bass" takes 5 bytes.
        clipboard->SetData(name, static_cast<int>(std::char_traits<char>::length(name)) + 1,
                           PluginNameFormat().c_str());
    }
    if (m_bound.mappingProperty != nullptr)
        if (const CParamsMappingTable* table = m_bound.MappingTable()) {
            // Parameter indices alone are copied, in the order of the controls; the control
            // positions and the target ranges are not. Pasting therefore assigns controls afresh.
            CIndexList list;
            for (const auto& entry : table->map)
                for (const auto& target : entry.targets)
                    if (target.pluginIndex == m_bound.mappingIndex && target.paramIndex >= 0)
                        list.indices.push_back(target.paramIndex);
            // An empty list is not written, so CanPasteWithMap finds no data to offer for a
            // plug-in without mappings.
            if (!list.indices.empty())
                objects.Copy(list, nullptr, kParamsMapCategory);
        }
    if (AppEngine::CObjectDataProvider* extra = m_objectFiles.GetExtraDataProvider())
        extra->GetData(*clipboard, nullptr);
}

bool CHostedPluginClipboard::CanPaste() const
{
    return Serialization::CObjectClipboard(Clipboard()).CanPaste(IAudioPluginPropertyValue::InterfaceId, nullptr);
}

bool CHostedPluginClipboard::CanPasteWithMap() const
{
    return CanPaste() && Serialization::CObjectClipboard(Clipboard()).HasData(nullptr, kParamsMapCategory);
}

void CHostedPluginClipboard::CutPlugin()
{
    // Copying reads the bound property, so it has to come before the removal.
    CopyPlugin();
    m_replacement.RemovePlugin();
}

void CHostedPluginClipboard::PastePlugin()
{
    if (m_bound.pluginProperty == nullptr)
        return;
    System::IClipboard* clipboard = Clipboard();
    Serialization::CObjectClipboard objects(clipboard);
    const std::unique_ptr<IAudioPluginPropertyValue> value(
        static_cast<IAudioPluginPropertyValue*>(objects.CreateObject(IAudioPluginPropertyValue::InterfaceId, nullptr)));
    if (value == nullptr)
        return;
    const AudioInitInfo setup = m_values.GetAudioSetup();
    // The new value is connected to the property's info and the audio setup before its content is
    // read into it.
    ConnectPropertyValue(*value, &m_bound.pluginProperty->GetInfo(), m_bound.global, &setup);
    // Nothing in the model has changed up to here, so data that cannot be read leaves the present
    // plug-in, its name and its mapping as they were.
    if (!objects.Paste(*value, IAudioPluginPropertyValue::InterfaceId, nullptr))
        return;
    // The old plug-in's targets go before the new value is stored; otherwise they would apply to
    // the new plug-in's parameters at the same indices.
    m_mapping.ApplyPluginParameterMapping(-1);
    if (m_bound.customNameString != nullptr) {
        const std::unique_ptr<Core::IConstBuffer> name(clipboard->GetData(PluginNameFormat().c_str()));
        std::string text;
        if (name != nullptr && name->GetSize() > 0) {
            text.assign(static_cast<const char*>(name->GetData()), name->GetSize());
            // The buffer size counts the terminator, so the text is cut at its first zero byte: 5
            // bytes for "Bass" become 4 characters. Without a name on the clipboard the text stays
            // empty and replaces the old custom name.
            text.resize(std::char_traits<char>::length(text.c_str()));
        }
        m_bound.customNameString->SetValue(text.c_str());
    }
    if (AppEngine::GUIActions::CObjectDataReceiver* extra = m_objectFiles.GetExtraDataReceiver())
        extra->Receive(*clipboard);
    m_bound.pluginProperty->SetValue(*value);
    m_replacement.FinishValueStore();
}

void CHostedPluginClipboard::PastePluginWithMap()
{
    PastePlugin();
    if (m_bound.mappingProperty == nullptr)
        return;
    Serialization::CObjectClipboard objects(Clipboard());
    CIndexList list;
    if (!objects.Paste(list, nullptr, kParamsMapCategory))
        return;
    m_bound.mappingProperty->BeginCapture();
    CParamsMappingTable table;
    if (const CParamsMappingTable* current = m_bound.MappingTable())
        table.map = current->map;
    bool mapped = true;
    std::size_t done = 0;
    // The count goes up after a failed attempt as well, so on failure it is one more than the
    // number of parameters mapped.
    for (; mapped && done < list.indices.size(); ++done)
        mapped = m_mapping.MapPluginParameter(table, list.indices[done]);
    // Stores the table if at least one parameter was mapped. For indices 3, 7 and 9 with two free
    // controls, 9 fails with done at 3, and the first two are kept. A failure on the first index
    // leaves done at 1, and nothing is stored.
    if (mapped ? done > 0 : done > 1)
        m_bound.mappingProperty->SetValue(table);
    m_bound.mappingProperty->EndCapture();
    if (!mapped && m_bound.parentWidget != nullptr)
        if (Core::IMessageBoxProvider* boxes = Core::GetMessageBoxProvider())
            boxes->ShowErrorMessageBox(m_bound.parentWidget->GetWindowHandle(),
                                       "Could not map all parameters: all controls are already assigned.",
                                       "Incomplete Parameter Mapping");
}

} // namespace Tessik::Audio::PluginHost
