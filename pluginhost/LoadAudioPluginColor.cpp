// The plug-in action's colour command: the system colour chooser over the three colour parameters, each
// recording the whole choice as one undo step.
#include "pluginhost/LoadAudioPluginAction.h"

#include "gui/ColorDialog.h"

#include <algorithm>

namespace Tessik::Audio::PluginHost {

namespace {

// The parameters follow each colour the chooser reports.
class CColorCallback : public virtual GUI::Dialogs::IColorDialogCallback
{
public:
    // Keeps a reference to the caller's array, not a copy, so the array must outlive the callback.
    explicit CColorCallback(DataModel::Objects::TICaptureParam* const (&params)[3]) : m_params(params) {}
    void OnColorChanged(const Core::CColor& colour) override
    {
        // Bytes map onto 0 to 1, so 255 gives 1.0 and 51 gives about 0.2.
        const unsigned char bytes[3] = {colour.r, colour.g, colour.b};
        for (int i = 0; i < 3; ++i)
            if (m_params[i] != nullptr)
                m_params[i]->SetValue(static_cast<double>(static_cast<float>(bytes[i]) * (1.0f / 255.0f)));
    }

private:
    DataModel::Objects::TICaptureParam* const (&m_params)[3];
};

// The inverse of the callback's scaling. Clamping comes before rounding, so the cast stays within
// a byte: 0.5 gives 127.5 and then 128, while 1.0 gives 255.5 and then 255.
unsigned char ColorByte(double value)
{
    const float scaled = std::max(std::min(static_cast<float>(value) * 255.0f, 255.0f), 0.0f);
    return static_cast<unsigned char>(scaled + 0.5f);
}

} // namespace

void CLoadAudioPluginAction::SelectPluginColor()
{
    // All three parameters are needed, since the code below uses them without further null checks.
    if (std::find(std::begin(m_bound.colorParams), std::end(m_bound.colorParams), nullptr) !=
        std::end(m_bound.colorParams))
        return;
    const Core::CColor former(ColorByte(m_bound.colorParams[0]->GetValue()),
                              ColorByte(m_bound.colorParams[1]->GetValue()),
                              ColorByte(m_bound.colorParams[2]->GetValue()));
    GUI::Dialogs::CColorDialog dialog;
    dialog.SetInitialColor(&former);
    // Captures open before the dialog and close after a cancel is written back, so that live
    // changes and the restored colour fall inside the same capture.
    for (TParam* param : m_bound.colorParams)
        param->BeginCapture();
    CColorCallback callback(m_bound.colorParams);
    if (!dialog.Show(m_bound.parentWidget, &callback))
        callback.OnColorChanged(former);
    for (TParam* param : m_bound.colorParams)
        param->EndCapture();
}

} // namespace Tessik::Audio::PluginHost
