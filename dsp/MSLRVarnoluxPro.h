// The stereo deliverable's filter: "Stereo Mode" feeds the stereo analyser left and right, or mid and
// side; the names the host and the skins see end in "(1)" and "(2)".
#pragma once

#include "dsp/MidSideFromStereoFilter.h"
#include "dsp/StereoVarnoluxPro.h"

namespace PluginsFilters {

class CMSLRVarnoluxPro : public Tessik::Audio::DSP::TMSLRFromStereoFilter<CStereoVarnoluxPro>
{
public:
    // The deliverable lists "Stereo Mode" after the analyser's parameters.
    explicit CMSLRVarnoluxPro(bool modeParameterLast = true) : TMSLRFromStereoFilter(modeParameterLast) {}
    CMSLRVarnoluxPro(const CMSLRVarnoluxPro& other) = default;

    Tessik::Audio::DSP::IFilter* Clone() const override { return new CMSLRVarnoluxPro(*this); }

    // A new mode gives both channels another meaning (left becomes mid, right side): what the analysers
    // held of the old signals, peaks and averages included, starts again.
    void UpdateMatrixState(const Tessik::Containers::IConstValueVector<double>& values, int order) override
    {
        TMSLRFromStereoFilter::UpdateMatrixState(values, order);
        if (order == 0)
            FollowMode(values);
    }

    // A block that changes the mode ramps the matrix through its steps and ends in the new mode: its end
    // values are the mode of every block after it.
    bool Process(const Tessik::Audio::DSP::CFilterProcessData& block) override
    {
        // The block that changed the mode ramped from one layout to the other: the analysers start again
        // once more ahead of the first block wholly in the new one, so that no frame of the ramp is held.
        if (m_restartDue) {
            m_restartDue = false;
            RestartAnalysers();
        }
        const bool result = TMSLRFromStereoFilter::Process(block);
        if (block.valueChanges != nullptr && block.valueChanges->GetEndValues() != nullptr)
            FollowMode(block.valueChanges->GetEndValues()->GetParamsValues());
        return result;
    }

private:
    void FollowMode(const Tessik::Containers::IConstValueVector<double>& values)
    {
        const int index = GetModeParameterIndex();
        if (index < 0 || index >= values.GetCount())
            return;
        const bool midSide = values.GetValue(index) >= 0.5;
        if (m_modeKnown && midSide != m_midSide) {
            RestartAnalysers();
            m_restartDue = true;
        }
        m_midSide = midSide;
        m_modeKnown = true;
    }

    void RestartAnalysers()
    {
        GetInnerFilter().GetLeftFilter().RequestRestart();
        GetInnerFilter().GetRightFilter().RequestRestart();
    }

    bool m_modeKnown = false;
    bool m_midSide = false;
    bool m_restartDue = false;
};

} // namespace PluginsFilters
