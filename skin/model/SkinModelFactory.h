// The skin model factory: registers the MODEL element handlers with a skin parser, reads a document twice
// (the names it uses, then its objects) and builds the model when the MODEL element closes. Also the typed
// lookups and the deferred connect commands that every element naming another object queues.
#pragma once

#include "core/AppObjectsDictionary.h"
#include "core/CharString.h"
#include "core/Command.h"
#include "core/MessageLog.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/Collection.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/StringInfo.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/CustomAction.h"
#include "skin/parser/DerivedObject.h"
#include "skin/parser/ParserElementHandler.h"
#include "skin/parser/SkinModel.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::Core {
class ICapture;
class IEnable;
class IRefreshTime;
} // namespace Tessik::Core

namespace Tessik::DataModel {
class IReverse;
template <class S, class T>
class TMultipleCaptureObjectLink;
namespace Objects {
class CParamValueToText;
class CParamDataToText;
class CMultipleCaptureParamLink;
class CMultipleCaptureCurveLink;
class CMultipleCaptureStringLink;
} // namespace Objects
} // namespace Tessik::DataModel

namespace Tessik::AppEngine {

class CSkinParser;
class CSkinCollection;
class CForEachSkinCollection;
class CSkinCollectionBase;
class ICollectionItemFactory;

// ---- typed lookups ----------------------------------------------------------------------------------------

// The kind word a failed lookup names, per interface asked for.
template <class T>
struct TLookupKind;

#define TESSIK_LOOKUP_KIND(TYPE, WORD)                                                                                 \
    template <>                                                                                                        \
    struct TLookupKind<TYPE>                                                                                           \
    {                                                                                                                  \
        static constexpr const char* Word = WORD;                                                                      \
    };

TESSIK_LOOKUP_KIND(DataModel::Objects::TICaptureSurface, "surface")
TESSIK_LOOKUP_KIND(DataModel::Objects::TICaptureCustomProperty, "custom property")
TESSIK_LOOKUP_KIND(DataModel::Objects::TICaptureCurve, "curve")
TESSIK_LOOKUP_KIND(DataModel::Objects::TICaptureParam, "parameter")
TESSIK_LOOKUP_KIND(DataModel::Objects::TICaptureString, "string")
TESSIK_LOOKUP_KIND(DataModel::Objects::TIConstCaptureSurface, "read only surface")
TESSIK_LOOKUP_KIND(DataModel::Objects::TIConstCaptureCustomProperty, "read only custom property")
TESSIK_LOOKUP_KIND(DataModel::Objects::TIConstCaptureCurve, "read only curve")
TESSIK_LOOKUP_KIND(DataModel::Objects::TIConstCaptureParam, "read only parameter")
TESSIK_LOOKUP_KIND(DataModel::Objects::TIConstCaptureString, "read only string")
TESSIK_LOOKUP_KIND(DataModel::Objects::IConstAction, "action")
TESSIK_LOOKUP_KIND(DataModel::IConstCollection, "read only collection")
TESSIK_LOOKUP_KIND(Runtime::IDynamicObject, "object")
TESSIK_LOOKUP_KIND(Core::IEventProvider, "event")
TESSIK_LOOKUP_KIND(ISkinModel, "model")
TESSIK_LOOKUP_KIND(DataModel::Objects::IConstParamInfo, "parameter info")

#undef TESSIK_LOOKUP_KIND

// The object of the identifier seen as T, or null; with report set, a missing object or one of another kind is
// logged to the dictionary's log (when it has one).
template <class T>
T* LookupObject(const IConstAppObjectsDictionary& dictionary, const char* id, bool report = true)
{
    return Runtime::FindTypedObject<T>(dictionary, id, report ? dictionary.GetMessageLog() : nullptr,
                                       TLookupKind<T>::Word);
}

DataModel::Objects::TICaptureSurface* GetSurface(const IConstAppObjectsDictionary& dictionary, const char* id,
                                                 bool report = true);
DataModel::Objects::TICaptureCustomProperty* GetCustomProperty(const IConstAppObjectsDictionary& dictionary,
                                                               const char* id, bool report = true);
DataModel::Objects::TICaptureCurve* GetCurve(const IConstAppObjectsDictionary& dictionary, const char* id,
                                             bool report = true);
DataModel::Objects::TICaptureParam* GetParam(const IConstAppObjectsDictionary& dictionary, const char* id,
                                             bool report = true);
DataModel::Objects::TICaptureString* GetString(const IConstAppObjectsDictionary& dictionary, const char* id,
                                               bool report = true);
DataModel::Objects::TIConstCaptureSurface* GetConstSurface(const IConstAppObjectsDictionary& dictionary, const char* id,
                                                           bool report = true);
DataModel::Objects::TIConstCaptureCustomProperty* GetConstCustomProperty(const IConstAppObjectsDictionary& dictionary,
                                                                         const char* id, bool report = true);
DataModel::Objects::TIConstCaptureCurve* GetConstCurve(const IConstAppObjectsDictionary& dictionary, const char* id,
                                                       bool report = true);
DataModel::Objects::TIConstCaptureParam* GetConstParam(const IConstAppObjectsDictionary& dictionary, const char* id,
                                                       bool report = true);
DataModel::Objects::TIConstCaptureString* GetConstString(const IConstAppObjectsDictionary& dictionary, const char* id,
                                                         bool report = true);
DataModel::Objects::IConstAction* GetAction(const IConstAppObjectsDictionary& dictionary, const char* id,
                                            bool report = true);
DataModel::IConstCollection* GetConstCollection(const IConstAppObjectsDictionary& dictionary, const char* id,
                                                bool report = true);
Runtime::IDynamicObject* GetDynamicObject(const IConstAppObjectsDictionary& dictionary, const char* id,
                                          bool report = true);
Core::IEventProvider* GetEventProvider(const IConstAppObjectsDictionary& dictionary, const char* id,
                                       bool report = true);
ISkinModel* GetSkinModel(const IConstAppObjectsDictionary& dictionary, const char* id, bool report = true);
DataModel::Objects::IConstParamInfo* GetParamInfo(const IConstAppObjectsDictionary& dictionary, const char* id,
                                                  bool report = true);

// ---- deferred connect commands -----------------------------------------------------------------------------

// What the three connect commands share: the lookup of their source when the build links the objects. The
// commands keep their own copies of the texts; the target is not theirs.
template <class Target, class Source, class Method>
class TBaseConnectCommand : public virtual Core::TIReturnCommand<bool>
{
protected:
    TBaseConnectCommand(const IConstAppObjectsDictionary& dictionary, Target* target, Method method, const char* id)
        : m_dictionary(dictionary), m_target(target), m_method(method), m_id(id), m_hasId(id != nullptr)
    {
    }

    Source* Find(bool report) const
    {
        return LookupObject<Source>(m_dictionary, m_hasId ? m_id.GetCString() : nullptr, report);
    }

    template <class... A>
    void Call(A&&... arguments) const
    {
        std::invoke(m_method, m_target, std::forward<A>(arguments)...);
    }

    const IConstAppObjectsDictionary& m_dictionary;
    Target* m_target;
    Method m_method;
    Core::CCharString m_id;
    bool m_hasId;
};

// Hands a pointer to the source to the target; a missing optional source is silent and harmless.
template <class Target, class Source>
class TConnectCommand : public TBaseConnectCommand<Target, Source, void (Target::*)(Source*)>
{
    using Base = TBaseConnectCommand<Target, Source, void (Target::*)(Source*)>;

public:
    TConnectCommand(const IConstAppObjectsDictionary& dictionary, Target* target, void (Target::*method)(Source*),
                    const char* id, bool required = true)
        : Base(dictionary, target, method, id), m_required(required)
    {
    }

    bool Execute() override
    {
        Source* source = this->Find(m_required);
        if (source != nullptr)
            this->Call(source);
        return source != nullptr || !m_required;
    }

private:
    bool m_required;
};

template <class Target, class Source>
class TConnectByRefCommand : public TBaseConnectCommand<Target, Source, void (Target::*)(Source&)>
{
    using Base = TBaseConnectCommand<Target, Source, void (Target::*)(Source&)>;

public:
    TConnectByRefCommand(const IConstAppObjectsDictionary& dictionary, Target* target, void (Target::*method)(Source&),
                         const char* id)
        : Base(dictionary, target, method, id)
    {
    }

    bool Execute() override
    {
        Source* source = this->Find(true);
        if (source != nullptr)
            this->Call(*source);
        return source != nullptr;
    }
};

// The target learns the source under the alias when one is given (a formula's own spelling), else under the
// identifier looked up.
template <class Target, class Source>
class TConnectByRefWithIdCommand : public TBaseConnectCommand<Target, Source, void (Target::*)(const char*, Source&)>
{
    using Base = TBaseConnectCommand<Target, Source, void (Target::*)(const char*, Source&)>;

public:
    TConnectByRefWithIdCommand(const IConstAppObjectsDictionary& dictionary, Target* target,
                               void (Target::*method)(const char*, Source&), const char* id,
                               const char* alias = nullptr)
        : Base(dictionary, target, method, id), m_alias(alias), m_hasAlias(alias != nullptr)
    {
    }

    bool Execute() override
    {
        Source* source = this->Find(true);
        if (source != nullptr)
            this->Call(m_hasAlias ? m_alias.GetCString() : this->m_id.GetCString(), *source);
        return source != nullptr;
    }

private:
    Core::CCharString m_alias;
    bool m_hasAlias;
};

// ---- free helpers -----------------------------------------------------------------------------------------

// The state-clone flags a collection element asks for: 1 always, 2 unless "import_variables" is false, 8 when
// "import_defines" is true, 4 when "import_templates" is true.
int GetPreprocessorImportFlags(const Containers::IConstNamedAttributes& attributes);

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

// A literal text argument: two or more characters between single quotes.
bool IsQuotedText(const char* text);

// ---- the factory ------------------------------------------------------------------------------------------

class CSkinModelFactory : public virtual ICustomAppModel
{
public:
    using Attributes = Containers::IConstNamedAttributes;
    using ReturnCommand = Core::TIReturnCommand<bool>;

    CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model, ISkinModel* ownerModel = nullptr);
    CSkinModelFactory(const CSkinModelFactory&) = delete;
    CSkinModelFactory& operator=(const CSkinModelFactory&) = delete;
    virtual ~CSkinModelFactory();

    // Forwarded to the owner model, or to the model without one; returns the previous factory.
    virtual IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory);
    // The process-wide engine factory that every owner-less model gets at construction (the scripting layer's,
    // installed by the product at start-up); returns the previous one. While it is null a model keeps the
    // factory it was given, if any.
    static IAppScriptEngineFactory* SetDefaultScriptEngineFactory(IAppScriptEngineFactory* factory);
    static IAppScriptEngineFactory* GetDefaultScriptEngineFactory();

    // ICustomAppModel
    bool AddCustomActionFactory(const char* typeName, ICustomActionFactory* factory, bool owned) override;
    void SetVariable(const char* name, const char* value) override;

    bool AddBuiltInActionFactory(const char* typeName, ICustomActionFactory* factory, bool owned);
    // Built-in action types of higher layers: every factory constructed afterwards registers them too
    // (the layers add their hook once, at load). False when the hook is already there.
    using BuiltInTypesHook = void (*)(CSkinModelFactory&);
    static bool AddBuiltInTypesHook(BuiltInTypesHook hook);

    void SetOwnerModel(ISkinModel* ownerModel);
    void SetGUICapture(Core::ICapture* capture) { m_guiCapture = capture; }
    void SetModelState(CModelState* state) { m_modelState = state; }
    void SetEnableAfterBuild(bool enable) { m_enableAfterBuild = enable; }

    IAppScriptEngine* GetOrCreateScriptEngine();
    IAppScriptEngine* GetScriptEngine();

    bool PreParseModel(const char* path);
    bool ParseModel(const char* path, bool prePass);

    void RegisterPreParseHandlers();
    void RegisterParseHandlers();
    void ExportVariables();

    bool InitModel(const Attributes& attributes, bool templateItem);
    bool BuildModel();
    void Reset();

    // The factory owns every queued command.
    void AddLinkCommand(ReturnCommand* command);
    void AddPostBuildCommand(ReturnCommand* command);
    void AddPreLinkCommand(ReturnCommand* command);
    void AddCollectionCountCommand(Core::ICommand* command);
    void AddPersistentName(const char* name);

    // Adds every ';'-separated piece of the text to the set (the used-name set by default); null adds nothing.
    void AddNamesFromList(const char* list, ISkinModelExposure* names = nullptr);
    // The attribute's whole text, unsplit, becomes a used name.
    void AddUsedAttribute(const Attributes& attributes, const char* name);
    // The list's names become used names and script names.
    void AddScriptNamesFromList(const char* list);
    // Whether the identifier is in the used-name set.
    bool IsUsed(const char* id) const;

    // Mandatory pairs of links ("from", "to") and connections ("id1", "id2"); false after logging the missing one.
    bool ReadConnectionIds(const Attributes& attributes, Core::CCharString& first, Core::CCharString& second);
    bool ReadLinkEnds(const Attributes& attributes, Core::CCharString& first, Core::CCharString& second);
    // Flags, "from" sources and "to" targets of the three multi-link kinds.
    bool ConnectMultipleLink(const Attributes& attributes, DataModel::Objects::CMultipleCaptureParamLink& link);
    bool ConnectMultipleLink(const Attributes& attributes, DataModel::Objects::CMultipleCaptureCurveLink& link);
    bool ConnectMultipleLink(const Attributes& attributes, DataModel::Objects::CMultipleCaptureStringLink& link);

    // Attribute readers: each copies one group of attributes into the target and publishes the derived object
    // when the skin uses its identifier. A null prefix counts as empty.
    bool ParseEnabledAttribute(Core::IEnable& target, const Attributes& attributes, const char* prefix = nullptr);
    bool ParseReverseAttribute(DataModel::IReverse& target, const Attributes& attributes, const char* prefix = nullptr);
    bool ParseRefreshTimeAttribute(Core::IRefreshTime& target, const Attributes& attributes,
                                   const char* name = nullptr);
    bool ParseObjectInfo(DataModel::IObjectInfo& target, const Attributes& attributes, const char* prefix = nullptr);
    bool ParseSubObjectInfo(DataModel::IObjectInfo& target, const Attributes& attributes, const char* name);
    bool ParseSubParamInfo(DataModel::Objects::IParamInfo& target, const Attributes& attributes, const char* name);
    bool ParseParamInfo(DataModel::Objects::IParamInfo& target, const Attributes& attributes,
                        const char* prefix = nullptr);
    bool ParseValueFormat(DataModel::Objects::CParamValueToText& target, const Attributes& attributes,
                          const char* prefix = nullptr);
    bool ParseParamDataToText(DataModel::Objects::CParamDataToText& target, const Attributes& attributes,
                              const char* prefix = nullptr);
    bool ParseStringInfo(DataModel::Objects::IStringInfo& target, const Attributes& attributes,
                         const char* prefix = nullptr);
    void RegisterPersistenceAndExposure(const char* id, const Attributes& attributes);
    // A boolean parameter named id over a flag of the target: texts names its two values, the sub-object
    // attributes of name describe it, and the event, when given, announces the flag's changes (defined in
    // SkinModelFactoryFlag.h).
    template <class Target, class Getter, class Setter>
    bool PublishFlag(const Core::CCharString& id, const Attributes& attributes, const char* name, const char* texts,
                     Target& target, Getter getter, Setter setter, Core::IEventProvider* event = nullptr);

    // Colour and font objects of widgets and drawers (declared here, defined with their users).
    template <class T, class GetColor, class SetColor>
    bool ExposeColor(const char* base, const Attributes& attributes, T* target, GetColor getter, SetColor setter,
                     Core::IEventProvider* event = nullptr);
    template <class T>
    bool ExposeFont(double scale, const char* id, const Attributes& attributes, T* target);

    // Hand an item factory to the open COLLECTION (FOREACH), or destroy it when none is open.
    bool SetPendingCollectionItemFactory(ICollectionItemFactory* factory);
    bool SetPendingForEachItemFactory(ICollectionItemFactory* factory);
    int GetPendingImportFlags() const { return m_pendingImportFlags; }

    // Logs to the factory's log, when it has one.
    void Log(int type, const char* text) const;

    // What handlers read.
    Core::IMessageLog* GetMessageLog() const { return m_log; }
    CSkinParser* GetParser() const { return m_parser; }
    ISkinModel* GetModel() const { return m_model; }
    ISkinModel* GetOwnerModel() const { return m_ownerModel; }
    const IConstAppObjectsDictionary& GetLookupDictionary() const { return *m_lookup; }
    ISkinModelExposure& GetUsedNames() const { return *m_usedNames; }
    ISkinModelExposure& GetScriptNames() const { return *m_scriptNames; }
    bool IsPrePassDone() const { return m_prePassDone; }
    bool IsTemplateItem() const { return m_templateItem; }
    const Containers::CNamedAttributes& GetVariables() const { return m_variables; }
    CSkinModelExposure& GetPersistenceSelection() { return *m_persistence; }
    CCustomActionTypes& GetCustomActionTypes() { return m_customActionTypes; }
    CCustomActionTypes& GetBuiltInActionTypes() { return m_builtInActionTypes; }
    // The action type of the name: the custom map first, then the built-in one; null when neither has it.
    CCustomActionType* FindActionType(const char* typeName);

    // ---- element handlers of the pre-parse ----
    bool PreStartModel(const Attributes& attributes);
    bool PreStartLink(const Attributes& attributes);
    bool PreStartMultiLink(const Attributes& attributes);
    bool PreStartConnection(const Attributes& attributes);
    bool PreStartObject(const Attributes& attributes);
    bool PreStartFormulaParam(const Attributes& attributes);
    bool PreStartFormulaCurve(const Attributes& attributes);
    bool PreStartFormulaSurface(const Attributes& attributes);
    bool PreStartParamReference(const Attributes& attributes);
    bool PreStartCurveReference(const Attributes& attributes);
    bool PreStartCurveValueParam(const Attributes& attributes);
    bool PreStartSurfaceValueParam(const Attributes& attributes);
    bool PreStartFunctionInvokeAction(const Attributes& attributes);
    bool PreStartAction(const Attributes& attributes);
    bool PreStartActionTrigger(const Attributes& attributes);
    bool PreStartObjectLists(const Attributes& attributes);
    bool PreStartStringLists(const Attributes& attributes);
    bool PreStartExposedObjects(const Attributes& attributes);
    bool PreStartGroup(const Attributes& attributes);
    bool PreStartScript(const Attributes& attributes);
    bool PreStartCollection(const Attributes& attributes);
    bool PreEndCollection();
    bool PreEndForEach();

    // ---- element handlers of the parse ----
    bool StartModel(const Attributes& attributes);
    // BuildModel is the MODEL end handler.

    // links and connections
    bool StartParamLink(const Attributes& attributes);
    bool StartParamToStringLink(const Attributes& attributes);
    bool StartParamMultiLink(const Attributes& attributes);
    bool StartParamConnection(const Attributes& attributes);
    bool StartCurveLink(const Attributes& attributes);
    bool StartSurfaceLink(const Attributes& attributes);
    bool StartCurveMultiLink(const Attributes& attributes);
    bool StartStringLink(const Attributes& attributes);
    bool StartStringMultiLink(const Attributes& attributes);
    bool StartParamAnimatedLink(const Attributes& attributes);
    bool StartPropertyLink(const Attributes& attributes);

    // model objects
    bool StartParam(const Attributes& attributes);
    bool StartFormulaParam(const Attributes& attributes);
    bool StartParamAnimator(const Attributes& attributes);
    bool StartCurve(const Attributes& attributes);
    bool StartFormulaCurve(const Attributes& attributes);
    bool StartCurveFromParamOverTime(const Attributes& attributes);
    bool StartCurveValueParam(const Attributes& attributes);
    bool StartSurface(const Attributes& attributes);
    bool StartFormulaSurface(const Attributes& attributes);
    bool StartSurfaceFromCurveOverTime(const Attributes& attributes);
    bool StartSurfaceValueParam(const Attributes& attributes);
    bool StartString(const Attributes& attributes);
    bool StartProperty(const Attributes& attributes);

    // actions, triggers, timers
    bool StartFunctionInvokeAction(const Attributes& attributes);
    bool StartAction(const Attributes& attributes);
    bool StartActionTrigger(const Attributes& attributes);
    bool StartTimer(const Attributes& attributes);

    // selectors
    bool StartConstPropertySelector(const Attributes& attributes);
    bool StartPropertySelector(const Attributes& attributes);
    bool StartConstStringSelector(const Attributes& attributes);
    bool StartStringSelector(const Attributes& attributes);
    bool StartConstParamSelector(const Attributes& attributes);
    bool StartParamSelector(const Attributes& attributes);

    // persistence, exposure, scripts
    bool StartPersistentObjects(const Attributes& attributes);
    bool StartExposedObjects(const Attributes& attributes);
    bool StartScript(const Attributes& attributes);
    bool StartScriptObjectClass(const Attributes& attributes);

    // collections and groups
    bool StartCollection(const Attributes& attributes);
    bool EndCollection();
    bool StartForEach(const Attributes& attributes);
    bool EndForEach();
    bool StartGroup(const Attributes& attributes);

    // worker models
    bool StartWorkerModel(const Attributes& attributes);

    // What the widget attribute readers of the user interface share with the model's own.
    // The element's "id" followed by ".", the prefix and the base, or empty when the element has no id or the
    // skin does not use that identifier.
    Core::CCharString UsedDerivedId(const Attributes& attributes, const char* prefix, const char* base) const;
    // A derived parameter's description: its identifier as name, the attributes under name, then the fixed
    // range, default and type.
    bool DescribeDerivedParam(DataModel::Objects::CParamInfo& info, const Core::CCharString& id,
                              const Attributes& attributes, const char* name, double min, double max,
                              double defaultValue, int type);

private:
    using StartHandler = bool (CSkinModelFactory::*)(const Attributes&);
    using EndHandler = bool (CSkinModelFactory::*)();

    void RegisterStart(const char* tag, StartHandler handler);
    void RegisterEnd(const char* tag, EndHandler handler);
    void ImportParserVariables();
    void RegisterBuiltInActionTypes();
    // The owner model when there is one, else the model.
    ISkinModel& GetScriptModel() const;
    void ClearQueues();
    // Pre-parse formula references of the three formula kinds.
    template <class F>
    bool PreParseFormula(const Attributes& attributes, F build);
    // The "requires" list: used names and script names.
    void AddRequiredNames(const Attributes& attributes);
    void UsePair(bool complete, const Core::CCharString& first, const Core::CCharString& second);
    void WarnEnumerationRange(bool maxGiven, const DataModel::Objects::IParamInfo& target, int separators);
    void CreateAliveParam();
    void CreateGUICaptureObjects();
    // The collection stages of the build, over the collection list (with the collection elements).
    bool PreCompileCollections();
    void ApplyCollectionsPreCompilation();
    template <class S, class T>
    bool ConnectMultipleLinkEnds(const Attributes& attributes, DataModel::TMultipleCaptureObjectLink<S, T>& link,
                                 Core::IEnable& enable);

    Core::IMessageLog* m_log;
    CSkinParser* m_parser;
    ISkinModel* m_model;
    ISkinModel* m_ownerModel = nullptr;
    const IConstAppObjectsDictionary* m_lookup = nullptr;
    ISkinModelExposure* m_usedNames = nullptr;
    ISkinModelExposure* m_scriptNames = nullptr;
    bool m_prePassDone = false;
    bool m_enableAfterBuild = true;
    bool m_templateItem = false;
    Core::ICapture* m_guiCapture = nullptr;
    CModelState* m_modelState = nullptr;

    Containers::CNamedAttributes m_variables;
    std::unique_ptr<CSkinModelExposure> m_persistence;
    std::map<std::string, int> m_scriptSectionCounts;
    CCustomActionTypes m_customActionTypes;
    CCustomActionTypes m_builtInActionTypes;

    std::vector<std::unique_ptr<ReturnCommand>> m_preLinkQueue;
    std::vector<CSkinCollectionBase*> m_collections;
    std::vector<std::unique_ptr<Core::ICommand>> m_collectionCountQueue;
    std::vector<std::unique_ptr<ReturnCommand>> m_linkQueue;
    std::vector<std::unique_ptr<ReturnCommand>> m_postBuildQueue;

    // ---- link and connection elements ----
    // Gives the link to the model and queues its source and target commands.
    template <class Link, class Source, class Target>
    void AdoptLink(Link* link, void (Link::*setSource)(Source*), const Core::CCharString& from,
                   void (Link::*setTarget)(Target*), const Core::CCharString& to);
    // A link of the class over "from" and "to" (constructed with the arguments), kept by the model, its ends
    // queued and its flags read; null after the missing end was logged.
    template <class Link, class... A>
    Link* StartTwoEndedLink(const Attributes& attributes, A... arguments);
    // A link that copies its source's value, with only the "enabled" attribute of its own.
    template <class Link>
    bool StartCopyLink(const Attributes& attributes);
    // The trigger-condition and capture flags every link but the connection reads.
    template <class Link>
    void ParseLinkFlags(Link& link, const Attributes& attributes);
    // "formula" (of "variable") as the response function, else "response_curve"; false for a bad formula.
    template <class Link>
    bool ParseLinkResponse(Link& link, const Attributes& attributes);
    // "reverse", "enabled" and "normalized" of a parameter link or connection, then, when everything so far
    // succeeded, its <id>.mode parameter over the difference mode if the skin uses it.
    template <class Link>
    bool FinishParamLink(Link& link, const Attributes& attributes, bool result);

    // ---- selector elements ----
    // Publishes the selector through publish (owned), queues one connect command per target of the list attribute
    // and publishes <id>.selected_index (and <id>.is_target_valid with validity set) when used; kind names the
    // selector in messages.
    template <class Selector, class Target, class Exposed>
    bool StartSelector(const Attributes& attributes, const char* kind, const char* listName, bool weakLinkAllowed,
                       bool validity,
                       bool (ISkinModel::*publish)(const char*, Exposed*, const ISkinModelExposure*, int));

    // ---- action, trigger and timer elements ----
public:
    // (path, application or null) -> whether it opened.
    using UrlOpener = bool (*)(const char*, const char*);

    // Withdraws a type added with AddCustomActionFactory (destroying an owned factory); false when the custom
    // map has none of that name.
    bool RemoveCustomActionFactory(const char* typeName);
    // What FUNCTION_INVOKE_ACTION "OpenUrl" opens with; null takes the system shell.
    void SetUrlOpener(UrlOpener opener) { m_urlOpener = opener; }

private:
    // The script action of an ACTION "Script" or an ACTION_TRIGGER "script"; null without engine.
    DataModel::Objects::CAction* CreateScriptAction(const Attributes& attributes, const char* id);

    UrlOpener m_urlOpener = nullptr;

    // ---- collection and group elements ----
    CSkinCollection* m_pendingCollection = nullptr;
    CForEachSkinCollection* m_pendingForEach = nullptr;
    int m_pendingImportFlags = 0;

    // ---- script, persistence and exposure elements ----
    // The file followed by "#" and the next section number of that file (1 the first time in a build).
    std::string NextScriptSectionName(const char* file);

    // ---- colour and font attributes ----
    // Reads the sub-parameter attributes of the name into the description, copies it into the wrapper and
    // publishes the wrapper as a parameter (defined in SkinModelFactoryColors.h).
    template <class W>
    bool PublishDescribedParam(const char* id, const Attributes& attributes, const char* name,
                               DataModel::Objects::CParamInfo& info, W* wrapper);
};

} // namespace Tessik::AppEngine
