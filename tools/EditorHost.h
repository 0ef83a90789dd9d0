// The test host's editor side: a top-level X window that is the plug-in editor's parent, kept at the size the
// editor asks for, idled at a host's rate and saved as a PNG; and a feeder that plays a signal into the
// plug-in in real time on an audio thread of its own, as a live host does. Works with any VST 2 plug-in.
#pragma once

#include "tools/VST2Host.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

namespace Tessik::Tools {

class CEditorWindow
{
public:
    // The rate real hosts idle their editors at.
    static constexpr int kIdleHz = 25;

    explicit CEditorWindow(CVST2Host& host);
    ~CEditorWindow(); // closes the editor and the window
    CEditorWindow(const CEditorWindow&) = delete;
    CEditorWindow& operator=(const CEditorWindow&) = delete;

    // Opens the display (null: $DISPLAY), makes the window at the editor's size, shows it and opens the editor in
    // it. False with error set when the plug-in has no editor, there is no display or the editor refuses.
    bool Open(const char* displayName, const std::string& title, std::string& error);
    // Hosts that ask the editor's size only once it is open (effEditOpen before the first effEditGetRect) clear
    // this before Open.
    bool sizeBeforeOpen = true;
    // One idle call to the editor, then the window's events (closing, resizing); false once the user closed it.
    bool Idle();
    // Closes the editor, then the window and the display.
    void Close();
    bool IsOpen() const { return m_window != 0; }

    // The window as it shows now, written as a PNG; false with error set when it cannot be read or written.
    bool SavePng(const std::string& path, std::string& error);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    _XDisplay* GetDisplay() const { return m_display; }
    unsigned long GetWindow() const { return m_window; }

private:
    void Resize(int width, int height);

    CVST2Host& m_host;
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_deleteAtom = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_editorOpen = false;
};

// Plays the signal's channels into the plug-in in blocks, each block when its time comes, looping when asked.
// The plug-in's outputs are thrown away. Start after the host's Start; Stop (or the destructor) joins the thread.
class CRealtimeFeeder
{
public:
    CRealtimeFeeder() = default;
    ~CRealtimeFeeder() { Stop(); }
    CRealtimeFeeder(const CRealtimeFeeder&) = delete;
    CRealtimeFeeder& operator=(const CRealtimeFeeder&) = delete;

    void Start(CVST2Host& host, std::vector<std::vector<float>> channels, double sampleRate, VstInt32 blockSize,
               bool loop);
    void Stop();
    // Frames handed to the plug-in so far.
    size_t Played() const { return m_played.load(); }
    // Run on the audio thread before each block with the block's number (a host's automation); set before Start.
    std::function<void(size_t block)> beforeBlock;
    bool Finished() const { return m_finished.load(); }

private:
    void Run(CVST2Host& host, double sampleRate, VstInt32 blockSize, bool loop);

    std::vector<std::vector<float>> m_channels;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<size_t> m_played{0};
};

// A sine at the level given (peak, 0 ... 1) on every channel.
std::vector<std::vector<float>> MakeSine(double frequency, double sampleRate, double seconds, int channels,
                                         double level = 0.5);

} // namespace Tessik::Tools
