#include "pluginhost/vst2/VSTEditorAdapter.h"

#include "pluginhost/EditorParentWindow.h"

namespace Tessik::Audio::VSTHost {

bool CVSTEditorAdapter::Open(Win::HWND parent)
{
    Close();
    const unsigned long window = Plugin::EditorParentWindow(parent);
    if (window == 0)
        return false;
    UpdateSizeFromRect();
    m_parent = parent;
    m_effect->dispatcher(m_effect, VST2::effEditOpen, 0, 0, reinterpret_cast<void*>(window), 0.0f);
    UpdateSizeFromRect();
    return true;
}

void CVSTEditorAdapter::Close()
{
    if (m_parent != nullptr) {
        m_effect->dispatcher(m_effect, VST2::effEditClose, 0, 0, nullptr, 0.0f);
        m_parent = nullptr;
    }
    SetSize(0, 0);
}

void CVSTEditorAdapter::Idle()
{
    m_effect->dispatcher(m_effect, VST2::effIdle, 0, 0, nullptr, 0.0f);
    m_effect->dispatcher(m_effect, VST2::effEditIdle, 0, 0, nullptr, 0.0f);
    if (m_sizePolling)
        UpdateSizeFromRect();
}

void CVSTEditorAdapter::SetSizeFromPlugin(int width, int height)
{
    // No per-window DPI context on this platform: nothing to switch around the change.
    SetSize(width, height);
}

void CVSTEditorAdapter::UpdateSizeFromRect()
{
    VST2::ERect* rect = nullptr;
    m_effect->dispatcher(m_effect, VST2::effEditGetRect, 0, 0, &rect, 0.0f);
    if (rect != nullptr)
        SetSize(rect->right - rect->left, rect->bottom - rect->top);
}

void CVSTEditorAdapter::SetSize(int width, int height)
{
    // A size the plug-in gets wrong (negative) would size the host window wrongly: it is not taken.
    if (width < 0 || height < 0)
        return;
    if (width == m_size.width && height == m_size.height)
        return;
    m_size = Core::C2DSize(width, height);
    m_sizeChanged.Notify();
}

} // namespace Tessik::Audio::VSTHost
