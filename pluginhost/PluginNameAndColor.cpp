/*
 * Keeps the skin's name string in step with the hosted plug-in and its custom name, and lets the
 * user edit that custom name and a colour held in three parameters. Listen hooks
 * UpdatePluginNameString to the custom name's change event, so a rename reaches the shown name
 * through that event. StopListening has to run while the bound custom name string still exists.
 * The colour goes from parameters to bytes for the chooser and back through a callback while the
 * chooser is open.
 */
#include "pluginhost/PluginNameAndColor.h"

#include "core/Geometry.h"
#include "gui/ColorDialog.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/HostedEditor.h"
#include "pluginhost/ModelEdits.h"
#include "pluginhost/PluginPresetActions.h"
#include "widgets/FineEditDialog.h"
#include "widgets/controls/NativeEditBox.h"

#include <algorithm>
#include <string>

namespace Tessik::Audio::PluginHost {

namespace {

constexpr int kRenameDialogWidth = 120;

// The parameters follow each colour the chooser reports.
class CColorCallback : public virtual GUI::Dialogs::IColorDialogCallback
{
public:
    // Keeps a reference to the caller's array of exactly three pointers, so the array has to
    // outlive the callback.
    explicit CColorCallback(DataModel::Objects::TICaptureParam* const (&params)[3]) : m_params(params) {}
    void OnColorChanged(const Core::CColor& colour) override
    {
        // Bytes map to the range 0 to 1: 51 becomes about 0.2.
        const unsigned char bytes[3] = {colour.r, colour.g, colour.b};
        for (int i = 0; i < 3; ++i)
            if (m_params[i] != nullptr)
                m_params[i]->SetValue(static_cast<double>(static_cast<float>(bytes[i]) * (1.0f / 255.0f)));
    }

private:
    DataModel::Objects::TICaptureParam* const (&m_params)[3];
};

// The inverse of the callback's scaling, rounded to the nearest byte: 0.5 gives 127.5, then 128.
// Clamping comes before the cast, because converting an out-of-range float to a byte is undefined;
// 1.2 gives 306, is cut to 255 and stays 255.
unsigned char ColorByte(double value)
{
    const float scaled = std::max(std::min(static_cast<float>(value) * 255.0f, 255.0f), 0.0f);
    return static_cast<unsigned char>(scaled + 0.5f);
}

} // namespace

CPluginNameAndColor::CPluginNameAndColor(const CPluginActionObjects& bound, const CPluginActionSettings& settings,
                                         CHostedEditor& editor, const Core::C2DPoint& dialogPosition)
    : m_bound(bound), m_settings(settings), m_editor(editor), m_dialogPosition(dialogPosition)
{
}

// Defined here because the header only forward-declares the rename dialog, and unique_ptr needs
// the complete type to delete it.
CPluginNameAndColor::~CPluginNameAndColor() = default;

void CPluginNameAndColor::Listen()
{
    if (m_bound.customNameString == nullptr)
        return;
    // The event is given the member command itself, and StopListening removes it by the same
    // address.
    m_bound.customNameString->GetValueChangedEvent().AddListener(m_updatePluginNameString);
    UpdatePluginNameString();
}

void CPluginNameAndColor::StopListening()
{
    if (m_bound.customNameString != nullptr)
        m_bound.customNameString->GetValueChangedEvent().RemoveListener(&m_updatePluginNameString);
}

void CPluginNameAndColor::UpdatePluginNameString()
{
    if (m_bound.nameString == nullptr)
        return;
    if (Plugin::IAudioPlugin* plugin = LoadedPlugin(m_bound.constPluginProperty)) {
        const char* product = plugin->GetProductInfo() != nullptr ? plugin->GetProductInfo()->GetName() : nullptr;
        std::string name = product != nullptr ? product : "";
        // An empty custom name counts as none, so clearing it brings the product's name back.
        const char* custom = m_bound.customNameString != nullptr ? m_bound.customNameString->GetValue() : nullptr;
        if (custom != nullptr && custom[0] != '\0')
            name = custom;
        m_bound.nameString->SetValue(name.c_str());
        m_editor.UpdateTitle();
        return;
    }
    // No plug-in is loaded here. A value that still answers as a plug-in value means one that
    // failed to load; any other value means none was chosen. Without a property the name is left
    // alone.
    if (m_bound.constPluginProperty != nullptr)
        m_bound.nameString->SetValue(
            m_bound.constPluginProperty->GetValue().GetInterface(IAudioPluginPropertyValue::InterfaceId) != nullptr
                ? "Plug-In Missing!"
                : m_settings.noPluginString.c_str());
}

void CPluginNameAndColor::RenamePlugin()
{
    if (m_bound.customNameString == nullptr || m_bound.parentWidget == nullptr)
        return;
    // The old dialog goes before the new one is built; the assignment alone would have both alive
    // over the same string for a moment.
    m_renameDialog.reset();
    m_renameDialog = std::make_unique<DataModel::GUIWidgets::CGUISysStringFineEditDialog>(
        *m_bound.customNameString, DataModel::GUIWidgets::MakeNativeStringFineEditBox(*m_bound.customNameString));
    DataModel::GUIWidgets::CGUISysStringFineEditDialog& dialog = *m_renameDialog;
    dialog.SetEditBoxWidth(kRenameDialogWidth);
    // Created hidden and shown only once placed and raised, so it does not flash up elsewhere. Its
    // owner is the top-level window above the parent widget, or none without a window handle.
    dialog.SetVisible(false);
    const Win::HWND host = m_bound.parentWidget->GetWindowHandle();
    dialog.Create(host != nullptr ? Win::GetAncestor(host, Win::GA_ROOT) : nullptr);
    dialog.SetPosition(m_dialogPosition);
    dialog.SetTopMost();
    dialog.SetVisible(true);
    // The owner stays usable: the dialog closes itself when it loses the focus.
    dialog.RunModal(false);
}

void CPluginNameAndColor::CloseRenameDialog()
{
    m_renameDialog.reset();
}

void CPluginNameAndColor::SelectPluginColor()
{
    // All three parameters or nothing: the code below uses each without a null check.
    if (std::find(std::begin(m_bound.colorParams), std::end(m_bound.colorParams), nullptr) !=
        std::end(m_bound.colorParams))
        return;
    const Core::CColor former(ColorByte(m_bound.colorParams[0]->GetValue()),
                              ColorByte(m_bound.colorParams[1]->GetValue()),
                              ColorByte(m_bound.colorParams[2]->GetValue()));
    GUI::Dialogs::CColorDialog dialog;
    dialog.SetInitialColor(&former);
    // Capture spans the whole dialog, so the live changes and the write-back after a cancel fall
    // into one edit; EndCapture has to stay last.
    for (DataModel::Objects::TICaptureParam* param : m_bound.colorParams)
        param->BeginCapture();
    CColorCallback callback(m_bound.colorParams);
    if (!dialog.Show(m_bound.parentWidget, &callback))
        callback.OnColorChanged(former);
    for (DataModel::Objects::TICaptureParam* param : m_bound.colorParams)
        param->EndCapture();
}

void CPluginNameAndColor::Reset()
{
    if (m_bound.customNameString != nullptr)
        m_bound.customNameString->SetValue("");
    // Unlike the chooser, this resets whichever parameters are bound, even if some are missing.
    for (DataModel::Objects::TICaptureParam* color : m_bound.colorParams)
        if (color != nullptr)
            SetWithinCapture(*color, color->GetInfo().GetDefault());
}

} // namespace Tessik::Audio::PluginHost
