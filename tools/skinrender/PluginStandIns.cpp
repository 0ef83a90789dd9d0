#include "tools/skinrender/PluginStandIns.h"

#include "datamodel/EnumToText.h"
#include "dsp/MSLRVarnoluxPro.h"
#include "dsp/VarnoluxPro.h"
#include "dsp/VarnoluxProduct.h"
#include "math/LUTFunction.h"
#include "plugin-ui/PluginSkinConstants.h"
#include "serialization/NamedAttributes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>

namespace Tessik::Tools {

namespace {

using CSpectrum = Math::TLUTFunction<Math::CDoubleSplineTable>;

// A test spectrum in dB over the analyser's range: pink noise's fall of 3 dB an octave from -30 dB at 1 kHz,
// with narrow tones at 100 Hz, 1 kHz and 10 kHz. The kinds of one channel stand apart as the analyser's do
// (the held peak above the instant spectrum, the average below), a second channel lower still.
CSpectrum* TestSpectrum(int index)
{
    constexpr int kPoints = 2048;
    constexpr double kTop = 22050;
    const int kind = index % 3;
    const int channel = (index / 3) % 2;
    const double shift = (kind == 1 ? 5.0 : kind == 2 ? -6.0 : 0.0) - 8.0 * channel;
    std::vector<double> points(kPoints);
    const double step = kTop / (kPoints - 1);
    for (int i = 0; i < kPoints; ++i) {
        const double f = std::max(i * step, 15.0);
        double level = -30.0 - 3.0 * std::log2(f / 1000.0) + 0.8 * std::sin(i * 0.11 + index);
        for (const double tone : {100.0, 1000.0, 10000.0})
            if (std::abs(i * step - tone) < step)
                level = std::max(level, -12.0 - 6.0 * std::abs(i * step - tone) / step);
        points[static_cast<std::size_t>(i)] = level + shift;
    }
    auto* spectrum = new CSpectrum(0, nullptr, 0, kTop);
    spectrum->GetTable().SetValues(points.data(), kPoints);
    return spectrum;
}

// The parameters at their defaults, after the first ones given.
template <class Params, class Infos>
void FillParams(Params& params, const Infos& infos, int first = 0)
{
    params.Resize(first + infos.GetCount());
    for (int i = 0; i < infos.GetCount(); ++i) {
        DataModel::Objects::CCaptureParam& param = params.GetElement(first + i);
        param.GetWritableInfo().CopyFrom(infos.Get(i));
        param.SetValue(infos.Get(i).GetDefault());
    }
}

} // namespace

CPluginStandIns::CPluginStandIns(bool stereo, const std::string& skinPath)
{
    if (stereo)
        m_filter = std::make_unique<PluginsFilters::CMSLRVarnoluxPro>(true);
    else
        m_filter = std::make_unique<PluginsFilters::CVarnoluxPro>();
    // The plug-in's host parameters start with its own "Bypass" before the filter's.
    FillParams(m_inputs, m_filter->GetInputParamsInfo(), 1);
    m_inputs.GetElement(0).GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(
        0, 0.0, 1.0, 0.0, "Bypass", "", "", new DataModel::Objects::CEnumToText("Off;On", 0)));
    FillParams(m_outputs, m_filter->GetOutputParamsInfo());
    const auto& curves = m_filter->GetOutputCurvesInfo();
    for (int i = 0; i < curves.GetCount(); ++i)
        m_spectra.emplace_back(TestSpectrum(i));
    m_curves = std::make_unique<Audio::Plugin::CCurveOutputFactories>(
        curves, [this](int i) { return m_spectra[static_cast<std::size_t>(i)].get(); }, &m_lock);
    m_inputStrings = std::make_unique<Audio::Plugin::CStringInputFactories>(m_filter->GetInputStringsInfo(), &m_lock);

    const std::filesystem::path skin = std::filesystem::absolute(skinPath);
    m_paths.skin = skin.string();
    m_paths.folder = skin.parent_path().string() + "/";
    m_sampleRate.SetValue(48000.0);
    m_blockSize.SetValue(512.0);

    // What the deliverable says of itself, not its filter.
    m_connections.productInfo = &PluginsFilters::VarnoluxProductInfo(stereo);
    m_connections.ioConfigurations = m_filter->GetDefaultIOConfiguration();
    m_connections.inputParams = &m_inputs;
    m_connections.outputParams = &m_outputs;
    m_connections.outputCurves = m_curves.get();
    m_connections.inputStrings = m_inputStrings.get();
    m_midi = std::make_unique<Audio::Plugin::CMIDIController>(m_inputs.GetCount(), m_outputs.GetCount());
    m_connections.midiController = m_midi.get();
    m_connections.presets = &m_presets;
    m_connections.dataPaths = &m_paths;
    m_connections.sampleRate = &m_sampleRate;
    m_connections.maxBlockSize = &m_blockSize;
    m_connections.SetFormatName("VST");
}

CPluginStandIns::~CPluginStandIns() = default;

std::vector<std::string> CPluginStandIns::PluginNamesIn(const std::string& report)
{
    // Every constant either build defines: the stand-ins define them all.
    Containers::CNamedAttributes constants;
    Audio::Plugin::ExposePluginConstants(CPluginStandIns(true, "skin.xml").GetConnections(), constants);
    std::vector<std::string> names;
    const auto add = [&names](const std::string& name) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    static const std::regex pattern(
        R"(\$([A-Z0-9_]+)\$|\b((?:dsp|midi)\.[A-Za-z0-9_.]*[A-Za-z0-9_]): Unknown identifier)");
    for (std::sregex_iterator match(report.begin(), report.end(), pattern), end; match != end; ++match) {
        if ((*match)[1].matched) {
            const std::string constant = (*match)[1].str();
            // Appended in place: g++ 12 warns of a false overlap in the copy that "$" + a temporary compiles to.
            if (constants.GetValue(constant.c_str()) != nullptr)
                add(std::string("$").append(constant).append("$"));
        } else {
            add((*match)[2].str());
        }
    }
    return names;
}

} // namespace Tessik::Tools
