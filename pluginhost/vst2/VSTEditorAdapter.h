// The editor of a hosted VST 2 plug-in inside a window of ours. Its size comes from the plug-in: asked after
// opening and on every idle call, until the plug-in first announces its size itself, which ends the asking.
#pragma once

#include "core/EventProvider.h"
#include "platform/vst2/AEffect.h"
#include "pluginhost/PluginEditor.h"

namespace Tessik::Audio::VSTHost {

class CVSTEditorAdapter : public virtual Plugin::IPluginEditor
{
public:
    explicit CVSTEditorAdapter(VST2::AEffect* effect) : m_effect(effect) {}
    CVSTEditorAdapter(const CVSTEditorAdapter&) = delete;
    CVSTEditorAdapter& operator=(const CVSTEditorAdapter&) = delete;
    ~CVSTEditorAdapter() override { Close(); }

    // True unless there is no X window to embed in: a VST 2 editor says nothing about failing.
    bool Open(Win::HWND parent) override;
    void Close() override;
    bool SetScaleFactor(double) override { return false; }
    void Idle() override;
    void GetSize(Core::C2DSize& size) const override { size = m_size; }
    Core::IEventProvider* GetSizeChangedEvent() override { return &m_sizeChanged; }

    // From the host callback.
    void StopSizePolling() { m_sizePolling = false; }
    bool IsSizePolling() const { return m_sizePolling; }
    void SetSizeFromPlugin(int width, int height);
    bool IsOpen() const { return m_parent != nullptr; }

private:
    void UpdateSizeFromRect();
    void SetSize(int width, int height);

    bool m_sizePolling = true;
    VST2::AEffect* m_effect;
    Core::CEventProvider m_sizeChanged;
    Core::C2DSize m_size{0, 0};
    Win::HWND m_parent = nullptr;
};

} // namespace Tessik::Audio::VSTHost
