// The run loop a hosted VST 3 editor on Linux asks its frame for: its descriptors and timers are served by
// a timer of the window layer on the thread that owns the editor, so they run from that thread's pump.
// Handlers are held (counted) while registered; everything still registered is released on destruction.
#pragma once

#include "platform/win/Types.h"

#include "pluginterfaces/gui/iplugview.h"

#include <vector>

namespace Tessik::Audio::VST3Host {

class CVST3RunLoopService
{
public:
    CVST3RunLoopService() = default;
    CVST3RunLoopService(const CVST3RunLoopService&) = delete;
    CVST3RunLoopService& operator=(const CVST3RunLoopService&) = delete;
    ~CVST3RunLoopService();

    Steinberg::tresult RegisterEventHandler(Steinberg::Linux::IEventHandler* handler, int fd);
    Steinberg::tresult UnregisterEventHandler(Steinberg::Linux::IEventHandler* handler);
    Steinberg::tresult RegisterTimer(Steinberg::Linux::ITimerHandler* handler, Steinberg::uint64 milliseconds);
    Steinberg::tresult UnregisterTimer(Steinberg::Linux::ITimerHandler* handler);

    // One pass: handlers of readable descriptors, then the timers that are due (a late timer is not
    // made up). Handlers may register and unregister from inside.
    void Service();
    int GetEventHandlerCount() const;
    int GetTimerCount() const;

private:
    struct EventEntry
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };
    struct TimerEntry
    {
        Steinberg::Linux::ITimerHandler* handler;
        unsigned long long interval;
        unsigned long long due;
    };
    static void OnLayerTimer(Win::HWND, Win::UINT, Win::UINT_PTR id, Win::DWORD);
    void UpdateLayerTimer();
    void Compact();

    std::vector<EventEntry> m_events; // null handlers: unregistered during a pass
    std::vector<TimerEntry> m_timers;
    Win::UINT_PTR m_layerTimer = 0;
    int m_servicing = 0;
};

} // namespace Tessik::Audio::VST3Host
