// A hosted VST 2 plug-in's programs and banks as .fxp and .fxb files. A preset file is outside input: every
// size and count it holds is checked against the file and the plug-in before anything is applied.
#pragma once

#include "core/CharString.h"
#include "platform/vst2/AEffect.h"
#include "pluginhost/HostedPluginParts.h"

#include <cstddef>
#include <vector>

namespace Tessik::Audio::VSTHost {

class CVSTPresetFile : public virtual System::IFileLoader, public virtual System::IFileSaver
{
public:
    // The default folder is the user's documents folder (created when missing).
    explicit CVSTPresetFile(VST2::AEffect* effect);

    const char* GetFileFilter() const override { return "*.fxp;*.fxb"; }
    const char* GetDefaultFolder() const override { return m_defaultFolder.GetCString(); }
    bool Load(const char* path) override;
    // A path ending in ".fxb" (exactly) writes a bank, any other a program.
    bool Save(const char* path) override;

    // The file's content applied to the plug-in; false for anything malformed.
    bool Interpret(const unsigned char* data, std::size_t size);
    // The bytes Save writes.
    std::vector<unsigned char> Build(bool bank);

private:
    bool ApplyProgram(const unsigned char* data, std::size_t size, std::size_t offset, bool apply);
    bool ApplyBank(const unsigned char* data, std::size_t size);
    void CaptureProgram(std::vector<unsigned char>& out);

    VST2::AEffect* m_effect;
    Core::CCharString m_defaultFolder;
};

} // namespace Tessik::Audio::VSTHost
