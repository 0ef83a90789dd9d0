// The action-type maps and their registration, copy and hand-on operations.
#include "skin/model/CustomAction.h"

#include <memory>

namespace Tessik::AppEngine {

// Swaps the log and hands back the old one, so a caller can set its own for a while and then
// restore it.
Core::IMessageLog* CBaseCustomActionFactory::SetMessageLog(Core::IMessageLog* log)
{
    Core::IMessageLog* previous = m_log;
    m_log = log;
    return previous;
}

CCustomActionWrapper::CCustomActionWrapper(ICustomAction* action)
    : m_action(action), m_command(this, &CCustomActionWrapper::OnExecute)
{
    SetCommand(&m_command, false);
}

// The base's command is this wrapper's own member: it must not run once the action is gone.
CCustomActionWrapper::~CCustomActionWrapper()
{
    SetCommand(nullptr, false);
}

// The listener goes before the unbind: a completion that the unbind itself reports changes nothing.
void CCustomActionWrapper::Disconnect()
{
    if (m_action == nullptr)
        return;
    // Both are set together on the first execution that finds a completion event, so a wrapper
    // that never ran, or whose action finishes inside Execute, has nothing to leave.
    if (m_completionEvent != nullptr && m_endListener != nullptr)
        m_completionEvent->RemoveListener(m_endListener.get());
    m_endListener.reset();
    m_completionEvent = nullptr;
    m_action->Unbind();
}

// Runs the action and, when it has a completion event, counts the execution as a background run
// that OnExecutionEnded later closes.
void CCustomActionWrapper::OnExecute()
{
    if (m_action == nullptr)
        return;
    Core::IEventProvider* completion = m_action->GetCompletionEvent();
    // One listener serves all executions; adding another for each would make a single completion
    // end several runs.
    if (completion != nullptr && m_endListener == nullptr) {
        m_endListener =
            std::make_unique<Core::TCommand<CCustomActionWrapper>>(this, &CCustomActionWrapper::OnExecutionEnded);
        m_completionEvent = completion;
        completion->AddListener(*m_endListener);
    }
    // Raised before the action runs, so that a completion inside Execute (nothing to do) ends this run.
    if (m_endListener != nullptr) {
        ++m_backgroundRuns;
        BeginBackgroundRun();
    }
    m_action->Execute();
}

void CCustomActionWrapper::OnExecutionEnded()
{
    // Keeps begins and ends paired: after two overlapping executions the count is 2, two
    // completions bring it to 0, and a third is ignored.
    if (m_endListener == nullptr || m_backgroundRuns == 0)
        return;
    --m_backgroundRuns;
    EndBackgroundRun();
}

Core::IMessageLog* CBaseCustomAction::SetMessageLog(Core::IMessageLog* log)
{
    Core::IMessageLog* previous = m_log;
    m_log = log;
    return previous;
}

CCustomActionType::CCustomActionType(const char* typeName, ICustomActionFactory* factory, bool owned,
                                     CSkinModelAttributeReader* owner)
    : m_typeName(typeName), m_factory(factory, owned), m_owner(owner)
{
}

CCustomActionTypes::CCustomActionTypes()
{
    Containers::PrepareHashMap(m_map, 16);
}

CCustomActionTypes::~CCustomActionTypes()
{
    Clear();
}

std::unique_ptr<CCustomActionTypes> CCustomActionTypes::CreateClone(const CCustomActionTypes& source)
{
    auto copy = std::make_unique<CCustomActionTypes>();
    CloneActionFactories(*copy, source);
    return copy;
}

// A null name is looked up as the empty string.
CCustomActionType* CCustomActionTypes::Find(const char* typeName) const
{
    const auto found = m_map.find(typeName != nullptr ? typeName : "");
    return found != m_map.end() ? found->second.get() : nullptr;
}

bool CCustomActionTypes::Insert(CCustomActionType* entry)
{
    // Ownership is taken before the first check, so each refusal below destroys the entry, and an
    // owned factory with it.
    std::unique_ptr<CCustomActionType> held(entry);
    if (!held)
        return false;
    // The key is the entry's own copy of the name, so it lives exactly as long as the entry.
    const char* name = held->GetTypeName();
    if (m_map.find(name) != m_map.end())
        return false;
    // Moving the pointer leaves the entry at the same address, so the name taken above stays valid
    // as the key.
    m_map.emplace(name, std::move(held));
    return true;
}

bool CCustomActionTypes::Remove(const char* typeName)
{
    const auto found = m_map.find(typeName != nullptr ? typeName : "");
    if (found == m_map.end())
        return false;
    // The key's text lives inside the entry, so the entry is moved out and destroyed only on
    // return, after the map has dropped the key. This also keeps typeName readable if the caller
    // passed the entry's own name.
    const std::unique_ptr<CCustomActionType> entry = std::move(found->second);
    m_map.erase(found);
    return true;
}

void CCustomActionTypes::Clear()
{
    m_map.clear();
}

bool AddActionType(CCustomActionTypes& map, CSkinModelAttributeReader* owner, const char* typeName,
                   ICustomActionFactory* factory, bool owned)
{
    return map.Insert(new CCustomActionType(typeName, factory, owned, owner));
}

void CloneActionFactories(CCustomActionTypes& target, const CCustomActionTypes& source)
{
    // Entries without a factory, and factories whose Clone gives null, are left out. Where the
    // target already has the name, its entry stays and the new clone is destroyed, since it is
    // passed as owned.
    for (const auto& [name, entry] : source) {
        if (entry->GetFactory() == nullptr)
            continue;
        if (ICustomActionFactory* clone = entry->GetFactory()->Clone())
            AddActionType(target, nullptr, name, clone, true);
    }
}

void RegisterActionFactories(const CCustomActionTypes& source, ICustomAppModel& target)
{
    // The result of each registration is ignored: a name the target already has is skipped and the
    // rest still go in. The source must live as long as the target uses these factories.
    for (const auto& [name, entry] : source)
        if (entry->GetFactory() != nullptr)
            target.AddCustomActionFactory(name, entry->GetFactory(), false);
}

CCustomActionType* FindActionType(const CCustomActionTypes& custom, const CCustomActionTypes& builtIn,
                                  const char* typeName)
{
    // The order of the two lookups is what gives custom types precedence: a name present in both
    // maps yields the custom entry, and the built-in map is asked only after a miss.
    CCustomActionType* found = custom.Find(typeName);
    return found != nullptr ? found : builtIn.Find(typeName);
}

void LogUnknownActionType(Core::IMessageLog* log, const char* typeName)
{
    if (log == nullptr)
        return;
    Core::CCharString text(typeName);
    text.Append(": unkown action type");
    log->LogMessage(Core::IMessageLog::Error, text.GetCString(), 0);
}

} // namespace Tessik::AppEngine
