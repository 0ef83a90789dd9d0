/*
 * Loads and frees plug-in modules while keeping a count per module handle, and converts plug-in
 * texts to UTF-8. Each successful load adds one to the count and each free takes one off, all
 * under one mutex. A text is first checked as UTF-8 as a whole; a single bad sequence makes every
 * byte of it count as Windows-1252.
 */
#include "pluginhost/vst2/VSTModule.h"

#include "platform/kernel/Module.h"

#include <map>
#include <mutex>

namespace Tessik::Audio::VSTHost {

namespace {

// Lock and map are function-local statics, built on first use, so a load during static
// initialisation finds them ready.
std::mutex& CountLock()
{
    static std::mutex lock;
    return lock;
}

std::map<void*, int>& Counts()
{
    static std::map<void*, int> counts;
    return counts;
}

void CountLoad(void* module)
{
    std::lock_guard<std::mutex> guard(CountLock());
    ++Counts()[module];
}

// Characters of 0x80-0x9F in Windows-1252; 0 where the code page has none.
constexpr char16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Rejects overlong forms, surrogates and codes above 0x10FFFF. The bytes C0 80 decode to 0, below
// the minimum 0x80 for two bytes, and fail.
bool IsValidUtf8(const unsigned char* s)
{
    while (*s != 0) {
        const unsigned char c = *s;
        int follow = 0;
        unsigned min = 0;
        unsigned code = 0;
        if (c < 0x80) {
            ++s;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            follow = 1, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            follow = 2, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            follow = 3, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        ++s;
        for (int i = 0; i < follow; ++i, ++s) {
            // The terminating 0 fails this test too, so a sequence cut short does not read past
            // the end.
            if ((*s & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (*s & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

// Three bytes are enough, as the callers pass nothing above 0xFFFD. U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

PluginModule LoadPluginModule(const char* path, bool* wasNotLoaded)
{
    if (wasNotLoaded != nullptr) {
        // A module found here has gained a reference, so it is counted like a fresh load and needs
        // its own FreePluginModule.
        if (void* loaded = Platform::OpenLoadedLibrary(path)) {
            *wasNotLoaded = false;
            CountLoad(loaded);
            return loaded;
        }
        *wasNotLoaded = true;
    }
    std::string error;
    void* module = Platform::OpenLibrary(path, error);
    if (module != nullptr)
        CountLoad(module);
    return module;
}

void* GetPluginModuleExport(PluginModule module, const char* name)
{
    return module != nullptr && name != nullptr ? Platform::LibrarySymbol(module, name) : nullptr;
}

void FreePluginModule(PluginModule module)
{
    if (module == nullptr)
        return;
    {
        // The count drops before the library closes, since a closed handle's value may be given to
        // a new load. The lock is released first, so the module's unload code does not run under
        // it.
        std::lock_guard<std::mutex> guard(CountLock());
        auto found = Counts().find(module);
        if (found != Counts().end() && --found->second <= 0)
            Counts().erase(found);
    }
    Platform::CloseLibrary(module);
}

int GetModuleLoadCount(PluginModule module)
{
    if (module == nullptr)
        return 0;
    std::lock_guard<std::mutex> guard(CountLock());
    auto found = Counts().find(module);
    return found != Counts().end() ? found->second : 0;
}

System::CCriticalSection& GetEntryLock()
{
    static System::CCriticalSection lock;
    return lock;
}

std::string NormaliseVSTText(const char* text)
{
    if (text == nullptr)
        return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (IsValidUtf8(bytes))
        return text;
    std::string out;
    for (; *bytes != 0; ++bytes) {
        const unsigned char c = *bytes;
        // Bytes from 0xA0 up equal their Unicode code points: E9 becomes U+00E9, written as C3 A9.
        // Only 0x80 to 0x9F need the table.
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0xA0)
            AppendUtf8(out, kHighControls[c - 0x80] != 0 ? kHighControls[c - 0x80] : 0xFFFD);
        else
            AppendUtf8(out, c);
    }
    return out;
}

} // namespace Tessik::Audio::VSTHost
