// The ACTION, ACTION_TRIGGER, FUNCTION_INVOKE_ACTION and TIMER elements, and the action types an ACTION
// element names: the custom ones of the application first, then the built-in ones.
#pragma once

#include "serialization/NamedAttributes.h"
#include "skin/model/CustomAction.h"

namespace Tessik::DataModel::Objects {
class CAction;
} // namespace Tessik::DataModel::Objects

namespace Tessik::AppEngine {

class CSkinModelAttributeReader;

class CSkinModelActionElements
{
public:
    using Attributes = Containers::IConstNamedAttributes;
    // (path, application or null) -> whether it opened.
    using UrlOpener = bool (*)(const char*, const char*);

    // The context outlives the family.
    explicit CSkinModelActionElements(CSkinModelAttributeReader& context) : m_context(context) {}
    CSkinModelActionElements(const CSkinModelActionElements&) = delete;
    CSkinModelActionElements& operator=(const CSkinModelActionElements&) = delete;

    bool StartFunctionInvokeAction(const Attributes& attributes);
    bool StartAction(const Attributes& attributes);
    bool StartActionTrigger(const Attributes& attributes);
    bool StartTimer(const Attributes& attributes);

    bool AddCustomActionFactory(const char* typeName, ICustomActionFactory* factory, bool owned);
    bool AddBuiltInActionFactory(const char* typeName, ICustomActionFactory* factory, bool owned);
    // Withdraws a type added with AddCustomActionFactory (destroying an owned factory); false when the custom
    // map has none of that name.
    bool RemoveCustomActionFactory(const char* typeName);
    // The action type of the name: the custom map first, then the built-in one; null when neither has it.
    CCustomActionType* FindActionType(const char* typeName);
    CCustomActionTypes& GetCustomActionTypes() { return m_customActionTypes; }
    CCustomActionTypes& GetBuiltInActionTypes() { return m_builtInActionTypes; }
    // What FUNCTION_INVOKE_ACTION "OpenUrl" opens with; null takes the system shell.
    void SetUrlOpener(UrlOpener opener) { m_urlOpener = opener; }

private:
    // The script action of an ACTION "Script" or an ACTION_TRIGGER "script"; null without engine.
    DataModel::Objects::CAction* CreateScriptAction(const Attributes& attributes, const char* id);

    CSkinModelAttributeReader& m_context;
    CCustomActionTypes m_customActionTypes;
    CCustomActionTypes m_builtInActionTypes;
    UrlOpener m_urlOpener = nullptr;
};

} // namespace Tessik::AppEngine
