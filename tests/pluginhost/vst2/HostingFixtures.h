// What the VST 2 hosting tests hand a hosted plug-in: audio streams over vectors the test owns, and
// preferences that publish one plug-in folder setting.
#pragma once

#include "core/Containers.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/CaptureString.h"
#include "datamodel/NamedObjectsFactory.h"
#include "dsp/AudioStream.h"
#include "pluginhost/vst2/VSTPluginPropertyValue.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::Tests {

// Owns the samples and the streams that point into them, so it must outlive any process call that
// uses it.
class CStreams : public virtual Containers::IVector<Audio::DSP::IAudioStream>
{
public:
    CStreams(int channels, int length, float value = 0.0f)
        : m_data(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(length), value))
    {
        // The streams take raw pointers into the vectors, so m_data has its final size before the
        // first one is made.
        for (auto& channel : m_data)
            m_streams.push_back(std::make_unique<Audio::DSP::CAudioStream>(channel.data(), length));
    }
    int GetCount() const override { return static_cast<int>(m_streams.size()); }
    const Audio::DSP::IAudioStream& Get(int index) const override
    {
        return *m_streams[static_cast<std::size_t>(index)];
    }
    Audio::DSP::IAudioStream& Get(int index) override { return *m_streams[static_cast<std::size_t>(index)]; }
    // The same memory that the stream reads and writes. Change values freely, but not the size,
    // which could move the samples away from the stream.
    std::vector<float>& Channel(int index) { return m_data[static_cast<std::size_t>(index)]; }

private:
    // Declared before the streams, so it is destroyed after them.
    std::vector<std::vector<float>> m_data;
    std::vector<std::unique_ptr<Audio::DSP::CAudioStream>> m_streams;
};

class CFolderPreferences : public virtual Runtime::INamedObjectsFactory
{
public:
    // The name is kept as a pointer and must outlive this object; the folder text is owned.
    CFolderPreferences(const char* name, std::string folders) : m_name(name), m_folders(std::move(folders)) {}
    void* CreateObject(const char* name, const char* interfaceId, int) const override
    {
        // Name and interface must both match; anything else gets null, as if the setting did not
        // exist.
        if (std::strcmp(name, m_name) != 0 ||
            std::strcmp(interfaceId, Runtime::TTypeId<DataModel::Objects::TIConstCaptureString>::Id) != 0)
            return nullptr;
        // Converted to the requested interface before it becomes a void pointer, because the
        // caller casts back to exactly that type. Each call makes a new object.
        return static_cast<DataModel::Objects::TIConstCaptureString*>(
            new DataModel::Objects::CCaptureString(m_folders.c_str()));
    }
    bool ReleaseObject(void*, const char*) const override { return false; }
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }

private:
    const char* m_name;
    std::string m_folders;
};

// The loaders a skin declares for a plug-in property that takes VST 2 modules only.
struct CVST2ModuleLoaders : Runtime::IClonableNamedObjectsFactory
{
    void* CreateObject(const char* name, const char*, int) const override
    {
        if (std::strcmp(name, "dll_file_loader") != 0)
            return nullptr;
        // The interface pointer, not the class pointer, goes out as void; ReleaseObject relies on
        // that.
        return static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(
            new Audio::VSTHost::CVSTPluginPropertyLoader);
    }
    bool ReleaseObject(void* object, const char*) const override
    {
        // Casts back to the type CreateObject handed out. Another type here could give the wrong
        // address.
        delete static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(object);
        return true;
    }
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
    // There is no state to share, so a copy is a full clone; the caller owns it.
    Runtime::IClonableNamedObjectsFactory* Clone() const override { return new CVST2ModuleLoaders(*this); }
};

} // namespace Tessik::Tests
