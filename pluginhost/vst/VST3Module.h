// A loaded VST 3 module. On Linux a ".vst3" is a bundle folder holding Contents/<arch>-linux/<name>.so (a
// plain shared object path is taken as well); its entry points are ModuleEntry and ModuleExit. The loader
// counts the loads of each module itself, so that the entry runs on the first load in the process and the
// exit only when the last holder lets go.
#pragma once

#include <string>

namespace Steinberg {
class IPluginFactory;
}

namespace Tessik::Audio::VST3Host {

class CVST3Module
{
public:
    CVST3Module() = default;
    ~CVST3Module() { Close(); }
    CVST3Module(const CVST3Module&) = delete;
    CVST3Module& operator=(const CVST3Module&) = delete;

    // Loads the module (running its entry on the first load); false leaves nothing loaded.
    bool Open(const char* path);
    // Runs the exit when this was the last load in the process, then unloads.
    void Close();
    bool IsOpen() const { return m_library != nullptr; }
    // A new reference the caller releases, or null.
    Steinberg::IPluginFactory* GetFactory() const;

    // The shared object inside a bundle path; the path itself when it names a file.
    static std::string ResolveBinary(const char* path);
    // How many holders have the module of that binary loaded (tests; it loads the binary to ask).
    static int LoadCount(const std::string& binary);

private:
    void* m_library = nullptr;
};

} // namespace Tessik::Audio::VST3Host
