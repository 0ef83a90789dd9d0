/*
 * Read-only queries over a process description, which is itself the default configuration and also
 * lists alternatives. The search measures how far each alternative lies from a channel and bus
 * request and yields an index, and the lookup turns that index back into a configuration. The bus
 * helpers walk declared bus lists or take maxima over the default and its alternatives. Nothing is
 * stored between calls.
 */
#include "dsp/IOConfigurationQueries.h"

#include <algorithm>
#include <cstdlib>

namespace Tessik::Audio::DSP {

namespace {

// A configuration with channels but no declared bus counts as one bus.
int EffectiveBuses(int buses, int channels)
{
    return buses == 0 && channels > 0 ? 1 : buses;
}

int EffectiveInputBuses(const IIOConfiguration& c)
{
    return EffectiveBuses(c.GetInputBuses().GetCount(), c.GetInputs().GetCount());
}

int EffectiveOutputBuses(const IIOConfiguration& c)
{
    return EffectiveBuses(c.GetOutputBuses().GetCount(), c.GetOutputs().GetCount());
}

// Adds up bus sizes from the front: buses of 2, 2 and 1 channels with a request for 3 reach 4 at
// the second bus, so the result is 2. A request of 0 is met by the first declared bus and gives 1;
// it gives 0 only when no bus is declared.
int BusCountForChannels(const Containers::IConstVector<IBusInfo>& buses, int configurationChannels, int channels)
{
    int sum = 0;
    for (int i = 0; i < buses.GetCount(); ++i) {
        sum += buses.Get(i).GetChannelCount();
        if (sum >= channels)
            return i + 1;
    }
    if (channels == 0)
        return 0;
    return configurationChannels > 0 ? 1 : 0;
}

template <typename Count>
int MaxOver(const IProcessInfo& info, Count count)
{
    int result = count(info);
    const auto& alternatives = info.GetIOConfigurations();
    for (int i = 0; i < alternatives.GetCount(); ++i)
        result = std::max(result, count(alternatives.Get(i)));
    return result;
}

} // namespace

const IIOConfiguration& GetIOConfiguration(const IProcessInfo& info, int index)
{
    const auto& alternatives = info.GetIOConfigurations();
    if (index >= 0 && index < alternatives.GetCount())
        return alternatives.Get(index);
    // The -1 of FindBestIOConfiguration lands here, so its result can be passed in unchecked.
    return info;
}

// Counts declared buses only: channels without a bus add 0 here, whereas the search below counts
// them as one bus.
int GetMaxInputBusCount(const IProcessInfo& info)
{
    return MaxOver(info, [](const IIOConfiguration& c) { return c.GetInputBuses().GetCount(); });
}

int GetMaxOutputBusCount(const IProcessInfo& info)
{
    return MaxOver(info, [](const IIOConfiguration& c) { return c.GetOutputBuses().GetCount(); });
}

int GetInputBusCountForChannels(const IIOConfiguration& configuration, int channels)
{
    return BusCountForChannels(configuration.GetInputBuses(), configuration.GetInputs().GetCount(), channels);
}

int GetOutputBusCountForChannels(const IIOConfiguration& configuration, int channels)
{
    return BusCountForChannels(configuration.GetOutputBuses(), configuration.GetOutputs().GetCount(), channels);
}

int FindBestIOConfiguration(const IProcessInfo& info, int inputs, int outputs, int inputBuses, int outputBuses)
{
    const int defaultInputs = info.GetInputs().GetCount();
    const int defaultOutputs = info.GetOutputs().GetCount();
    const int a = inputs < 0 ? defaultInputs : std::min(inputs, defaultInputs);
    const int b = outputs < 0 ? defaultOutputs : std::min(outputs, defaultOutputs);

    int best = -1;
    // The starting bar is a sum, not a difference: a 2 in, 2 out default requested in full starts
    // at 4 + 4 = 8, so a 4 in, 4 out alternative at distance 4 is taken.
    int bestIn = defaultInputs + a;
    int bestOut = defaultOutputs + b;
    int bestInBus = EffectiveInputBuses(info) + inputBuses;
    int bestOutBus = EffectiveOutputBuses(info) + outputBuses;

    const auto& alternatives = info.GetIOConfigurations();
    for (int i = 0; i < alternatives.GetCount(); ++i) {
        const IIOConfiguration& x = alternatives.Get(i);
        const int dIn = x.GetInputs().GetCount() - a;
        const int dOut = x.GetOutputs().GetCount() - b;
        const int dInBus = inputBuses != 0 ? EffectiveInputBuses(x) - inputBuses : 0;
        const int dOutBus = outputBuses != 0 ? EffectiveOutputBuses(x) - outputBuses : 0;
        // An exact fit ends the search at once, whatever was held as best before.
        if (dIn == 0 && dOut == 0 && dInBus == 0 && dOutBus == 0)
            return i;
        if (dIn < 0 || dOut < 0)
            continue;
        const int s = std::abs(dIn) + std::abs(dOut);
        const int t = std::abs(bestIn) + std::abs(bestOut);
        bool take = s < t;
        if (s == t) {
            // At equal channel distance, an alternative short of the requested buses cannot
            // replace one that has enough, even if nearer: with 2 requested, 1 bus (-1) does not
            // displace 4 (+2).
            const bool fewerBuses = (dInBus < 0 && bestInBus >= 0) || (dOutBus < 0 && bestOutBus >= 0);
            take = !fewerBuses && std::abs(dInBus) + std::abs(dOutBus) < std::abs(bestInBus) + std::abs(bestOutBus);
        }
        if (take) {
            best = i;
            bestIn = dIn;
            bestOut = dOut;
            bestInBus = dInBus;
            bestOutBus = dOutBus;
        }
    }
    return best;
}

void GetHostChannelCounts(const IIOConfiguration* configuration, int& inputs, int& outputs)
{
    inputs = configuration != nullptr ? configuration->GetInputs().GetCount() : 0;
    outputs = configuration != nullptr ? configuration->GetOutputs().GetCount() : 0;
    // Tested first, since the next branch would otherwise copy a zero.
    if (inputs == 0 && outputs == 0)
        inputs = outputs = 2;
    else if (inputs == 0)
        inputs = outputs;
    else if (outputs == 0)
        outputs = inputs;
}

} // namespace Tessik::Audio::DSP
