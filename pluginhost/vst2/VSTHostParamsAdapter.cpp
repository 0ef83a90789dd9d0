/*
 * Reads and writes the parameters of a hosted VST 2 plug-in through its AEffect and turns values,
 * names and units into the data model's terms. The list creates one adapter per index, and
 * InitParameter binds it to the effect and fetches its texts. SetValue, BeginCapture and
 * EndCapture report to the host callback, which comes back through the Notify methods, and those
 * raise the events. Text conversion asks the plug-in first and falls back to percent, where 0.5
 * reads as 50. Without an effect, values read as 0 and writes are dropped.
 */
#include "pluginhost/vst2/VSTHostParamsAdapter.h"

#include "pluginhost/vst2/VSTModule.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace Tessik::Audio::VSTHost {

namespace {

// Cockos extension: the vendor-specific opcode with the display or parse opcode as index answers this
// number or more when the plug-in handled it.
constexpr VST2::VstIntPtr kCockosAnswer = 0xBEEF;

// Allocates with new[], terminator included; the caller takes over the array.
char* NewText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// What a plug-in wrote into a zeroed buffer; the last byte is forced to 0 whatever it wrote.
template <std::size_t N>
std::string Ask(VST2::AEffect* effect, VST2::VstInt32 opcode, VST2::VstInt32 index, VST2::VstIntPtr value, float opt,
                VST2::VstIntPtr* result = nullptr)
{
    char buffer[N] = {};
    // Index and value pass through unchanged: for the vendor opcode, index carries the inner
    // opcode and value the parameter's index.
    const VST2::VstIntPtr answer = effect->dispatcher(effect, opcode, index, value, buffer, opt);
    buffer[N - 1] = 0;
    if (result != nullptr)
        *result = answer;
    return buffer;
}

std::string Percent(double value)
{
    char* text = nullptr;
    Core::FormatValue(value * 100.0, text, 1);
    return Core::AdoptText(text).GetCString();
}

} // namespace

// The clone has an info event and a mapper of its own but points at the same parameter. It asks
// that parameter for the effect on each conversion, so it must not outlive it.
CVSTHostParamAdapter::CVSTParamInfoAdapter::CVSTParamInfoAdapter(const CVSTParamInfoAdapter& other)
    : m_extensions(other.m_extensions), m_parameter(other.m_parameter), m_unit(other.m_unit), m_name(other.m_name),
      m_percentMode(other.m_percentMode)
{
}

// The plug-in's label stays as the unit only when the extension answers; otherwise the unit
// becomes a percent sign, to match the numbers ValueToText then gives.
void CVSTHostParamAdapter::CVSTParamInfoAdapter::RefreshDescription()
{
    VST2::AEffect* effect = m_parameter->GetEffect();
    if (effect == nullptr)
        return;
    const int index = m_parameter->GetIndex();
    m_name = NormaliseVSTText(Ask<256>(effect, VST2::effGetParamName, index, 0, 0.0f).c_str()).c_str();
    m_unit = NormaliseVSTText(Ask<256>(effect, VST2::effGetParamLabel, index, 0, 0.0f).c_str()).c_str();
    if (m_extensions) {
        // A trial question at value 0: a handled call with a non-empty text shows that the plug-in
        // can format a value it is not set to. Percent mode then ends, and TextToValue stops
        // reading refused texts as percent.
        VST2::VstIntPtr answer = 0;
        const std::string text =
            Ask<256>(effect, VST2::effVendorSpecific, VST2::effGetParamDisplay, index, 0.0f, &answer);
        if (answer >= kCockosAnswer && !text.empty()) {
            m_percentMode = false;
            return;
        }
    }
    m_unit = "%";
}

// Formats a value without setting it, as the extension takes it in the dispatcher's float
// argument. The new array is both returned and stored in text; both are null without an effect.
char* CVSTHostParamAdapter::CVSTParamInfoAdapter::ValueToText(double value, char*& text) const
{
    text = nullptr;
    VST2::AEffect* effect = m_parameter->GetEffect();
    if (effect == nullptr)
        return text;
    if (m_extensions) {
        VST2::VstIntPtr answer = 0;
        const std::string display = Ask<256>(effect, VST2::effVendorSpecific, VST2::effGetParamDisplay,
                                             m_parameter->GetIndex(), static_cast<float>(value), &answer);
        if (answer >= kCockosAnswer && !display.empty()) {
            text = NewText(NormaliseVSTText(display.c_str()));
            return text;
        }
    }
    text = NewText(Percent(value));
    return text;
}

bool CVSTHostParamAdapter::CVSTParamInfoAdapter::TextToValue(const char* text, double* value) const
{
    VST2::AEffect* effect = m_parameter->GetEffect();
    if (effect != nullptr && text != nullptr && m_extensions) {
        // The buffer goes both ways: the typed text in, the value as a number in text form out.
        char buffer[256] = {};
        std::strncpy(buffer, text, sizeof buffer - 1);
        const VST2::VstIntPtr answer = effect->dispatcher(effect, VST2::effVendorSpecific, VST2::effString2Parameter,
                                                          m_parameter->GetIndex(), buffer, 0.0f);
        buffer[sizeof buffer - 1] = 0;
        if (answer >= kCockosAnswer && buffer[0] != 0) {
            if (value != nullptr)
                *value = std::atof(buffer);
            return true;
        }
    }
    if (!m_percentMode || text == nullptr)
        return false;
    double number = 0.0;
    if (!Core::ParseValue(text, number, 2))
        return false;
    // 50 gives 0.5. Nothing is clamped here, so 150 gives 1.5.
    if (value != nullptr)
        *value = number * 0.01;
    return true;
}

void CVSTHostParamAdapter::InitParameter(VST2::AEffect* effect, VST2::audioMasterCallback hostCallback, int index)
{
    // Effect and index are set before RefreshDescription, which reads both back through this
    // parameter and would return without a name otherwise.
    m_effect = effect;
    m_hostCallback = hostCallback;
    m_index = index;
    m_info.RefreshDescription();
    if (effect != nullptr)
        m_label = Ask<256>(effect, VST2::effGetParamLabel, index, 0, 0.0f).c_str();
}

double CVSTHostParamAdapter::GetValue() const
{
    return m_effect != nullptr ? static_cast<double>(m_effect->getParameter(m_effect, m_index)) : 0.0;
}

void CVSTHostParamAdapter::SetValue(double value)
{
    if (m_effect == nullptr)
        return;
    // Compared in the plug-in's own precision: the double 0.1 differs from the float 0.1, so an
    // unchanged value would look like a change.
    const float f = static_cast<float>(value);
    // NaN never equals, so the plug-in would get it: a NaN changes nothing instead.
    if (f != f || m_effect->getParameter(m_effect, m_index) == f)
        return;
    // The plug-in holds the new value before the callback runs, so a listener that calls GetValue
    // from the event reads the new one.
    m_effect->setParameter(m_effect, m_index, f);
    if (m_hostCallback != nullptr)
        m_hostCallback(m_effect, VST2::audioMasterAutomate, m_index, 0, nullptr, f);
}

void CVSTHostParamAdapter::BeginCapture()
{
    // The exchange lets only the call that changes the flag through, so repeated begins send one
    // begin-edit.
    if (m_captured.exchange(true, std::memory_order_relaxed))
        return;
    if (m_hostCallback != nullptr)
        m_hostCallback(m_effect, VST2::audioMasterBeginEdit, m_index, 0, nullptr, 0.0f);
}

void CVSTHostParamAdapter::EndCapture()
{
    if (!m_captured.exchange(false, std::memory_order_relaxed))
        return;
    if (m_hostCallback != nullptr)
        m_hostCallback(m_effect, VST2::audioMasterEndEdit, m_index, 0, nullptr, 0.0f);
}

void CVSTHostParamAdapter::NotifyBeginCapture()
{
    // The flag changes before the event, so a listener that asks IsCaptured sees the new state.
    m_captured.store(true, std::memory_order_relaxed);
    m_beginCapture.Notify();
}

void CVSTHostParamAdapter::NotifyEndCapture()
{
    m_captured.store(false, std::memory_order_relaxed);
    m_endCapture.Notify();
}

char* CVSTHostParamAdapter::GetValueAsText() const
{
    std::string result;
    if (m_effect != nullptr)
        result = Ask<257>(m_effect, VST2::effGetParamDisplay, m_index, 0, 0.0f);
    if (!result.empty()) {
        if (!m_label.IsEmpty())
            result += std::string(" ") + m_label.GetCString();
    } else {
        result = Percent(GetValue());
    }
    // The label is stored as the plug-in wrote it, so display and label are converted together
    // here.
    return NewText(NormaliseVSTText(result.c_str()));
}

bool CVSTHostParamAdapter::SetValueAsText(const char* text)
{
    if (m_effect == nullptr || text == nullptr)
        return false;
    // The plug-in may keep the pointer's text only for the call; it gets a copy it can write into.
    std::string copy(text);
    std::vector<char> buffer(copy.begin(), copy.end());
    buffer.push_back(0);
    if (m_effect->dispatcher(m_effect, VST2::effString2Parameter, m_index, 0, buffer.data(), 0.0f) != 0)
        return true;
    // A text the plug-in refuses is read as percent and clamped: 150 gives 1.5 and then 1.0.
    double number = 0.0;
    if (!Core::ParseValue(text, number, 2))
        return false;
    double value = number * 0.01;
    if (value < m_info.GetMin())
        value = m_info.GetMin();
    if (value > m_info.GetMax())
        value = m_info.GetMax();
    SetValue(value);
    return true;
}

void CVSTHostParamAdapter::SetCockosExtensions(bool on)
{
    if (on == m_info.GetExtensions())
        return;
    m_info.SetExtensions(on);
    m_info.RefreshDescription();
}

void CVSTHostParamAdapter::SetParameterDirect(double value)
{
    if (m_effect != nullptr)
        m_effect->setParameter(m_effect, m_index, static_cast<float>(value));
}

CVSTHostParamsAdapter::CVSTHostParamsAdapter(VST2::AEffect* effect, VST2::audioMasterCallback hostCallback)
{
    const int count = effect != nullptr && effect->numParams > 0 ? effect->numParams : 0;
    m_params.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Each adapter has a heap address of its own because its info points back at it; growth of
        // the vector must not move it.
        m_params.push_back(std::make_unique<CVSTHostParamAdapter>());
        m_params.back()->InitParameter(effect, hostCallback, i);
    }
}

} // namespace Tessik::Audio::VSTHost
