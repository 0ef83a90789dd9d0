/*
 * Presents the parameters of a VST 3 edit controller as host parameters in plain units, with the
 * controller converting to and from its normalised 0 to 1 range. The collection builds the
 * elements, the id lookups and an array of atomic normalised values, and gives each element a
 * pointer to its slot in that array. A host write goes to the slot and then to the controller; an
 * edit from the plug-in goes to the slot and may raise the element's event. Releasing the
 * controller detaches the elements first, after which their values read as 0 and writes are
 * ignored.
 */
#include "pluginhost/vst/VST3ParamsAdapter.h"

#include "core/CStringUtils.h"
#include "core/LimitToRange.h"
#include "pluginhost/vst/VST3Text.h"

#include <algorithm>
#include <cmath>

namespace Tessik::Audio::VST3Host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Marks a position whose description could not be read; GetParamId also returns it for an index
// out of range.
constexpr ParamID kNoParamId = 0xFFFFFFFFu;

// A plug-in's answer is used only when it is a number; anything else reads as 0.
double Finite(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

// --- position mapper and description ---

double CVST3HostParamAdapter::CVST3PositionMapper::ValueToPosition(double value) const
{
    return m_param.ToNormalised(value);
}

double CVST3HostParamAdapter::CVST3PositionMapper::PositionToValue(double position) const
{
    return m_param.ToPlain(position);
}

CVST3HostParamAdapter::CVST3ParamInfoAdapter::CVST3ParamInfoAdapter(const CVST3HostParamAdapter& param)
    : m_param(param), m_mapper(param)
{
    Vst::ParameterInfo record = param.m_record;
    SetTexts(record);
}

void CVST3HostParamAdapter::CVST3ParamInfoAdapter::SetTexts(ParameterInfo& info)
{
    m_unit = FromString128(info.units);
    m_name = FromString128(info.title);
    m_comment = m_name;
}

int CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetType() const
{
    // stepCount is one less than the number of values: 1 means two states and gives type 0, 3
    // means four values and gives type 1, and 0 means continuous and gives type 2.
    const int32 steps = m_param.m_record.stepCount;
    if (steps == 1)
        return 0;
    return steps >= 2 ? 1 : 2;
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetMin() const
{
    // The record holds no plain range, so its ends are found by converting 0.0 here and 1.0 in
    // GetMax. A gain from -60 to 12 dB gives -60 and 12.
    return m_param.ToPlain(0.0);
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetDefault() const
{
    return m_param.m_controller != nullptr ? m_param.ToPlain(m_param.m_record.defaultNormalizedValue) : 0.0;
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetMax() const
{
    return m_param.ToPlain(1.0);
}

char* CVST3HostParamAdapter::CVST3ParamInfoAdapter::ValueToText(double value, char*& text) const
{
    text = nullptr;
    IEditController* controller = m_param.m_controller;
    if (controller == nullptr)
        return nullptr;
    String128 buffer{};
    if (controller->getParamStringByValue(m_param.GetId(), m_param.ToNormalised(value), buffer) == kResultOk) {
        // An accepted but empty text gives null; the host's own formatting is used only when the
        // plug-in refuses. Detach lets the text outlive converted.
        Core::CCharString converted = FromString128(buffer);
        text = converted.GetCount() > 0 ? converted.Detach() : nullptr;
    } else {
        Core::FormatValue(value, text, GetType());
    }
    return text;
}

bool CVST3HostParamAdapter::CVST3ParamInfoAdapter::TextToValue(const char* text, double* value) const
{
    IEditController* controller = m_param.m_controller;
    if (controller == nullptr || text == nullptr || value == nullptr)
        return false;
    String128 wide{};
    ToString128(text, wide);
    ParamValue normalised = 0;
    // On a refusal the caller's value stays untouched.
    if (controller->getParamValueByString(m_param.GetId(), wide, normalised) != kResultOk)
        return false;
    *value = m_param.ToPlain(normalised);
    return true;
}

// --- one parameter ---

CVST3HostParamAdapter::CVST3HostParamAdapter(IEditController* controller, int index)
    : m_index(index), m_controller(controller), m_info(*this), m_valueSlot(nullptr)
{
    // A parameter that cannot be described still gets its element, so indexes keep matching the
    // controller's.
    if (controller != nullptr && controller->getParameterInfo(index, m_record) != kResultOk)
        m_record.id = kNoParamId;
    // m_info was constructed before the record was filled, so its texts are taken again.
    m_info.SetTexts(m_record);
}

double CVST3HostParamAdapter::ToPlain(double normalised) const
{
    return m_controller != nullptr ? Finite(m_controller->normalizedParamToPlain(GetId(), normalised)) : 0.0;
}

double CVST3HostParamAdapter::ToNormalised(double plain) const
{
    return m_controller != nullptr ? Finite(m_controller->plainParamToNormalized(GetId(), plain)) : 0.0;
}

double CVST3HostParamAdapter::GetValue() const
{
    if (m_controller == nullptr)
        return 0.0;
    // Read from the controller, not from m_valueSlot, which this class only writes.
    return ToPlain(m_controller->getParamNormalized(GetId()));
}

bool CVST3HostParamAdapter::IsReadOnly() const
{
    return (m_record.flags & ParameterInfo::kIsReadOnly) != 0;
}

void CVST3HostParamAdapter::SetValue(double plainValue)
{
    // The controller would take the value and the plug-in ignore it: the value would lie.
    if (m_controller == nullptr || IsReadOnly())
        return;
    const double normalised = ToNormalised(plainValue);
    // Compared after conversion, so plain values that the plug-in maps to the same normalised
    // value count as no change: no write and no event.
    if (normalised == m_controller->getParamNormalized(GetId()))
        return;
    if (m_valueSlot != nullptr)
        m_valueSlot->store(normalised, std::memory_order_relaxed);
    // The controller may report this write back as an edit. NotifyUnlessSetting then finds the
    // counter at 1 and stays silent; once it is back at 0, the call below raises the single event.
    ++m_setting;
    m_controller->setParamNormalized(GetId(), normalised);
    --m_setting;
    NotifyUnlessSetting();
}

void CVST3HostParamAdapter::SetParameterDirect(double plainValue)
{
    if (m_controller == nullptr || IsReadOnly())
        return;
    const double normalised = ToNormalised(plainValue);
    if (m_valueSlot != nullptr)
        m_valueSlot->store(normalised, std::memory_order_relaxed);
    // Unlike SetValue, this path raises no event and writes an equal value again. The counter also
    // silences an edit the controller reports back meanwhile.
    ++m_setting;
    m_controller->setParamNormalized(GetId(), normalised);
    --m_setting;
}

void CVST3HostParamAdapter::NotifyUnlessSetting()
{
    // The counter stays raised during the event, so a listener that calls SetValue on this element
    // sets the value without starting another event.
    if (m_setting.fetch_add(1) == 0)
        m_valueChanged.Notify();
    --m_setting;
}

void CVST3HostParamAdapter::BeginCapture()
{
    // Captures do not nest: begin, begin, end raises one begin event and one end event, and an end
    // without a begin raises none.
    if (m_captured.exchange(1) == 0)
        m_beginCapture.Notify();
}

void CVST3HostParamAdapter::EndCapture()
{
    if (m_captured.exchange(0) == 1)
        m_endCapture.Notify();
}

char* CVST3HostParamAdapter::GetValueAsText() const
{
    return DataModel::Objects::FormatValue(m_info, GetValue());
}

bool CVST3HostParamAdapter::SetValueAsText(const char* text)
{
    double value = 0;
    // Read-only is tested here because SetValue would drop the write silently and the caller would
    // be told true.
    if (IsReadOnly() || !m_info.TextToValue(text, &value) || std::isnan(value))
        return false;
    // Out-of-range input is clamped, not refused: 20 on a range of -60 to 12 sets 12 and still
    // returns true.
    SetValue(Tessik::Math::LimitToRange(value, m_info.GetMin(), m_info.GetMax()));
    return true;
}

void CVST3HostParamAdapter::Detach()
{
    m_valueSlot = nullptr;
    m_controller = nullptr;
}

// --- the collection ---

CVST3HostParamsAdapter::CVST3HostParamsAdapter(IEditController* controller)
{
    if (controller == nullptr)
        return;
    m_controller = controller;
    m_controller->addRef();
    // A negative count from the plug-in becomes 0, and parameters beyond kMaxParameters are left
    // out.
    const int count = std::clamp<int32>(controller->getParameterCount(), 0, kMaxParameters);
    // The array is never resized, because the elements keep pointers into it.
    m_normalised = std::make_unique<std::atomic<double>[]>(static_cast<std::size_t>(count));
    m_ids.assign(static_cast<std::size_t>(count), kNoParamId);
    int lastAutomatable = -1;
    for (int i = 0; i < count; ++i) {
        m_normalised[i].store(0.0);
        ParameterInfo info{};
        // An unreadable parameter keeps value 0 and kNoParamId and enters neither map.
        if (controller->getParameterInfo(i, info) != kResultOk)
            continue;
        if ((info.flags & ParameterInfo::kCanAutomate) != 0) {
            // If two parameters share an id, the later index wins, here and in m_all.
            m_automatable[info.id] = i;
            lastAutomatable = i;
        }
        m_all[info.id] = i;
        m_ids[i] = info.id;
        m_normalised[i].store(Finite(controller->getParamNormalized(info.id)));
    }
    m_elements.reserve(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        // Allocated one by one because each element's m_info refers back to it, so it must not
        // move.
        m_elements.push_back(std::make_unique<CVST3HostParamAdapter>(controller, n));
        m_elements.back()->m_valueSlot = &m_normalised[n];
        const std::int32_t flags = m_elements.back()->m_record.flags;
        if ((flags & ParameterInfo::kIsReadOnly) != 0)
            m_outputs.push_back(n);
        else if (n <= lastAutomatable && (flags & ParameterInfo::kIsProgramChange) == 0)
            m_inputs.push_back(n);
    }
}

CVST3HostParamsAdapter::~CVST3HostParamsAdapter()
{
    ReleaseController();
}

int CVST3HostParamsAdapter::IndexOfParamId(ParamID id) const
{
    const auto found = m_automatable.find(id);
    return found != m_automatable.end() ? found->second : -1;
}

int CVST3HostParamsAdapter::IndexOfAnyParamId(ParamID id) const
{
    const auto found = m_all.find(id);
    return found != m_all.end() ? found->second : -1;
}

ParamID CVST3HostParamsAdapter::GetParamId(int index) const
{
    return index >= 0 && index < static_cast<int>(m_ids.size()) ? m_ids[index] : kNoParamId;
}

void CVST3HostParamsAdapter::SetNormalizedFromPlugin(ParamID id, double normalizedValue)
{
    if (m_controller == nullptr || !std::isfinite(normalizedValue))
        return;
    // The value is kept for any known id, but the event is raised only for automatable ones: a
    // meter that cannot be automated updates its slot silently.
    const int any = IndexOfAnyParamId(id);
    if (any >= 0)
        m_normalised[any].store(normalizedValue, std::memory_order_relaxed);
    const int automatable = IndexOfParamId(id);
    if (automatable >= 0)
        m_elements[automatable]->NotifyUnlessSetting();
}

void CVST3HostParamsAdapter::ReleaseController()
{
    // Elements let go before the release, which may destroy the controller they would otherwise
    // still call. The null test below lets the destructor run this again after an explicit call.
    for (auto& element : m_elements)
        element->Detach();
    if (m_controller != nullptr) {
        m_controller->release();
        m_controller = nullptr;
    }
}

} // namespace Tessik::Audio::VST3Host
