// What every state the plug-in took must hold, read from the chunk it writes back: each input parameter's
// plain value finite and within its range, the editor's zoom within its limits, and a skin path that is empty
// or lies in the plug-in's data or user folders. A fuzzer fails on a violation as on a crash.
#pragma once

#include "FuzzHost.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace FuzzOracle {

namespace VST2 = Tessik::VST2;

struct CRange
{
    double low = 0.0;
    double high = 0.0;
};

inline std::string Chunk(VST2::AEffect* effect)
{
    void* data = nullptr;
    const VST2::VstIntPtr size = FuzzHost::Dispatch(effect, VST2::effGetChunk, 0, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size - 1));
}

// The text of attribute name of the first element named element, false when there is none. The plug-in writes
// its chunks itself, with double quotes and escaped texts.
inline bool Attribute(const std::string& xml, const std::string& element, const std::string& name, std::string& value)
{
    const std::size_t start = xml.find("<" + element + " ");
    if (start == std::string::npos)
        return false;
    const std::size_t end = xml.find('>', start);
    const std::size_t at = xml.find(" " + name + "=\"", start);
    if (at == std::string::npos || at > end)
        return false;
    const std::size_t first = at + name.size() + 3;
    const std::size_t last = xml.find('"', first);
    if (last == std::string::npos)
        return false;
    value = xml.substr(first, last - first);
    return true;
}

inline bool Number(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != text.c_str();
}

// Each input parameter's plain range, as the plug-in writes its two ends; the state is its own again afterwards.
inline std::vector<CRange> LearnRanges(VST2::AEffect* effect)
{
    std::string own = Chunk(effect);
    std::string count;
    int inputs = 0;
    if (Attribute(own, "inputParams", "count", count))
        inputs = std::atoi(count.c_str());
    std::vector<CRange> ranges(static_cast<std::size_t>(inputs));
    for (int i = 0; i < inputs; ++i) {
        double ends[2] = {0.0, 0.0};
        for (int end = 0; end < 2; ++end) {
            effect->setParameter(effect, i, static_cast<float>(end));
            std::string text;
            Attribute(Chunk(effect), "inputParams", "p" + std::to_string(i), text);
            Number(text, ends[end]);
        }
        ranges[static_cast<std::size_t>(i)] = {std::fmin(ends[0], ends[1]), std::fmax(ends[0], ends[1])};
    }
    own.push_back('\0');
    FuzzHost::Dispatch(effect, VST2::effSetChunk, 0, static_cast<VST2::VstIntPtr>(own.size()), own.data());
    return ranges;
}

inline bool Inside(const std::string& path, const char* folder)
{
    if (folder == nullptr || *folder == 0 || path.compare(0, std::strlen(folder), folder) != 0)
        return false;
    return path.find("/../") == std::string::npos;
}

// Empty when the state holds; otherwise what is wrong, with the chunk.
inline std::string Violation(VST2::AEffect* effect, const std::vector<CRange>& ranges)
{
    const std::string chunk = Chunk(effect);
    char problem[256] = {};
    for (std::size_t i = 0; i < ranges.size() && problem[0] == 0; ++i) {
        std::string text;
        double value = 0.0;
        if (!Attribute(chunk, "inputParams", "p" + std::to_string(i), text))
            continue;
        // A relative margin for the decimal text of the written ends.
        const double margin = 1e-9 * std::fmax(1.0, std::fmax(std::fabs(ranges[i].low), std::fabs(ranges[i].high)));
        if (!Number(text, value) || !std::isfinite(value) || value < ranges[i].low - margin ||
            value > ranges[i].high + margin)
            std::snprintf(problem, sizeof problem, "parameter %zu is %s, outside %g to %g", i, text.c_str(),
                          ranges[i].low, ranges[i].high);
    }
    std::string text;
    double zoom = 1.0;
    if (problem[0] == 0 && Attribute(chunk, "GUI", "skinZoom", text) &&
        (!Number(text, zoom) || !(zoom >= 0.7 && zoom <= 2.0)))
        std::snprintf(problem, sizeof problem, "the editor's zoom is %s", text.c_str());
    if (problem[0] == 0 && Attribute(chunk, "GUI", "skinFile", text) && !text.empty()) {
        // The data folder of the library "<folder>/<name>.so" is "<folder>/<name> data".
        std::string library = std::getenv("VARNOLUX_FUZZ_PLUGIN");
        const std::string data = library.substr(0, library.rfind(".so")) + " data/";
        const bool placed = Inside(text, "%FACTORY_SKINS_PATH%/") || Inside(text, "%USER_SKINS_PATH%/") ||
                            Inside(text, data.c_str()) || Inside(text, std::getenv("XDG_CONFIG_HOME")) ||
                            (text[0] != '/' && text[0] != '%' && text.compare(0, 3, "../") != 0 &&
                             text.find("/../") == std::string::npos);
        if (!placed)
            std::snprintf(problem, sizeof problem, "the skin path '%s' lies outside the plug-in's folders",
                          text.c_str());
    }
    return problem[0] == 0 ? std::string() : std::string(problem) + " in the state:\n" + chunk;
}

} // namespace FuzzOracle
