/*
 * Loads and saves a hosted plug-in's state as a preset file, and offers a folder to start from.
 * Load and Save share WithFile, which owns the stream while the SDK's preset code works on the
 * component and controller. Both pointers are borrowed, so ForgetPlugin must be called before the
 * plug-in's interfaces go away.
 */
#include "pluginhost/vst/VST3PresetFile.h"

#include "platform/kernel/FileSystem.h"
#include "platform/kernel/KnownFolders.h"

#include "public.sdk/source/vst/vstpresetfile.h"

#include <cstring>
#include <string>

namespace Tessik::Audio::VST3Host {

using namespace Steinberg;

namespace {

// Releases the SDK's file stream, which closes the file.
struct CStreamRelease
{
    void operator()(IBStream* stream) const { stream->release(); }
};

std::string DefaultPresetFolder()
{
    std::string documents = Platform::DocumentsFolder();
    if (!Platform::PathExists(documents.c_str()))
        (void)Platform::CreateSingleDirectory(documents.c_str());
    std::string folder = documents;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    folder += "VST3 Presets";
    // The preset folder is used only if it already exists; unlike the documents folder, it is not
    // created here.
    return Platform::PathExists(folder.c_str()) ? folder : documents;
}

} // namespace

CVST3PresetFile::CVST3PresetFile(const TUID classId, Vst::IComponent* component, Vst::IEditController* controller)
    : m_component(component), m_controller(controller), m_defaultFolder(DefaultPresetFolder().c_str())
{
    // A TUID is an array and cannot be assigned, so its bytes are copied.
    std::memcpy(m_classId, classId, sizeof(TUID));
}

void CVST3PresetFile::ForgetPlugin()
{
    m_component = nullptr;
    m_controller = nullptr;
}

namespace {

// The file is opened (and, for writing, emptied) before the plug-in is looked at, and closed in every case.
template <class F>
bool WithFile(const char* path, const char* mode, F use)
{
    if (path == nullptr)
        return false;
    std::unique_ptr<IBStream, CStreamRelease> stream(Vst::FileStream::open(path, mode));
    // A file that could not be opened gives a null stream, and the preset code is not called.
    return stream && use(stream.get());
}

} // namespace

bool CVST3PresetFile::Load(const char* path)
{
    return WithFile(path, "rb", [this](IBStream* stream) {
        return m_component != nullptr &&
               Vst::PresetFile::loadPreset(stream, FUID::fromTUID(m_classId), m_component, m_controller, nullptr);
    });
}

bool CVST3PresetFile::Save(const char* path)
{
    return WithFile(path, "wb", [this](IBStream* stream) {
        // The null and -1 arguments leave out the optional XML description.
        return m_component != nullptr &&
               Vst::PresetFile::savePreset(stream, FUID::fromTUID(m_classId), m_component, m_controller, nullptr, -1);
    });
}

} // namespace Tessik::Audio::VST3Host
