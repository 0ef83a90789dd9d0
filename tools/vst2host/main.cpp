// vst2host: loads a VST 2 plug-in and runs it over a generated sine or a WAV file.
//
//   vst2host PLUGIN.so [--rate HZ] [--block N] [--sine HZ] [--seconds S] [--wav FILE]
//                      [--set INDEX=VALUE]... [--text INDEX=TEXT]... [--chunk-in FILE] [--chunk-out FILE]
//                      [--realtime] [--editor [--png FILE]]
//
// Prints the plug-in's identity and parameters, processes the signal, then prints every parameter
// again (output parameters show what the plug-in measured) and the peak of each output channel.
// With --editor the plug-in's editor opens in a window of its own, idled at 25 Hz, while the signal plays
// into it in real time, over and over, until the window is closed; with --png the window is saved to FILE
// after --seconds of signal (3 by default) and the host ends.
#include "tools/EditorHost.h"
#include "tools/VST2Host.h"
#include "tools/WaveFile.h"

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Tessik::Tools;

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: vst2host PLUGIN.so [--rate HZ] [--block N] [--sine HZ] [--seconds S] [--wav FILE]\n"
                 "                [--set INDEX=VALUE]... [--text INDEX=TEXT]... [--chunk-in FILE] [--chunk-out FILE]\n"
                 "                [--realtime] [--editor [--png FILE]]\n");
    return 2;
}

bool SplitAssignment(const std::string& text, int& index, std::string& value)
{
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + equals || parsed < 0 || parsed > 1000000)
        return false;
    index = static_cast<int>(parsed);
    value = text.substr(equals + 1);
    return true;
}

bool ParseNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

// The editor in its window with the signal looping into the plug-in; 0 when it ran, else the exit code.
int RunEditor(CVST2Host& host, const std::string& title, std::vector<std::vector<float>> signal, double rate,
              VstInt32 blockSize, const std::string& pngPath, double seconds)
{
    CEditorWindow window(host);
    std::string error;
    if (!window.Open(nullptr, title, error)) {
        std::fprintf(stderr, "vst2host: %s\n", error.c_str());
        return 1;
    }
    std::printf("editor open, %dx%d\n", window.Width(), window.Height());
    std::fflush(stdout);
    CRealtimeFeeder feeder;
    feeder.Start(host, std::move(signal), rate, blockSize, true);
    const auto period = std::chrono::microseconds(1000000 / CEditorWindow::kIdleHz);
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    int result = 0;
    while (window.Idle()) {
        if (!pngPath.empty() && std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(seconds)) {
            if (window.SavePng(pngPath, error)) {
                std::printf("screenshot of the editor written to %s\n", pngPath.c_str());
            } else {
                std::fprintf(stderr, "vst2host: %s\n", error.c_str());
                result = 1;
            }
            break;
        }
        next += period;
        std::this_thread::sleep_until(next);
    }
    feeder.Stop();
    window.Close();
    return result;
}

// The plug-in's state chunk into a file; false, having said why, when it cannot be written.
bool WriteChunk(CVST2Host& host, const std::string& path)
{
    const std::vector<char> chunk = host.GetChunk();
    std::ofstream file(path, std::ios::binary);
    file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (!file) {
        std::fprintf(stderr, "vst2host: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("chunk of %zu bytes written\n", chunk.size());
    return true;
}

void PrintParameters(CVST2Host& host)
{
    const int count = host.GetEffect()->numParams;
    for (int i = 0; i < count; ++i)
        std::printf("param %d \"%s\" = %s %s (%.6f)\n", i, host.ParameterName(i).c_str(),
                    host.ParameterDisplay(i).c_str(), host.ParameterLabel(i).c_str(),
                    static_cast<double>(host.GetParameter(i)));
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    if (argc < 2)
        return Usage();
    const std::string pluginPath = argv[1];
    double rate = 44100.0, sine = 440.0, seconds = 1.0, block = 512.0;
    bool realtime = false, editor = false, secondsGiven = false;
    std::string wavPath, chunkIn, chunkOut, pngPath;
    std::vector<std::pair<int, float>> sets;
    std::vector<std::pair<int, std::string>> texts;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--realtime" || option == "--editor") {
            (option == "--editor" ? editor : realtime) = true;
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        double number = 0.0;
        int index = 0;
        std::string assigned;
        if (option == "--rate" && ParseNumber(value, number) && number > 0.0)
            rate = number;
        else if (option == "--block" && ParseNumber(value, number) && number >= 1.0 && number <= 65536.0)
            block = number;
        else if (option == "--sine" && ParseNumber(value, number) && number >= 0.0)
            sine = number;
        else if (option == "--seconds" && ParseNumber(value, number) && number >= 0.0 && number <= 3600.0) {
            seconds = number;
            secondsGiven = true;
        } else if (option == "--png" && !value.empty())
            pngPath = value;
        else if (option == "--wav")
            wavPath = value;
        else if (option == "--chunk-in")
            chunkIn = value;
        else if (option == "--chunk-out")
            chunkOut = value;
        else if (option == "--set" && SplitAssignment(value, index, assigned) && ParseNumber(assigned, number) &&
                 number >= 0.0 && number <= 1.0)
            sets.push_back({index, static_cast<float>(number)});
        else if (option == "--text" && SplitAssignment(value, index, assigned))
            texts.push_back({index, assigned});
        else
            return Usage();
    }
    if (!pngPath.empty() && !editor)
        return Usage();

    CWaveData signal;
    std::string error;
    if (!wavPath.empty()) {
        if (!ReadWaveFile(wavPath, signal, error)) {
            std::fprintf(stderr, "vst2host: %s\n", error.c_str());
            return 1;
        }
        rate = signal.sampleRate;
    }

    CVST2Host host;
    // Without pacing this host renders offline, faster than real time, and says so as such hosts do.
    host.processLevel = realtime ? Tessik::VST2::kVstProcessLevelRealtime : Tessik::VST2::kVstProcessLevelOffline;
    if (!host.Load(pluginPath, error)) {
        std::fprintf(stderr, "vst2host: %s\n", error.c_str());
        return 1;
    }
    AEffect* effect = host.GetEffect();
    const auto blockSize = static_cast<VstInt32>(block);
    host.Start(rate, blockSize);
    std::printf("effect \"%s\" vendor \"%s\" product \"%s\" id 0x%08X category %d\n", host.EffectName().c_str(),
                host.VendorString().c_str(), host.ProductString().c_str(), static_cast<unsigned>(effect->uniqueID),
                host.Category());
    std::printf("inputs %d outputs %d params %d programs %d flags 0x%X latency %d\n", effect->numInputs,
                effect->numOutputs, effect->numParams, effect->numPrograms, static_cast<unsigned>(effect->flags),
                effect->initialDelay);

    if (!chunkIn.empty()) {
        std::ifstream file(chunkIn, std::ios::binary);
        const std::vector<char> chunk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!file.good() && !file.eof()) {
            std::fprintf(stderr, "vst2host: cannot read %s\n", chunkIn.c_str());
            return 1;
        }
        std::printf("setChunk %s\n", host.SetChunk(chunk) ? "accepted" : "refused");
    }
    for (const auto& [index, value] : sets)
        if (index < effect->numParams)
            host.SetParameter(index, value);
    for (const auto& [index, text] : texts)
        if (index < effect->numParams)
            host.StringToParameter(index, text);
    PrintParameters(host);

    if (editor) {
        // A whole number of periods of the sine loops without a click; a second of it is plenty.
        if (signal.channels.empty())
            signal.channels = MakeSine(sine, rate, sine > 0.0 ? std::max(1.0, std::round(sine) / sine) : 1.0,
                                       std::max(effect->numInputs, 1));
        int result = RunEditor(host, host.EffectName(), std::move(signal.channels), rate, blockSize, pngPath,
                               secondsGiven ? seconds : 3.0);
        // The state as the editor session left it.
        if (!chunkOut.empty() && !WriteChunk(host, chunkOut))
            result = 1;
        host.Close();
        return result;
    }
    if (signal.channels.empty())
        signal.channels = MakeSine(sine, rate, seconds, std::max(effect->numInputs, 1));
    const size_t total = signal.channels[0].size();
    const size_t inCount = static_cast<size_t>(std::max(effect->numInputs, 0));
    const size_t outCount = static_cast<size_t>(std::max(effect->numOutputs, 0));
    std::vector<std::vector<float>> in(inCount, std::vector<float>(static_cast<size_t>(blockSize)));
    std::vector<std::vector<float>> out(outCount, std::vector<float>(static_cast<size_t>(blockSize)));
    std::vector<float> peaks(outCount, 0.0f);
    // At the pace of a live host, when asked: the plug-in's workers then see the audio as they would live.
    const auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < total; at += static_cast<size_t>(blockSize)) {
        if (realtime)
            std::this_thread::sleep_until(start + std::chrono::duration<double>(static_cast<double>(at) / rate));
        const size_t frames = std::min(total - at, static_cast<size_t>(blockSize));
        for (size_t c = 0; c < inCount; ++c) {
            const std::vector<float>& source = signal.channels[std::min(c, signal.channels.size() - 1)];
            std::copy(source.begin() + static_cast<long>(at), source.begin() + static_cast<long>(at + frames),
                      in[c].begin());
        }
        host.Process(in, out, static_cast<VstInt32>(frames));
        for (size_t c = 0; c < outCount; ++c)
            for (size_t i = 0; i < frames; ++i)
                peaks[c] = std::max(peaks[c], std::fabs(out[c][i]));
    }
    std::printf("processed %zu frames in blocks of %d at %.0f Hz\n", total, blockSize, rate);
    PrintParameters(host);
    for (size_t c = 0; c < outCount; ++c)
        std::printf("output %zu peak %.6f\n", c, static_cast<double>(peaks[c]));

    const bool written = chunkOut.empty() || WriteChunk(host, chunkOut);
    host.Close();
    return written ? 0 : 1;
}
