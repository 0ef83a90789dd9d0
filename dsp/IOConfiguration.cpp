/*
 * Builds and adjusts the channel and bus lists that describe a filter's audio connections. A
 * configuration starts with at most one bus per direction, covering all its channels. A process
 * description is itself the default configuration, and once its alternatives are filled in, two
 * separate calls derive its channel counts and its buses from them. Neither call does the other's
 * work.
 */
#include "dsp/IOConfiguration.h"

#include <algorithm>

namespace Tessik::Audio::DSP {

void CBusInfo::CopyFrom(const IBusInfo& other)
{
    // The channel fields first, so that listeners of the info-changed event see the whole new bus.
    m_firstChannel = other.GetFirstChannel();
    m_channelCount = other.GetChannelCount();
    CObjectInfo::CopyFrom(other);
}

CIOConfiguration::CIOConfiguration(int inputCount, int outputCount, const char* name, const CInputInfo* inputs,
                                   const COutputInfo* outputs)
    : CObjectInfo(name), m_inputs(inputCount > 0 ? inputCount : 0), m_outputs(outputCount > 0 ? outputCount : 0)
{
    // The array must hold at least inputCount descriptions, as its length is not passed.
    for (int i = 0; inputs != nullptr && i < m_inputs.GetCount(); ++i)
        m_inputs.GetElement(i).CopyFrom(inputs[i]);
    for (int i = 0; outputs != nullptr && i < m_outputs.GetCount(); ++i)
        m_outputs.GetElement(i).CopyFrom(outputs[i]);
    // With 2 inputs this makes one bus "Input" of 2 channels starting at channel 0; with none the
    // bus list stays empty.
    if (m_inputs.GetCount() > 0) {
        m_inputBuses.Resize(1);
        m_inputBuses.GetElement(0) = CBusInfo(m_inputs.GetCount(), "Input", 0);
    }
    if (m_outputs.GetCount() > 0) {
        m_outputBuses.Resize(1);
        m_outputBuses.GetElement(0) = CBusInfo(m_outputs.GetCount(), "Output", 0);
    }
}

CProcessInfo::CProcessInfo() = default;

CProcessInfo::CProcessInfo(int inputCount, int outputCount, const CInputInfo* inputs, const COutputInfo* outputs)
    : CIOConfiguration(inputCount, outputCount, "Main", inputs, outputs)
{
}

// The two directions are measured independently: alternatives of 2 in, 1 out and 1 in, 6 out give
// 2 inputs and 6 outputs, a pair that neither has.
void CProcessInfo::SizeChannelsFromConfigurations()
{
    int inputs = 0;
    int outputs = 0;
    for (int i = 0; i < m_configurations.GetCount(); ++i) {
        const IIOConfiguration& configuration = m_configurations.Get(i);
        inputs = std::max(inputs, configuration.GetInputs().GetCount());
        outputs = std::max(outputs, configuration.GetOutputs().GetCount());
    }
    GetInputsCollection().Resize(inputs, true);
    GetOutputsCollection().Resize(outputs, true);
}

namespace {

// The alternative with the most buses of one direction, then the most channels; the earlier one on a tie.
// Null when none has a bus or a channel.
const IIOConfiguration* WidestBuses(const CIOConfigurations& configurations, bool inputs)
{
    const IIOConfiguration* best = nullptr;
    int bestBuses = 0;
    int bestChannels = 0;
    for (int i = 0; i < configurations.GetCount(); ++i) {
        const IIOConfiguration& candidate = configurations.Get(i);
        const int buses = inputs ? candidate.GetInputBuses().GetCount() : candidate.GetOutputBuses().GetCount();
        const int channels = inputs ? candidate.GetInputs().GetCount() : candidate.GetOutputs().GetCount();
        // Buses decide before channels: 2 buses with 2 channels beat 1 bus with 8. The strict
        // comparisons keep the earlier candidate on a full tie, and an empty one never beats the
        // initial zeros.
        if (buses > bestBuses || (buses == bestBuses && channels > bestChannels)) {
            best = &candidate;
            bestBuses = buses;
            bestChannels = channels;
        }
    }
    return best;
}

void CopyBuses(const Containers::IConstVector<IBusInfo>& source, CBusInfos& target)
{
    target.Resize(source.GetCount(), true);
    for (int i = 0; i < source.GetCount(); ++i)
        target.GetElement(i).CopyFrom(source.Get(i));
}

} // namespace

void CProcessInfo::SelectBusesFromConfigurations()
{
    // Without alternatives the buses made by the constructor stay.
    if (m_configurations.GetCount() == 0)
        return;
    // Outputs and inputs are chosen separately and may come from different alternatives. A
    // direction in which no alternative has a bus or channel keeps its present buses.
    if (const IIOConfiguration* best = WidestBuses(m_configurations, false))
        CopyBuses(best->GetOutputBuses(), GetOutputBusesCollection());
    if (const IIOConfiguration* best = WidestBuses(m_configurations, true))
        CopyBuses(best->GetInputBuses(), GetInputBusesCollection());
}

} // namespace Tessik::Audio::DSP
