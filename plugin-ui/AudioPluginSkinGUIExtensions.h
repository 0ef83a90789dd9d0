// What the plug-in and the process add to the editor's skins: widget types, action types (the plug-in's own,
// the hosting ones and those registered through the editor) and variables, for every skin loaded from now on.
#pragma once

#include "core/Lock.h"
#include "skin/model/CustomAction.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Tessik::AppEngine {
class CSkinModelFactory;
class CSkinUIVocabulary;
class ICustomWidgetFactory;
} // namespace Tessik::AppEngine

namespace Tessik::Audio::Plugin {

class CModifiedTracking;
class CPresetCommands;
class CSkinGUIContext;

class CSkinGUIExtensions
{
public:
    CSkinGUIExtensions(CSkinGUIContext& context, CModifiedTracking& tracking, CPresetCommands& presets);

    // For skin widgets made from now on.
    bool AddCustomWidgetFactory(const char* elementName, const AppEngine::ICustomWidgetFactory* factory, bool owned);
    // Each load registers a copy.
    bool AddCustomActionFactory(const char* typeName, AppEngine::ICustomActionFactory* factory, bool owned);
    void SetVariable(const char* name, const char* value);
    // Into the vocabulary of a new skin widget: the widget types registered so far.
    void AddWidgetTypes(AppEngine::CSkinUIVocabulary& vocabulary);
    // Into each model factory, before a skin's model is parsed.
    void RegisterActionTypes(AppEngine::CSkinModelFactory& factory);

private:
    // The editor's lock as the hosting actions take it.
    class CHostLock : public virtual Core::ILock
    {
    public:
        explicit CHostLock(std::recursive_mutex& mutex) : m_mutex(mutex) {}
        void Lock() override { m_mutex.lock(); }
        void Unlock() override { m_mutex.unlock(); }

    private:
        std::recursive_mutex& m_mutex;
    };
    struct CCustomWidgetType
    {
        std::string name;
        const AppEngine::ICustomWidgetFactory* factory;
        bool owned;
    };
    struct CCustomActionType
    {
        std::string name;
        std::unique_ptr<AppEngine::ICustomActionFactory> owned;
        AppEngine::ICustomActionFactory* factory;
    };

    CSkinGUIContext& m_context;
    CModifiedTracking& m_tracking;
    CPresetCommands& m_presets;
    CHostLock m_hostLock;
    // Registered before the skin widget was made.
    std::vector<CCustomWidgetType> m_customWidgetTypes;
    std::vector<CCustomActionType> m_customActionTypes;
    std::vector<std::pair<std::string, std::string>> m_variables;
};

} // namespace Tessik::Audio::Plugin
