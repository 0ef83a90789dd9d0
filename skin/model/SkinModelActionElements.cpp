// Element handlers of actions, action triggers and timers, and the link-time binding of actions of
// registered types.
#include "skin/model/SkinModelActionElements.h"

#include "core/CStringUtils.h"
#include "datamodel/ParametrizedCaptureObject.h"
#include "math/FormulaBuilder.h"
#include "skin/model/ActionTrigger.h"
#include "skin/model/AppEngineTimer.h"
#include "skin/model/FunctionInvokeAction.h"
#include "skin/model/SkinModelAttributeReader.h"
#include "skin/model/SkinModelFactoryFormulaLinks.h"
#include "skin/model/SkinModelLookups.h"
#include "skin/parser/SkinParser.h"

#include <memory>
#include <string>

namespace Tessik::AppEngine {

using namespace DataModel::Objects;

namespace {

// The model as an action sees it at link time: identifiers resolve through the factory's lookup dictionary.
class CLinkAppModel : public virtual IAppModelConnect
{
public:
    explicit CLinkAppModel(CSkinModelAttributeReader& owner) : m_owner(owner) {}

    // A null identifier gives null without reaching the dictionary. Any other name is looked up at
    // the moment of the call, so the answer reflects what has been published by then.
    Runtime::IDynamicObject* GetObject(const char* identifier) override
    {
        return identifier != nullptr ? m_owner.GetLookupDictionary().GetObject(identifier) : nullptr;
    }
    System::IThreadInvoker* GetThreadInvoker() override { return m_owner.GetModel()->GetThreadInvoker(); }
    System::ITimerProvider* GetTimerProvider() override { return m_owner.GetModel()->GetTimerProvider(); }
    Core::IMessageLog* GetRunLog() override { return m_owner.GetModel()->GetRunLog(); }

private:
    CSkinModelAttributeReader& m_owner;
};

// Binds one action of a registered type once every object exists; the action reports to the factory's log
// while it binds.
class CCustomActionConnect : public virtual Core::TIReturnCommand<bool>
{
public:
    CCustomActionConnect(CSkinModelAttributeReader& owner, ICustomAction& action) : m_owner(owner), m_action(action) {}

    bool Execute() override
    {
        // The connection lives on the stack for this one call. An action may keep the objects it
        // gets through it, but not the connection itself once Bind has returned.
        CLinkAppModel connection(m_owner);
        // The previous log is put back whether Bind succeeds or fails, so after linking the action
        // reports where it did before.
        Core::IMessageLog* previous = m_action.SetMessageLog(m_owner.GetMessageLog());
        const bool result = m_action.Bind(connection);
        m_action.SetMessageLog(previous);
        return result;
    }

private:
    CSkinModelAttributeReader& m_owner;
    ICustomAction& m_action;
};

} // namespace

// Lets the type's factory build the action, wraps it and publishes the wrapper under the element's
// id. False means that nothing was published; an id the skin does not use counts as success, also
// with nothing published.
bool CCustomActionType::CreateFromElement(const Containers::IConstNamedAttributes& attributes)
{
    CSkinModelAttributeReader* owner = GetOwner();
    ICustomActionFactory* factory = GetFactory();
    if (owner == nullptr || factory == nullptr)
        return false;
    ICustomAction* action = factory->CreateAction(attributes);
    if (action == nullptr)
        return false;
    // The model action runs the custom action while enabled and destroys it with itself.
    auto wrapper = std::make_unique<CCustomActionWrapper>(action);
    // The wrapper exists before the id is checked, so each early return from here on destroys the
    // action along with it.
    const char* id = attributes.GetValue("id");
    if (Core::StrIsEmpty(id)) {
        std::string text("Cannot create action of type ");
        text += GetTypeName();
        text += ": id field is empty.";
        owner->Log(Core::IMessageLog::Error, text.c_str());
        return false;
    }
    if (!owner->IsUsed(id))
        return true;
    // Queued only after the check for use: the command keeps a plain reference to the action,
    // which would dangle if the wrapper were destroyed by an early return. Binding waits for link
    // time because the action may name objects that the skin declares further down.
    owner->AddLinkCommand(new CCustomActionConnect(*owner, *action));
    // Besides setting the flag, this can publish a parameter bound to the wrapper: an action
    // "play" gets "play.enabled" if the skin uses that name.
    owner->ParseEnabledAttribute(*wrapper, attributes);
    owner->ParseObjectInfo(wrapper->GetWritableInfo(), attributes);
    // The wrapper is released only here, since the two readers above still write through it.
    owner->GetModel()->ExposeAction(id, static_cast<IConstActionWrapper*>(wrapper.release()), &owner->GetUsedNames(),
                                    1);
    return true;
}

bool CSkinModelActionElements::AddCustomActionFactory(const char* typeName, ICustomActionFactory* factory, bool owned)
{
    // The factory gets the log before it is registered, so it can report from its first action on.
    // A null factory is passed on, and AddActionType's result decides.
    if (factory != nullptr)
        factory->SetMessageLog(m_context.GetMessageLog());
    return AddActionType(m_customActionTypes, &m_context, typeName, factory, owned);
}

bool CSkinModelActionElements::AddBuiltInActionFactory(const char* typeName, ICustomActionFactory* factory, bool owned)
{
    if (factory != nullptr)
        factory->SetMessageLog(m_context.GetMessageLog());
    return AddActionType(m_builtInActionTypes, &m_context, typeName, factory, owned);
}

CCustomActionType* CSkinModelActionElements::FindActionType(const char* typeName)
{
    // The namespace is spelled out because this method has the same name as the free function and
    // would hide it, making the call resolve to the method itself.
    return AppEngine::FindActionType(m_customActionTypes, m_builtInActionTypes, typeName);
}

bool CSkinModelActionElements::RemoveCustomActionFactory(const char* typeName)
{
    // Only the custom map is touched. If a built-in type has the same name, FindActionType finds
    // that one from now on.
    return typeName != nullptr && m_customActionTypes.Remove(typeName);
}

CAction* CSkinModelActionElements::CreateScriptAction(const Attributes& attributes, const char* id)
{
    // The engine is asked for here as well as in the callers, so a null result means just one
    // thing: there is no engine.
    IAppScriptEngine* engine = m_context.GetOrCreateScriptEngine();
    if (engine == nullptr) {
        m_context.Log(Core::IMessageLog::Error, "no script engine available, cannot use script actions.");
        return nullptr;
    }
    // Inside a template item the command stays null, so the action exists and can be published but
    // carries no script.
    Core::ICommand* command = nullptr;
    if (!m_context.IsTemplateItem()) {
        const char* script = attributes.GetValue("script");
        // File and line are read from the parser now, while it still stands on this element; they
        // could not be recovered later. The line passed is one less than the parser's, so 12
        // becomes 11. A missing script is compiled as empty text.
        command =
            engine->CreateScriptCommand(script != nullptr ? script : "", id, m_context.GetParser()->GetCurrentFile(),
                                        m_context.GetParser()->GetCurrentLine() - 1);
    }
    return new CAction(command, true);
}

// Handles two kinds of action. Type "Script" is built here; any other type, a missing one
// included, goes through the registered action types, which publish the action themselves.
bool CSkinModelActionElements::StartAction(const Attributes& attributes)
{
    const char* type = attributes.GetValue("type");
    const char* id = attributes.GetValue("id");
    if (!attributes.IsValueEqual("type", "Script")) {
        CCustomActionType* entry = FindActionType(type);
        const bool result = entry != nullptr && entry->CreateFromElement(attributes);
        // Done whatever the creation returned, so the id is registered for persistence and
        // exposure even when the action is unused. An empty id is filtered out here because
        // RegisterPersistenceAndExposure rejects only null.
        if (!Core::StrIsEmpty(id))
            m_context.RegisterPersistenceAndExposure(id, attributes);
        if (entry == nullptr)
            LogUnknownActionType(m_context.GetMessageLog(), type);
        return result;
    }

    // Checked before anything else so that CreateScriptAction below does not return null, as its
    // result is dereferenced without a test.
    if (m_context.GetOrCreateScriptEngine() == nullptr) {
        m_context.Log(Core::IMessageLog::Error, "no script engine available, cannot use script actions.");
        return false;
    }
    if (Core::StrIsEmpty(id)) {
        m_context.Log(Core::IMessageLog::Error, "cannot create script action, id field is empty");
        return false;
    }
    // The names a script requires are collected during the pre-pass, and before the check for use,
    // so they are gathered even if this action is then skipped.
    if (!m_context.IsPrePassDone())
        m_context.AddNamesFromList(attributes.GetValue("requires"), &m_context.GetScriptNames());
    if (!m_context.IsUsed(id))
        return true;
    CAction* action = CreateScriptAction(attributes, id);
    m_context.ParseEnabledAttribute(*action, attributes);
    m_context.ParseObjectInfo(action->GetWritableInfo(), attributes);
    m_context.GetModel()->ExposeAction(id, static_cast<IConstActionWrapper*>(action), &m_context.GetUsedNames(), 1);
    m_context.RegisterPersistenceAndExposure(id, attributes);
    return true;
}

bool CSkinModelActionElements::StartFunctionInvokeAction(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (Core::StrIsEmpty(id)) {
        m_context.Log(Core::IMessageLog::Error, "Cannot create action, id field is empty.");
        return false;
    }
    // An unused action is skipped before its function and URL are looked at, so mistakes in those
    // attributes are reported only for actions the skin uses.
    if (!m_context.IsUsed(id))
        return true;
    const char* function = attributes.GetValue("function");
    if (Core::StrIsEmpty(function)) {
        m_context.Log(Core::IMessageLog::Error, "Cannot create action, 'function' field is empty.");
        return false;
    }
    // "OpenUrl" is the one function known here, and the comparison is case-sensitive.
    if (std::string(function) != "OpenUrl") {
        std::string text(function);
        text += ": unkown function";
        m_context.Log(Core::IMessageLog::Error, text.c_str());
        return false;
    }
    const char* url = attributes.GetValue("arg_url");
    if (url == nullptr) {
        m_context.Log(Core::IMessageLog::Error, "Cannot create action, 'arg_url' field is empty.");
        return false;
    }

    auto* wrapper = new COpenUrlFunctionWrapperCommand(m_urlOpener);
    m_context.GetModel()->AddDisconnectable(wrapper, 0);
    // A quoted arg_url is literal text, anything else the identifier of a string object. Dropping
    // one character at each end turns a quoted value of five characters into the three between the
    // quotes.
    if (IsQuotedText(url)) {
        const std::string literal(url + 1, std::char_traits<char>::length(url) - 2);
        auto* text = new CCaptureString(literal.c_str());
        m_context.GetModel()->AddOwned(new CoreUtilities::TDestroyAdapter<CCaptureString>(text));
        wrapper->Connect(text);
    } else {
        // The string may be declared after this element, so the identifier is resolved at link
        // time.
        m_context.AddLinkCommand(new TConnectByRefCommand<COpenUrlFunctionWrapperCommand, TIConstCaptureString>(
            m_context.GetLookupDictionary(), wrapper, &COpenUrlFunctionWrapperCommand::ConnectString, url));
    }
    m_context.GetModel()->ExposeAction(id, static_cast<IConstActionWrapper*>(new CAction(wrapper, true)),
                                       &m_context.GetUsedNames(), 1);
    return true;
}

// Needs something to run (script or action_id) and something to wait for (event_ids or event_id).
// A trigger has no id of its own, so there is no check for use and it is built each time.
bool CSkinModelActionElements::StartActionTrigger(const Attributes& attributes)
{
    const char* actionId = attributes.GetValue("action_id");
    const char* script = attributes.GetValue("script");
    const char* eventId = attributes.GetValue("event_id");
    const char* eventIds = attributes.GetValue("event_ids");
    if (Core::StrIsEmpty(actionId) && Core::StrIsEmpty(script)) {
        m_context.Log(Core::IMessageLog::Error,
                      "Cannot create action trigger: empty 'action_id' and 'script' attributes.");
        return false;
    }
    if (Core::StrIsEmpty(eventId) && Core::StrIsEmpty(eventIds)) {
        m_context.Log(Core::IMessageLog::Error, "Cannot create action trigger: 'event_id' field is empty.");
        return false;
    }

    bool result = true;
    CAction* scriptAction = nullptr;
    if (script != nullptr && m_context.GetOrCreateScriptEngine() != nullptr) {
        if (!m_context.IsPrePassDone())
            m_context.AddNamesFromList(attributes.GetValue("requires"), &m_context.GetScriptNames());
        // Created once, outside the loop over events, so all triggers of this element share the
        // same script action. It is never published and therefore has no id; the model is given it
        // directly.
        scriptAction = CreateScriptAction(attributes, nullptr);
        m_context.GetModel()->AddDisconnectable(scriptAction, 1);
    } else if (script != nullptr) {
        m_context.Log(Core::IMessageLog::Error, "no script engine available, cannot use script actions.");
    }

    const Math::IConstant* condition = nullptr;
    if (const char* formulaText = attributes.GetValue("condition_formula")) {
        TParametrizedFunctionFormulaBuilder<Math::IConstant> builder;
        Math::TIParametrizedFunction<Math::IConstant>* formula = builder.BuildParametrized(formulaText);
        if (formula == nullptr) {
            m_context.Log(Core::IMessageLog::Error, "Cannot create action trigger, invalid condition formula.");
            result = false;
        } else {
            // The formula keeps its function object, which the parameter evaluates in place.
            condition = formula->GetFunction();
            auto* param = new CParametrizedCaptureParam(formula);
            FormulaLinks::QueueFormulaLinks(m_context, param, *formula);
            // The triggers hold only a plain pointer into the formula, so the parameter that
            // carries it is handed to the model instead of being left to this method.
            m_context.GetModel()->AddDisconnectable(param, 1);
        }
    }

    const bool asynchronous = attributes.IsTrue("async");
    // Makes one trigger per listed event: three ids give three triggers with the same condition,
    // action and async setting. event_ids is preferred when both attributes are filled.
    ForEachListItem(!Core::StrIsEmpty(eventIds) ? eventIds : eventId, [&](const char* event) {
        auto* trigger = new CActionTrigger(m_context.GetModel()->GetThreadInvoker(), m_context.GetGUICapture());
        m_context.GetModel()->AddPausable(trigger, 1);
        trigger->SetAsynchronous(asynchronous);
        trigger->SetCondition(condition);
        // A script action already exists and is set at once. An action_id may name an action
        // declared later, so that connection is queued for linking.
        if (scriptAction != nullptr)
            trigger->SetAction(scriptAction);
        else
            m_context.AddLinkCommand(new TConnectCommand<CActionTrigger, IConstAction>(
                m_context.GetLookupDictionary(), trigger, &CActionTrigger::SetAction, actionId));
        m_context.AddLinkCommand(new TConnectCommand<CActionTrigger, Core::IEventProvider>(
            m_context.GetLookupDictionary(), trigger, &CActionTrigger::ConnectEvent, event));
    });
    return result;
}

// Builds the timer whether or not its event is used; only the publication of the event depends on
// the skin.
bool CSkinModelActionElements::StartTimer(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (Core::StrIsEmpty(id)) {
        m_context.Log(Core::IMessageLog::Error, "Cannot create timer, id field is empty.");
        return false;
    }
    auto* timer = new CAppEngineTimer(m_context.GetModel()->GetTimerProvider());
    m_context.ParseEnabledAttribute(*timer, attributes);
    m_context.ParseRefreshTimeAttribute(*timer, attributes);
    // The model publishes events whatever the set holds: the set is asked here.
    const std::string elapsed = std::string(id) + ".elapsed";
    if (m_context.IsUsed(elapsed.c_str()))
        m_context.GetModel()->ExposeEventProvider(elapsed.c_str(), &timer->GetElapsedEvent(), &m_context.GetUsedNames(),
                                                  0);
    // The event published above is part of the timer, so the timer itself is handed to the model
    // separately, also when the event was not published.
    m_context.GetModel()->AddOwned(new CoreUtilities::TDestroyAdapter<CAppEngineTimer>(timer));
    return true;
}

} // namespace Tessik::AppEngine
