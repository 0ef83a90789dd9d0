// The views the host has of a hosted plug-in beyond its audio engine: its own editor window and the
// processing options that the value holding the plug-in keeps for it.
#pragma once

#include "core/EventProvider.h"
#include "core/Geometry.h"
#include "core/TypeInfo.h"
#include "platform/win/Types.h"

namespace Tessik::Audio::Plugin {

// Runs on the thread that owns the parent window.
class IPluginEditor
{
public:
    // True when the editor is open inside parent.
    virtual bool Open(Win::HWND parent) = 0;
    virtual void Close() = 0;
    // True when the editor follows the scale itself.
    virtual bool SetScaleFactor(double scale) = 0;
    // Called periodically.
    virtual void Idle() = 0;
    // The size the host window is to take; the event fires when it changes.
    virtual void GetSize(Core::C2DSize& size) const = 0;
    virtual Core::IEventProvider* GetSizeChangedEvent() = 0;
    virtual ~IPluginEditor() = default;
};

class IAudioProcessingOptions
{
public:
    static constexpr char InterfaceId[] = "{CCD5643C-6A94-401C-97AB-8FDC61E96F56}";

    virtual void SetInfiniteTail(bool infinite) = 0;
    virtual bool GetInfiniteTail() const = 0;
    // -1: the plug-in's own latency.
    virtual void SetLatency(int latency) = 0;
    virtual int GetLatency() const = 0;
    virtual ~IAudioProcessingOptions() = default;
};

} // namespace Tessik::Audio::Plugin

template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::Plugin::IAudioProcessingOptions>
{
    static constexpr const char* Id = Tessik::Audio::Plugin::IAudioProcessingOptions::InterfaceId;
};
