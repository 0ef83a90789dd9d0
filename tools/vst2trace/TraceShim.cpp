// vst2trace: a VST 2 module that stands in for another one inside a real host and logs what the host does.
//
// Put libvst2trace.so in the host's plug-in folder and tell it which module to wrap:
//   VST2TRACE_TARGET=/path/to/Plugin.so   the module to load (required)
//   VST2TRACE_LOG=FILE                    where the log goes (stderr when unset)
//   VST2TRACE_SINES=240,721               replaces the host's input with a sine per channel
//   VST2TRACE_SILENCE=S                   ... after S seconds of silence, as a stopped transport gives
//   VST2TRACE_WATCH=22,31                 output parameters whose display is logged about once a second
//
// Every call the host makes (dispatcher, setParameter, the first process call of each thread) and every
// call the plug-in makes back is logged with the calling thread and the time since load. Editor idles and
// process calls are counted rather than logged one by one.
#include "platform/vst2/AEffect.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace Tessik::VST2;

namespace {

// One instance serves the whole process. The lock covers only the writing of log lines, while the
// counters are atomic so that dispatcher and process calls on different threads can update and
// read them without it.
struct CTrace
{
    std::mutex lock;
    FILE* log = stderr;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    audioMasterCallback master = nullptr;
    AEffect* inner = nullptr;
    // What the host holds instead of the plug-in's own AEffect: a copy of inner's fields with the
    // function pointers replaced by the ones below.
    AEffect outer{};
    std::vector<double> sines;
    double silence = 0.0;
    std::vector<int> watch;
    double sampleRate = 44100.0;
    std::atomic<long long> processed{0};
    // The frame count at which the watched parameters are next logged. Starting at 0 makes the
    // first process call report at once.
    long long nextReport = 0;
    std::atomic<long> idles{0};
    std::atomic<long> processCalls{0};
    // Zero is no thread's id, so the first process call counts as a change of thread and is
    // logged.
    std::atomic<long> processThread{0};
};

CTrace& Trace()
{
    // Built on the first call, which VSTPluginMain makes, so the times in the log count from
    // there.
    static CTrace trace;
    return trace;
}

// Writes one line: milliseconds since start, the calling thread's id, then the message. The time
// is taken before the lock, so lines of competing threads can appear slightly out of time order.
void Log(const char* format, ...)
{
    CTrace& t = Trace();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t.start).count();
    // Held to the end of the line, so that prefix, message and newline of two threads never mix.
    std::lock_guard<std::mutex> guard(t.lock);
    std::fprintf(t.log, "%10.1f [%ld] ", ms, static_cast<long>(syscall(SYS_gettid)));
    va_list args;
    va_start(args, format);
    std::vfprintf(t.log, format, args);
    va_end(args);
    std::fputc('\n', t.log);
    // Flushed line by line, so the log is complete up to the last call even if the host crashes in
    // the next one.
    std::fflush(t.log);
}

// Parses a comma-separated list and stops at the first piece that is no number: "240,721" gives
// 240 and 721, "22,,31" gives only 22. A null text, as getenv returns for an unset variable, gives
// an empty list.
std::vector<double> Numbers(const char* text)
{
    std::vector<double> numbers;
    while (text != nullptr && *text != 0) {
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (end == text)
            break;
        numbers.push_back(value);
        text = *end == ',' ? end + 1 : end;
    }
    return numbers;
}

// Asks the plug-in directly rather than through Dispatcher, so these queries neither count as host
// calls nor trigger a Sync. The zeroed buffers read as empty text if the plug-in writes nothing.
std::string Display(AEffect* e, int index)
{
    char name[256] = {0}, display[256] = {0};
    e->dispatcher(e, effGetParamName, index, 0, name, 0.0f);
    e->dispatcher(e, effGetParamDisplay, index, 0, display, 0.0f);
    return std::string(name) + "=" + display;
}

VstIntPtr HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    CTrace& t = Trace();
    // The plug-in passes its own AEffect, but the host knows only outer, so the pointer is
    // swapped. While the entry function still runs, inner is null and the pointer goes through as
    // it is; the null test keeps a null effect from matching that null inner.
    AEffect* seen = effect == t.inner && effect != nullptr ? &t.outer : effect;
    const VstIntPtr result = t.master(seen, opcode, index, value, ptr, opt);
    // Logged once the host has answered, so calls the host makes into the plug-in meanwhile appear
    // above this line. Time and idle requests are left out.
    if (opcode != audioMasterGetTime && opcode != audioMasterIdle)
        Log("plug-in -> host %d index %d value %ld opt %g -> %ld", opcode, index, static_cast<long>(value),
            static_cast<double>(opt), static_cast<long>(result));
    return result;
}

// Copies inner's fields to outer again after a dispatcher call, since a plug-in may change its
// latency, channel counts or flags in any of them. The shim's function pointers and the host's
// user field are set aside first, as the whole-struct assignment overwrites them.
void Sync()
{
    CTrace& t = Trace();
    void* user = t.outer.user;
    AEffectDispatcherProc dispatcher = t.outer.dispatcher;
    AEffectProcessProc process = t.outer.process, replacing = t.outer.processReplacing;
    AEffectSetParameterProc set = t.outer.setParameter;
    AEffectGetParameterProc get = t.outer.getParameter;
    AEffectProcessDoubleProc doubles = t.outer.processDoubleReplacing;
    t.outer = *t.inner;
    t.outer.user = user;
    t.outer.dispatcher = dispatcher;
    t.outer.process = process;
    t.outer.processReplacing = replacing;
    t.outer.setParameter = set;
    t.outer.getParameter = get;
    t.outer.processDoubleReplacing = t.inner->processDoubleReplacing != nullptr ? doubles : nullptr;
}

// The host's AEffect argument is ignored, because the plug-in must be called with its own. Logging
// comes before forwarding, so a call that never returns still leaves its line.
VstIntPtr Dispatcher(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    CTrace& t = Trace();
    if (opcode == effEditIdle) {
        const long n = ++t.idles;
        if (n == 1 || n % 100 == 0)
            Log("effEditIdle #%ld", n);
    } else if (opcode == effSetChunk) {
        // At most 60 bytes are copied, by length, as a chunk need not end in a zero. The log shows
        // them only up to the first zero byte.
        std::string head(static_cast<const char*>(ptr), std::min<std::size_t>(static_cast<std::size_t>(value), 60));
        Log("host -> effSetChunk index %d size %ld \"%s...\"", index, static_cast<long>(value), head.c_str());
    } else if (opcode == effCanBeAutomated || opcode == effGetParamDisplay || opcode == effGetParamName ||
               opcode == effGetParamLabel) {
        // Hosts ask these per parameter and per cycle: too many to log.
    } else {
        Log("host -> dispatcher %d index %d value %ld opt %g", opcode, index, static_cast<long>(value),
            static_cast<double>(opt));
    }
    // Kept for Feed and Report, which turn seconds into frames with it.
    if (opcode == effSetSampleRate)
        t.sampleRate = static_cast<double>(opt);
    const VstIntPtr result = t.inner->dispatcher(t.inner, opcode, index, value, ptr, opt);
    if (opcode == effGetChunk)
        Log("   effGetChunk -> %ld bytes", static_cast<long>(result));
    // A plug-in usually deletes its effect on effClose, so inner must not be read after this; the
    // return comes before Sync for that reason.
    if (opcode == effClose) {
        Log("closed after %ld idles and %ld process calls", t.idles.load(), t.processCalls.load());
        return result;
    }
    Sync();
    return result;
}

void SetParameter(AEffect*, VstInt32 index, float value)
{
    CTrace& t = Trace();
    // The old value is read before the new one is set, and only a real change is logged. An
    // unchanged value is still forwarded.
    const float before = t.inner->getParameter(t.inner, index);
    if (before != value)
        Log("host -> setParameter %d %g (was %g)", index, static_cast<double>(value), static_cast<double>(before));
    t.inner->setParameter(t.inner, index, value);
}

float GetParameter(AEffect*, VstInt32 index)
{
    CTrace& t = Trace();
    return t.inner->getParameter(t.inner, index);
}

// Overwrites the host's input buffers in place, one sine of amplitude 0.5 per channel, for as many
// channels as have both a frequency and an input. Without frequencies the host's signal stays. The
// phase follows the running frame count, which Report advances after the block, so the sine
// continues smoothly from block to block.
void Feed(float** inputs, VstInt32 frames)
{
    CTrace& t = Trace();
    const long long at = t.processed.load();
    // Decided once per block by its first frame. With 1 second at 44100 Hz and blocks of 512, the
    // block starting at 44032 is still silent throughout, and the sine is heard from frame 44544.
    const bool silent = static_cast<double>(at) < t.silence * t.sampleRate;
    for (std::size_t c = 0; c < t.sines.size() && static_cast<int>(c) < t.inner->numInputs; ++c)
        for (VstInt32 i = 0; i < frames; ++i)
            inputs[c][i] = silent ? 0.0f
                                  : static_cast<float>(0.5 * std::sin(2.0 * M_PI * t.sines[c] *
                                                                      static_cast<double>(at + i) / t.sampleRate));
}

void Report(VstInt32 frames)
{
    CTrace& t = Trace();
    const long n = ++t.processCalls;
    const long self = static_cast<long>(syscall(SYS_gettid));
    // Logs each change of the processing thread, including a return to an earlier one, not just
    // its first call.
    if (t.processThread.exchange(self) != self)
        Log("process on this thread, call #%ld, %d frames", n, frames);
    // fetch_add returns the count before the addition, so frames is added again to get the total
    // including this block.
    const long long done = t.processed.fetch_add(frames) + frames;
    if (done < t.nextReport)
        return;
    // A second of audio, not of clock time: after a first block of 512 frames at 44100 Hz the next
    // report is due at 44612.
    t.nextReport = done + static_cast<long long>(t.sampleRate);
    std::string line;
    for (int index : t.watch)
        line += "  " + Display(t.inner, index);
    Log("measured after %lld frames:%s", done, line.c_str());
}

// Feed must come before the plug-in and Report after it, so that the displays logged already
// reflect this block.
void ProcessReplacing(AEffect*, float** inputs, float** outputs, VstInt32 frames)
{
    CTrace& t = Trace();
    Feed(inputs, frames);
    t.inner->processReplacing(t.inner, inputs, outputs, frames);
    Report(frames);
}

void Process(AEffect*, float** inputs, float** outputs, VstInt32 frames)
{
    CTrace& t = Trace();
    Feed(inputs, frames);
    t.inner->process(t.inner, inputs, outputs, frames);
    Report(frames);
}

// Reached only if the plug-in has a double-precision function, since outer offers this one on that
// condition.
void ProcessDouble(AEffect*, double** inputs, double** outputs, VstInt32 frames)
{
    CTrace& t = Trace();
    t.inner->processDoubleReplacing(t.inner, inputs, outputs, frames);
    Report(frames);
}

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback master)
{
    CTrace& t = Trace();
    // Opened first, so that a failed load is logged there too. If the file cannot be opened, the
    // log stays on stderr.
    if (const char* path = std::getenv("VST2TRACE_LOG"))
        if (FILE* file = std::fopen(path, "a"))
            t.log = file;
    const char* target = std::getenv("VST2TRACE_TARGET");
    if (target == nullptr || master == nullptr)
        return nullptr;
    void* library = dlopen(target, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        Log("cannot load %s: %s", target, dlerror());
        return nullptr;
    }
    // Looked up through the target's own handle, as the shim exports the same name.
    auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain"));
    if (entry == nullptr)
        return nullptr;
    t.sines = Numbers(std::getenv("VST2TRACE_SINES"));
    if (const char* seconds = std::getenv("VST2TRACE_SILENCE"))
        t.silence = std::atof(seconds);
    for (double index : Numbers(std::getenv("VST2TRACE_WATCH")))
        t.watch.push_back(static_cast<int>(index));
    // Set before the entry function runs, because a plug-in may call HostCallback from inside it.
    t.master = master;
    Log("VSTPluginMain %s", target);
    t.inner = entry(HostCallback);
    if (t.inner == nullptr)
        return nullptr;
    t.outer = *t.inner;
    // Cleared for the host's use; Sync preserves whatever the host stores here.
    t.outer.user = nullptr;
    t.outer.dispatcher = Dispatcher;
    t.outer.process = Process;
    t.outer.processReplacing = ProcessReplacing;
    t.outer.processDoubleReplacing = t.inner->processDoubleReplacing != nullptr ? ProcessDouble : nullptr;
    t.outer.setParameter = SetParameter;
    t.outer.getParameter = GetParameter;
    return &t.outer;
}
