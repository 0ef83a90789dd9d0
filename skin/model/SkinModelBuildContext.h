// What every element family of the skin model factory reads while it builds: the log, the parser, the model
// being filled and the model it answers to, and the identifier sets that decide what is made; and the queues
// of the work the families leave for the build.
#pragma once

#include "core/AppObjectsDictionary.h"
#include "core/CharString.h"
#include "core/Command.h"
#include "core/MessageLog.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelBuildQueues.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinModelExposure.h"

#include <memory>

namespace Tessik::Core {
class ICapture;
} // namespace Tessik::Core

namespace Tessik::AppEngine {

class CSkinParser;

// Calls visit with every ';'-separated item of the text, empty ones included; a null or empty text has none.
template <class F>
void ForEachListItem(const char* list, F visit)
{
    if (list == nullptr)
        return;
    const Core::CCharString source(list);
    Core::CCharStringTokenizer items(source, ';');
    for (items.First(); !items.IsDone(); items.Next())
        visit(items.GetToken().GetCString());
}

class CSkinModelBuildContext
{
public:
    using Attributes = Containers::IConstNamedAttributes;
    using ReturnCommand = Core::TIReturnCommand<bool>;

    CSkinModelBuildContext(const CSkinModelBuildContext&) = delete;
    CSkinModelBuildContext& operator=(const CSkinModelBuildContext&) = delete;

    // Takes the lookup dictionary and the two identifier sets from the owner, or from the model when it is null.
    void SetOwnerModel(ISkinModel* ownerModel);

    // Logs to the factory's log, when it has one.
    void Log(int type, const char* text) const;

    Core::IMessageLog* GetMessageLog() const { return m_log; }
    CSkinParser* GetParser() const { return m_parser; }
    ISkinModel* GetModel() const { return m_model; }
    ISkinModel* GetOwnerModel() const { return m_ownerModel; }
    // The owner model when there is one, else the model.
    ISkinModel& GetScriptModel() const { return m_ownerModel != nullptr ? *m_ownerModel : *m_model; }
    const IConstAppObjectsDictionary& GetLookupDictionary() const { return *m_lookup; }
    ISkinModelExposure& GetUsedNames() const { return *m_usedNames; }
    ISkinModelExposure& GetScriptNames() const { return *m_scriptNames; }
    CSkinModelExposure& GetPersistenceSelection() { return *m_persistence; }
    bool IsPrePassDone() const { return m_prePassDone; }
    bool IsTemplateItem() const { return m_templateItem; }

    // The queues own every command added.
    CSkinModelBuildQueues& GetQueues() const { return *m_queues; }
    void AddLinkCommand(ReturnCommand* command) { m_queues->AddLinkCommand(command); }
    // What the GUI capture objects of the model are made for; null: none.
    void SetGUICapture(Core::ICapture* capture) { m_guiCapture = capture; }
    Core::ICapture* GetGUICapture() const { return m_guiCapture; }

    IAppScriptEngine* GetOrCreateScriptEngine() { return GetScriptModel().GetOrCreateScriptEngine(); }
    IAppScriptEngine* GetScriptEngine() { return GetScriptModel().GetScriptEngine(); }

    // Adds every ';'-separated piece of the text to the set (the used-name set by default); null adds nothing.
    void AddNamesFromList(const char* list, ISkinModelExposure* names = nullptr);
    // The attribute's whole text, unsplit, becomes a used name.
    void AddUsedAttribute(const Attributes& attributes, const char* name);
    // The list's names become used names and script names.
    void AddScriptNamesFromList(const char* list);
    // Whether the identifier is in the used-name set.
    bool IsUsed(const char* id) const;
    void AddPersistentName(const char* name);
    // Mandatory pairs of links ("from", "to") and connections ("id1", "id2"); false after logging the missing one.
    bool ReadConnectionIds(const Attributes& attributes, Core::CCharString& first, Core::CCharString& second);
    bool ReadLinkEnds(const Attributes& attributes, Core::CCharString& first, Core::CCharString& second);

protected:
    CSkinModelBuildContext(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model, ISkinModel* ownerModel);
    ~CSkinModelBuildContext();

    Core::IMessageLog* m_log;
    CSkinParser* m_parser;
    ISkinModel* m_model;
    ISkinModel* m_ownerModel = nullptr;
    const IConstAppObjectsDictionary* m_lookup = nullptr;
    ISkinModelExposure* m_usedNames = nullptr;
    ISkinModelExposure* m_scriptNames = nullptr;
    std::unique_ptr<CSkinModelExposure> m_persistence;
    std::unique_ptr<CSkinModelBuildQueues> m_queues;
    Core::ICapture* m_guiCapture = nullptr;
    bool m_prePassDone = false;
    bool m_templateItem = false;
};

} // namespace Tessik::AppEngine
