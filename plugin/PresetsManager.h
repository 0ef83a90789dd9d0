// The presets a plug-in offers: the factory presets shipped beside the library and the user's own, each list
// with a folder tree for menus, one numbering over both lists, and the identity of the current preset.
#pragma once

#include "core/Containers.h"
#include "core/EventProvider.h"
#include "core/Folder.h"
#include "core/MessageLog.h"

namespace Tessik::Audio::Plugin {

class IPreset
{
public:
    virtual const char* GetName() const = 0;
    // Restores the preset as a preset file (context "Preset").
    virtual bool Load() = 0;
    virtual ~IPreset() = default;
};

using IPresets = Containers::IVector<IPreset>;
// Items are positions in the matching list.
using IPresetsFolder = Containers::IFolder<int>;

class IPresetsManager
{
public:
    // The lists and trees are rebuilt only on the thread of the plug-in's main-thread invoker, so that
    // thread may read them without a lock.
    virtual const IPresets& GetFactoryPresets() const = 0;
    virtual const IPresetsFolder& GetFactoryPresetsTree() const = 0;
    virtual const IPresets& GetUserPresets() const = 0;
    virtual const IPresetsFolder& GetUserPresetsTree() const = 0;
    virtual void RescanUserPresets() = 0;
    // New texts the caller frees with delete[].
    virtual char* GetCurrentPresetName() const = 0;
    virtual char* GetCurrentPresetFilePath() const = 0;
    // Factory presets first, then user presets; -1 when the current state is no listed preset.
    virtual int GetCurrentPresetIndex() const = 0;
    virtual void PreviousPreset() = 0;
    virtual void NextPreset() = 0;
    virtual Core::IEventProvider& GetPresetChangedEvent() = 0;
    virtual void SetCurrentPresetFilePath(const char* path) = 0;
    // A null context saves a preset file, or the default preset when the path is the user "Default.preset".
    virtual bool SavePreset(const char* path, const char* context) = 0;
    virtual bool LoadPresetFile(const char* path, const char* context) = 0;
    // Where the refusal of a preset file is written, with its reason; without a log the false result of the load
    // is its only report. Not owned; answers the previous log.
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    virtual bool SaveDefaultPreset() = 0;
    virtual bool LoadDefaultPreset() = 0;
    virtual void RemoveDefaultPreset() = 0;
    virtual ~IPresetsManager() = default;
};

} // namespace Tessik::Audio::Plugin
