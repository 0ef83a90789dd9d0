// The two host objects a hosted VST 3 edit controller talks to: the frame of its editor view (which the host
// sees as the plug-in's editor) and the component handler (the controller's edit gestures and values).
// The frame also serves the Linux run loop the editor asks it for. Both are counted SDK objects: the count starts at 1 and the last release deletes them.
#pragma once

#include "core/EventProvider.h"
#include "core/Geometry.h"
#include "pluginhost/PluginEditor.h"
#include "pluginhost/vst/VST3RunLoop.h"

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <atomic>

namespace Tessik::Audio::VST3Host {

class CVST3HostParamsAdapter;

// The platform type this host embeds views with.
extern const char* const kVST3PlatformType;

class CVST3EditorAdapter : public Steinberg::FObject,
                           public Steinberg::IPlugFrame,
                           public Steinberg::Linux::IRunLoop,
                           public virtual Plugin::IPluginEditor
{
public:
    explicit CVST3EditorAdapter(Steinberg::IPlugView* view);
    ~CVST3EditorAdapter() override;

    bool Open(Win::HWND parent) override;
    void Close() override;
    bool SetScaleFactor(double) override { return false; }
    void Idle() override {}
    void GetSize(Core::C2DSize& size) const override;
    Core::IEventProvider* GetSizeChangedEvent() override { return &m_sizeChanged; }

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override
    {
        return m_runLoop.RegisterEventHandler(handler, fd);
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override
    {
        return m_runLoop.UnregisterEventHandler(handler);
    }
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override
    {
        return m_runLoop.RegisterTimer(handler, milliseconds);
    }
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override
    {
        return m_runLoop.UnregisterTimer(handler);
    }
    CVST3RunLoopService& GetRunLoop() { return m_runLoop; }

    OBJ_METHODS(CVST3EditorAdapter, FObject)
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugFrame)
    DEF_INTERFACE(Steinberg::Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)

private:
    // Takes the size from a successful getSize; false leaves it as it was.
    void UpdateSizeFromView();
    void StoreSize(int width, int height);

    Steinberg::IPlugView* m_view = nullptr;
    Core::CEventProvider m_sizeChanged;
    int m_width = 0;
    int m_height = 0;
    Win::HWND m_parent = nullptr;
    // Whatever the editor left registered is released with the frame, before the module can go.
    CVST3RunLoopService m_runLoop;
};

class CVST3ComponentHandler : public Steinberg::FObject,
                              public Steinberg::Vst::IComponentHandler,
                              public Steinberg::Vst::IComponentHandler2,
                              public Steinberg::Vst::IUnitHandler
{
public:
    explicit CVST3ComponentHandler(CVST3HostParamsAdapter* parameters) : m_parameters(parameters) {}

    // Before the plug-in is terminated: later calls from it change nothing.
    void ForgetParameters() { m_parameters.store(nullptr); }

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }

    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API startGroupEdit() override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API finishGroupEdit() override { return Steinberg::kResultOk; }

    Steinberg::tresult PLUGIN_API notifyUnitSelection(Steinberg::Vst::UnitID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API notifyProgramListChange(Steinberg::Vst::ProgramListID, Steinberg::int32) override
    {
        return Steinberg::kResultOk;
    }

    OBJ_METHODS(CVST3ComponentHandler, FObject)
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Vst::IComponentHandler)
    DEF_INTERFACE(Steinberg::Vst::IComponentHandler2)
    DEF_INTERFACE(Steinberg::Vst::IUnitHandler)
    END_DEFINE_INTERFACES(FObject)

private:
    // Ids of parameters that cannot be automated name no element and are ignored.
    void Gesture(Steinberg::Vst::ParamID id, bool begin);

    std::atomic<CVST3HostParamsAdapter*> m_parameters;
};

} // namespace Tessik::Audio::VST3Host
