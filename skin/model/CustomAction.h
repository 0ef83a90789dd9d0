// Action types of the skin language: an ACTION element names its type, a registered factory makes the action,
// and the action binds itself to model objects by identifier. The type maps keep those factories by name.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/DynamicObjectsDictionary.h"
#include "core/HashMap.h"
#include "core/MessageLog.h"
#include "core/Ownership.h"
#include "datamodel/Action.h"
#include "datamodel/Capture.h"

#include <memory>

namespace Tessik::Containers {
class IConstNamedAttributes;
}
namespace Tessik::Runtime {
class IDynamicObject;
}
namespace Tessik::System {
class IThreadInvoker;
class ITimerProvider;
} // namespace Tessik::System

namespace Tessik::AppEngine {

class CSkinModelAttributeReader;
// Where the action layers register their types.
class CSkinModelFactory;

// The model as an action sees it while binding.
class IAppModelConnect
{
public:
    // Null when the identifier names nothing.
    virtual Runtime::IDynamicObject* GetObject(const char* identifier) = 0;
    virtual System::IThreadInvoker* GetThreadInvoker() = 0;
    virtual System::ITimerProvider* GetTimerProvider() = 0;
    // Where an action reports what goes wrong after the load; null: nowhere.
    virtual Core::IMessageLog* GetRunLog() { return nullptr; }
    virtual ~IAppModelConnect() = default;
};

class ICustomAction : public virtual Core::ICommand
{
public:
    // Returns the previous log.
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    // Resolves every identifier the action was given; true when all required objects were found.
    virtual bool Bind(IAppModelConnect& connection) = 0;
    virtual void Unbind() = 0;
    // The capture of the action's undo steps, or null.
    virtual Core::ICapture* GetUndoCapture() = 0;
    // Notified once for every execution that goes on after Execute returned; null for an action that always
    // finishes inside Execute (the default).
    virtual Core::IEventProvider* GetCompletionEvent() { return nullptr; }
    ~ICustomAction() override = default;
};

// One action type.
class ICustomActionFactory
{
public:
    // A new factory of the same type, owned by the caller, without message log.
    virtual ICustomActionFactory* Clone() const = 0;
    // Returns the previous log.
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    // A new action owned by the caller, or null (after logging why) when the attributes make no valid action.
    virtual ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) = 0;
    virtual ~ICustomActionFactory() = default;
};

// What a model-building object offers to code that extends the skin language.
class ICustomAppModel
{
public:
    // False when the name is taken; an owned factory passed in is then destroyed.
    virtual bool AddCustomActionFactory(const char* typeName, ICustomActionFactory* factory, bool owned) = 0;
    virtual void SetVariable(const char* name, const char* value) = 0;
    virtual ~ICustomAppModel() = default;
};

class CBaseCustomActionFactory : public virtual ICustomActionFactory
{
public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;

protected:
    Core::IMessageLog* m_log = nullptr;
};

class CBaseCustomAction : public virtual ICustomAction
{
public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
    Core::ICapture* GetUndoCapture() override { return nullptr; }

protected:
    Core::IMessageLog* m_log = nullptr;
};

// The model action that stands for one custom action in a skin's model: executing it runs the action;
// disconnecting it unbinds the action, which stays until the wrapper is destroyed. An action with a completion
// event stays executing until the event has arrived once for every execution.
class CCustomActionWrapper : public DataModel::Objects::CAction
{
public:
    // Takes the action over.
    explicit CCustomActionWrapper(ICustomAction* action);
    CCustomActionWrapper(const CCustomActionWrapper&) = delete;
    CCustomActionWrapper& operator=(const CCustomActionWrapper&) = delete;
    ~CCustomActionWrapper() override;

    void Disconnect() override;
    ICustomAction* GetCustomAction() const { return m_action.get(); }

private:
    void OnExecute();
    void OnExecutionEnded();

    std::unique_ptr<ICustomAction> m_action;
    Core::TCommand<CCustomActionWrapper> m_command;
    // Listens to the action's completion event from the first execution until Disconnect.
    std::unique_ptr<Core::TCommand<CCustomActionWrapper>> m_endListener;
    Core::IEventProvider* m_completionEvent = nullptr;
    // Executions still running after their Execute returned.
    int m_backgroundRuns = 0;
};

// One entry of an action-type map. The owner is the factory whose map holds the entry, null in a copy that a
// sub-skin or a collection keeps.
class CCustomActionType
{
public:
    CCustomActionType(const char* typeName, ICustomActionFactory* factory, bool owned,
                      CSkinModelAttributeReader* owner);
    CCustomActionType(const CCustomActionType&) = delete;
    CCustomActionType& operator=(const CCustomActionType&) = delete;
    ~CCustomActionType() = default;

    const char* GetTypeName() const { return m_typeName.GetCString(); }
    ICustomActionFactory* GetFactory() const { return m_factory.GetObject(); }
    bool IsFactoryOwned() const { return m_factory.IsOwned(); }
    CSkinModelAttributeReader* GetOwner() const { return m_owner; }

    // The two passes of an ACTION element of this type; they need the owner factory and are defined with it.
    bool PreParse(const Containers::IConstNamedAttributes& attributes);
    bool CreateFromElement(const Containers::IConstNamedAttributes& attributes);

private:
    Core::CCharString m_typeName;
    Core::TOwnership<ICustomActionFactory> m_factory;
    CSkinModelAttributeReader* m_owner;
};

// Action types by exact, case-sensitive type name; the map owns its entries, each keyed by its own name.
class CCustomActionTypes
{
public:
    using Map = Containers::THashMap<std::unique_ptr<CCustomActionType>>;

    CCustomActionTypes();
    CCustomActionTypes(const CCustomActionTypes&) = delete;
    CCustomActionTypes& operator=(const CCustomActionTypes&) = delete;
    ~CCustomActionTypes();

    // A map of clones of the source's factories, owned by their entries, without owner.
    static std::unique_ptr<CCustomActionTypes> CreateClone(const CCustomActionTypes& source);

    // Null when absent.
    CCustomActionType* Find(const char* typeName) const;
    // Takes the entry; false (and the entry destroyed) when its name is taken.
    bool Insert(CCustomActionType* entry);
    // Destroys the entry of that name; false when there is none.
    bool Remove(const char* typeName);
    void Clear();
    int GetCount() const { return static_cast<int>(m_map.size()); }

    Map::const_iterator begin() const { return m_map.begin(); }
    Map::const_iterator end() const { return m_map.end(); }

private:
    Map m_map;
};

// Registers a type: the first registration of a name stays, a later one is refused and its entry destroyed
// (with the factory when owned).
bool AddActionType(CCustomActionTypes& map, CSkinModelAttributeReader* owner, const char* typeName,
                   ICustomActionFactory* factory, bool owned);

// Adds a clone of every factory of the source to the target, owned, without owner.
void CloneActionFactories(CCustomActionTypes& target, const CCustomActionTypes& source);

// Hands every factory of the source to the target, not owned: the source keeps them alive.
void RegisterActionFactories(const CCustomActionTypes& source, ICustomAppModel& target);

// The type of an ACTION element: a custom type hides a built-in type of the same name. Null when neither map
// has it.
CCustomActionType* FindActionType(const CCustomActionTypes& custom, const CCustomActionTypes& builtIn,
                                  const char* typeName);

// The typed lookup every Bind uses: null, with one error on the log when there is one, when the identifier
// names nothing or an object without T's interface.
template <class T>
T* FindTypedObject(IAppModelConnect& connection, const char* identifier, Core::IMessageLog* log, const char* kind)
{
    Runtime::IDynamicObject* object = identifier != nullptr ? connection.GetObject(identifier) : nullptr;
    if (object == nullptr) {
        Runtime::LogUnknownObject(log, identifier);
        return nullptr;
    }
    T* typed = Runtime::GetInterfaceOf<T>(*object);
    if (typed == nullptr)
        Runtime::LogWrongObjectType(log, identifier, kind);
    return typed;
}

// The same for an optional identifier: an empty one looks nothing up; a failed lookup clears allFound.
template <class T>
T* FindTypedObjectIfNamed(IAppModelConnect& connection, const char* identifier, Core::IMessageLog* log,
                          const char* kind, bool& allFound)
{
    if (identifier == nullptr || *identifier == 0)
        return nullptr;
    T* found = FindTypedObject<T>(connection, identifier, log, kind);
    allFound = allFound && found != nullptr;
    return found;
}

// The error of an ACTION element whose type neither map has (a null type reads as empty).
void LogUnknownActionType(Core::IMessageLog* log, const char* typeName);

} // namespace Tessik::AppEngine
