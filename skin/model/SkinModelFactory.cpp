// The factory's life: construction, the two passes, the MODEL start and the build that runs, once the whole
// document is read, the work that needs every object to exist.
#include "skin/model/SkinModelFactory.h"

#include "core/LoadScope.h"
#include "core/RefreshTime.h"
#include "skin/model/ModelActions.h"
#include "skin/model/SkinModelActionElements.h"
#include "skin/model/SkinModelBuildQueues.h"
#include "skin/model/SkinModelCollectionElements.h"
#include "skin/model/SkinModelLinkElements.h"
#include "skin/model/SkinModelObjectElements.h"
#include "skin/model/SkinModelPreParseElements.h"
#include "skin/model/SkinModelScriptElements.h"
#include "skin/model/SkinModelSelectorElements.h"
#include "skin/model/SkinModelWorkerElement.h"
#include "skin/parser/SkinParser.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::AppEngine {

using Runtime::ForEachEntry;
using Runtime::IDynamicObject;

namespace {

// The slot holds a bare pointer that nothing here deletes, so whoever installs an engine factory
// must keep it alive for as long as a constructor or a model may use it. The atomic makes a swap
// or a read indivisible across threads; it does not extend that lifetime.
std::atomic<IAppScriptEngineFactory*> g_defaultScriptEngineFactory{nullptr};

// The list is a function-local static, so it exists on first use even when a layer adds its hook
// from a static initialiser that runs before this unit's own. Additions take no lock, which is why
// they belong to load time, before factories are constructed on several threads.
std::vector<CSkinModelFactory::BuiltInTypesHook>& BuiltInTypesHooks()
{
    // Never destroyed: a model thread still running while the host exits makes models until the end.
    static auto& hooks = *new std::vector<CSkinModelFactory::BuiltInTypesHook>;
    return hooks;
}

} // namespace

// The reader base is complete before the families, which all take *this as their context. The
// families are created in the order the header declares them and destroyed in reverse, so
// m_actions outlives m_collections, which keeps a reference to it.
CSkinModelFactory::CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model,
                                     ISkinModel* ownerModel)
    : CSkinModelAttributeReader(log, parser, model, ownerModel),
      m_actions(std::make_unique<CSkinModelActionElements>(*this)),
      m_preParse(std::make_unique<CSkinModelPreParseElements>(*this, *m_actions)),
      m_links(std::make_unique<CSkinModelLinkElements>(*this)),
      m_objects(std::make_unique<CSkinModelObjectElements>(*this)),
      m_selectors(std::make_unique<CSkinModelSelectorElements>(*this)),
      m_scripts(std::make_unique<CSkinModelScriptElements>(*this)),
      m_collections(std::make_unique<CSkinModelCollectionElements>(*this, *m_actions)),
      m_worker(std::make_unique<CSkinModelWorkerElement>(*this))
{
    // The pointer is read once into a local, so the null test and the use see the same value even
    // if another thread swaps the default in between. A collection item's model has an owner and
    // is skipped here.
    if (IAppScriptEngineFactory* engines = GetDefaultScriptEngineFactory(); engines != nullptr && ownerModel == nullptr)
        m_model->SetScriptEngineFactory(engines);
    // The parser's variables are copied first, so the constants set below replace any of the same
    // name. For a collection item, the parser has already imported its preprocessor state by now,
    // and the variables it holds at that point are picked up.
    m_variables.CopyFrom(m_parser->GetVariables());

    // "%f" writes DBL_MAX without an exponent: 309 digits, the point and six decimals make 316
    // characters, 317 with the terminator. The buffer has 308 + 32 = 340.
    std::vector<char> text(DBL_MAX_10_EXP + 32);
    std::snprintf(text.data(), text.size(), "%f", DBL_MAX);
    m_variables.SetValue("_PARAM_MAX_", text.data());
    // 2^53 is 9007199254740992, the limit up to which a double holds every integer exactly;
    // 9007199254740993 already has no double of its own.
    std::snprintf(text.data(), text.size(), "%llu", 1ULL << 53);
    m_variables.SetValue("_PARAM_MAX_INT_", text.data());
    m_variables.SetValue("_TUIML_VERSION_", "2.7.4");

    // Registration goes through m_actions, so it can only start once the families exist. The
    // built-in types go in before the hooks run. Every collection item constructs a factory of its
    // own, so a hook runs once per item as well as once per document and must tolerate being
    // repeated.
    AddBuiltInActionFactory("ScanDirectory", new ModelActions::CScanDirectoryActionFactory(), true);
    AddBuiltInActionFactory("Sequence", new ModelActions::CSequenceActionFactory(), true);
    for (BuiltInTypesHook hook : BuiltInTypesHooks())
        hook(*this);
    // The handlers are registered here as well as in ParseModel because a collection item never
    // calls ParseModel: its builder calls InitModel, replays the recording through the parser and
    // then calls BuildModel itself.
    RegisterParseHandlers();
}

CSkinModelFactory::~CSkinModelFactory()
{
    // The destructor body runs before the members are destroyed, so pending commands are dropped
    // while the families are still alive. Post-build commands need the separate call that Reset
    // does not make.
    Reset();
    GetQueues().ClearPostBuildCommands();
}

IAppScriptEngineFactory* CSkinModelFactory::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    return GetScriptModel().SetScriptEngineFactory(factory);
}

IAppScriptEngineFactory* CSkinModelFactory::SetDefaultScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    // Swapping and fetching the old value is one step, so two concurrent callers can't both
    // receive the same previous factory. Models constructed earlier are not updated.
    return g_defaultScriptEngineFactory.exchange(factory);
}

IAppScriptEngineFactory* CSkinModelFactory::GetDefaultScriptEngineFactory()
{
    return g_defaultScriptEngineFactory.load();
}

bool CSkinModelFactory::AddCustomActionFactory(const char* typeName, ICustomActionFactory* factory, bool owned)
{
    return m_actions->AddCustomActionFactory(typeName, factory, owned);
}

// Built-in types are registered apart from custom ones because a collection item's factory gets
// the built-ins from its own constructor, while the custom types are handed to it separately after
// construction.
bool CSkinModelFactory::AddBuiltInActionFactory(const char* typeName, ICustomActionFactory* factory, bool owned)
{
    return m_actions->AddBuiltInActionFactory(typeName, factory, owned);
}

bool CSkinModelFactory::AddBuiltInTypesHook(BuiltInTypesHook hook)
{
    auto& hooks = BuiltInTypesHooks();
    // Hooks are compared by function address, so adding the same one twice leaves a single entry
    // and it runs once per factory. A null hook also gives false, so false does not by itself
    // prove that the hook was present.
    if (hook == nullptr || std::find(hooks.begin(), hooks.end(), hook) != hooks.end())
        return false;
    hooks.push_back(hook);
    return true;
}

// The value is stored in this factory only; the parser sees it at the next ExportVariables. Both
// passes export just before reading the file, so a variable must be set before the pass that
// should use it.
void CSkinModelFactory::SetVariable(const char* name, const char* value)
{
    m_variables.SetValue(name, value);
}

// Names and values come from two separate iterators walked in step, so the pairing depends on both
// giving the same order. The walk stops as soon as either one ends.
void CSkinModelFactory::ExportVariables()
{
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(m_variables.CreateNamesIterator());
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> values(m_variables.CreateValuesIterator());
    if (names == nullptr || values == nullptr)
        return;
    for (names->GoToFirst(), values->GoToFirst(); !names->IsEnd() && !values->IsEnd();
         names->GoToNext(), values->GoToNext())
        m_parser->SetVariable(names->GetValue(), values->GetValue());
}

template <class Family>
void CSkinModelFactory::RegisterStart(const char* tag, Family& family, bool (Family::*handler)(const Attributes&))
{
    // The command keeps a pointer to the family, not a copy, so the parser must not dispatch
    // elements once this factory is gone. The item builder respects this by finishing its replay
    // and build while both are in scope.
    m_parser->RegisterElementHandler(tag,
                                     new Core::TArgReturnCommand<Family, bool, const Attributes&>(&family, handler));
}

template <class Family>
void CSkinModelFactory::RegisterEnd(const char* tag, Family& family, bool (Family::*handler)())
{
    m_parser->RegisterElementEndHandler(tag, new Core::TReturnCommand<Family, bool>(&family, handler));
}

void CSkinModelFactory::RegisterParseHandlers()
{
    using Links = CSkinModelLinkElements;
    using Objects = CSkinModelObjectElements;
    using Actions = CSkinModelActionElements;
    using Selectors = CSkinModelSelectorElements;
    using Scripts = CSkinModelScriptElements;
    using Collections = CSkinModelCollectionElements;
    Links& links = *m_links;
    Objects& objects = *m_objects;
    Actions& actions = *m_actions;
    Selectors& selectors = *m_selectors;
    Scripts& scripts = *m_scripts;
    Collections& collections = *m_collections;

    // Unknown elements are reported in this pass only, because this set covers the tags that
    // create something.
    m_parser->SetReportUnknownElements(true);
    RegisterStart("MODEL", *this, &CSkinModelFactory::StartModel);
    // Building waits for the closing MODEL tag, so an element may refer to an object declared
    // further down the document.
    RegisterEnd("MODEL", *this, &CSkinModelFactory::BuildModel);
    RegisterStart("PARAM_LINK", links, &Links::StartParamLink);
    RegisterStart("PARAM_TO_STRING_LINK", links, &Links::StartParamToStringLink);
    RegisterStart("PARAM_MULTI_LINK", links, &Links::StartParamMultiLink);
    RegisterStart("PARAM_CONNECTION", links, &Links::StartParamConnection);
    RegisterStart("CURVE_LINK", links, &Links::StartCurveLink);
    RegisterStart("SURFACE_LINK", links, &Links::StartSurfaceLink);
    RegisterStart("CURVE_MULTI_LINK", links, &Links::StartCurveMultiLink);
    RegisterStart("STRING_LINK", links, &Links::StartStringLink);
    RegisterStart("STRING_MULTI_LINK", links, &Links::StartStringMultiLink);
    RegisterStart("PARAM_ANIMATED_LINK", links, &Links::StartParamAnimatedLink);
    RegisterStart("PROPERTY_LINK", links, &Links::StartPropertyLink);
    RegisterStart("PARAM", objects, &Objects::StartParam);
    RegisterStart("FORMULA_PARAM", objects, &Objects::StartFormulaParam);
    RegisterStart("PARAM_ANIMATOR", objects, &Objects::StartParamAnimator);
    RegisterStart("CURVE", objects, &Objects::StartCurve);
    RegisterStart("FORMULA_CURVE", objects, &Objects::StartFormulaCurve);
    RegisterStart("CURVE_FROM_PARAM_OVER_TIME", objects, &Objects::StartCurveFromParamOverTime);
    RegisterStart("CURVE_VALUE_PARAM", objects, &Objects::StartCurveValueParam);
    RegisterStart("SURFACE", objects, &Objects::StartSurface);
    RegisterStart("FORMULA_SURFACE", objects, &Objects::StartFormulaSurface);
    RegisterStart("SURFACE_FROM_CURVE_OVER_TIME", objects, &Objects::StartSurfaceFromCurveOverTime);
    RegisterStart("SURFACE_VALUE_PARAM", objects, &Objects::StartSurfaceValueParam);
    RegisterStart("STRING", objects, &Objects::StartString);
    RegisterStart("FUNCTION_INVOKE_ACTION", actions, &Actions::StartFunctionInvokeAction);
    RegisterStart("ACTION", actions, &Actions::StartAction);
    RegisterStart("ACTION_TRIGGER", actions, &Actions::StartActionTrigger);
    RegisterStart("TIMER", actions, &Actions::StartTimer);
    RegisterStart("PROPERTY", objects, &Objects::StartProperty);
    RegisterStart("CONST_PROPERTY_SELECTOR", selectors, &Selectors::StartConstPropertySelector);
    RegisterStart("PROPERTY_SELECTOR", selectors, &Selectors::StartPropertySelector);
    RegisterStart("CONST_STRING_SELECTOR", selectors, &Selectors::StartConstStringSelector);
    RegisterStart("STRING_SELECTOR", selectors, &Selectors::StartStringSelector);
    RegisterStart("CONST_PARAM_SELECTOR", selectors, &Selectors::StartConstParamSelector);
    RegisterStart("PARAM_SELECTOR", selectors, &Selectors::StartParamSelector);
    RegisterStart("PERSISTENT_PARAMS", scripts, &Scripts::StartPersistentObjects);
    RegisterStart("PERSISTENT_OBJECTS", scripts, &Scripts::StartPersistentObjects);
    RegisterStart("EXPOSED_OBJECTS", scripts, &Scripts::StartExposedObjects);
    RegisterStart("COLLECTION", collections, &Collections::StartCollection);
    // COLLECTION and FOREACH need an end handler because their start only opens the collection,
    // and its item factory is supplied before the element closes. GROUP has no such wait.
    RegisterEnd("COLLECTION", collections, &Collections::EndCollection);
    RegisterStart("FOREACH", collections, &Collections::StartForEach);
    RegisterEnd("FOREACH", collections, &Collections::EndForEach);
    RegisterStart("GROUP", collections, &Collections::StartGroup);
    RegisterStart("SCRIPT", scripts, &Scripts::StartScript);
    RegisterStart("SCRIPT_OBJECT_CLASS", scripts, &Scripts::StartScriptObjectClass);
    RegisterStart("WORKER_MODEL", *m_worker, &CSkinModelWorkerElement::StartWorkerModel);
}

void CSkinModelFactory::RegisterPreParseHandlers()
{
    using Pre = CSkinModelPreParseElements;
    using Collections = CSkinModelCollectionElements;
    Pre& pre = *m_preParse;
    Collections& collections = *m_collections;

    // This set leaves out valid tags such as TIMER, WORKER_MODEL and SCRIPT_OBJECT_CLASS, so
    // reporting unknown elements here would complain about correct documents.
    m_parser->SetReportUnknownElements(false);
    // MODEL gets no end handler in this set: the pre-pass gathers names and builds nothing.
    RegisterStart("MODEL", *this, &CSkinModelFactory::PreStartModel);
    // Tags that refer to other objects in the same way share one handler, since this pass needs
    // the names they use rather than the kind of object they would create.
    for (const char* tag : {"PARAM_LINK", "PARAM_TO_STRING_LINK", "CURVE_LINK", "SURFACE_LINK", "STRING_LINK",
                            "PARAM_ANIMATED_LINK", "PROPERTY_LINK"})
        RegisterStart(tag, pre, &Pre::PreStartLink);
    for (const char* tag : {"PARAM_MULTI_LINK", "CURVE_MULTI_LINK", "STRING_MULTI_LINK"})
        RegisterStart(tag, pre, &Pre::PreStartMultiLink);
    RegisterStart("PARAM_CONNECTION", pre, &Pre::PreStartConnection);
    for (const char* tag : {"PARAM", "CURVE", "SURFACE", "STRING"})
        RegisterStart(tag, pre, &Pre::PreStartObject);
    RegisterStart("FUNCTION_INVOKE_ACTION", pre, &Pre::PreStartFunctionInvokeAction);
    RegisterStart("ACTION", pre, &Pre::PreStartAction);
    RegisterStart("ACTION_TRIGGER", pre, &Pre::PreStartActionTrigger);
    RegisterStart("PROPERTY", pre, &Pre::PreStartObject);
    RegisterStart("PARAM_ANIMATOR", pre, &Pre::PreStartParamReference);
    RegisterStart("CURVE_FROM_PARAM_OVER_TIME", pre, &Pre::PreStartParamReference);
    RegisterStart("CURVE_VALUE_PARAM", pre, &Pre::PreStartCurveValueParam);
    RegisterStart("SURFACE_FROM_CURVE_OVER_TIME", pre, &Pre::PreStartCurveReference);
    RegisterStart("SURFACE_VALUE_PARAM", pre, &Pre::PreStartSurfaceValueParam);
    RegisterStart("FORMULA_PARAM", pre, &Pre::PreStartFormulaParam);
    RegisterStart("FORMULA_CURVE", pre, &Pre::PreStartFormulaCurve);
    RegisterStart("FORMULA_SURFACE", pre, &Pre::PreStartFormulaSurface);
    for (const char* tag : {"CONST_PROPERTY_SELECTOR", "PROPERTY_SELECTOR"})
        RegisterStart(tag, pre, &Pre::PreStartObjectLists);
    for (const char* tag : {"CONST_STRING_SELECTOR", "STRING_SELECTOR"})
        RegisterStart(tag, pre, &Pre::PreStartStringLists);
    for (const char* tag : {"CONST_PARAM_SELECTOR", "PARAM_SELECTOR", "PERSISTENT_PARAMS", "PERSISTENT_OBJECTS"})
        RegisterStart(tag, pre, &Pre::PreStartObjectLists);
    RegisterStart("EXPOSED_OBJECTS", pre, &Pre::PreStartExposedObjects);
    RegisterStart("REQUIRED_OBJECTS", pre, &Pre::PreStartObjectLists);
    RegisterStart("COLLECTION", collections, &Collections::PreStartCollection);
    RegisterEnd("COLLECTION", collections, &Collections::PreEndCollection);
    // FOREACH opens through the same handler as COLLECTION, and the two differ only at their end.
    RegisterStart("FOREACH", collections, &Collections::PreStartCollection);
    RegisterEnd("FOREACH", collections, &Collections::PreEndForEach);
    RegisterStart("GROUP", pre, &Pre::PreStartGroup);
    RegisterStart("SCRIPT", pre, &Pre::PreStartScript);
}

bool CSkinModelFactory::PreParseModel(const char* path)
{
    // The parser is reset before the root name, handlers and variables are given to it, and all of
    // them must be in place before ParseFile. ParseModel repeats the same sequence for its own
    // pass.
    m_parser->Reset();
    m_parser->SetRootElementName("MODEL");
    Log(Core::IMessageLog::Information, "Pre-Parsing the model...");
    RegisterPreParseHandlers();
    ExportVariables();
    // Success is remembered, so a caller may run this first and then ParseModel with prePass set
    // without reading the names twice. The Reset at the end of a build clears the flag, and the
    // next load gathers names afresh.
    m_prePassDone = m_parser->ParseFile(path);
    return m_prePassDone;
}

bool CSkinModelFactory::ParseModel(const char* path, bool prePass)
{
    // The scope lasts until the method returns, so it spans the pre-pass, the parse and the build
    // that runs inside it.
    const Core::CLoadScope load;
    // A failed pre-pass ends the load before any object is created, because the list of used names
    // would be incomplete.
    if (prePass && !m_prePassDone && !PreParseModel(path)) {
        Log(Core::IMessageLog::Error, "Fatal error: model parsing failed");
        return false;
    }
    // With no pre-pass there are no collected names, so everything is marked as exposed; otherwise
    // objects created only on demand, such as "alive", could be left out. A pre-pass that was run
    // earlier still counts, even with prePass false.
    if (!prePass && !m_prePassDone)
        m_usedNames->ExposeObjects("*");
    Log(Core::IMessageLog::Information, "Parsing the model...");
    m_parser->Reset();
    m_parser->SetRootElementName("MODEL");
    RegisterParseHandlers();
    ExportVariables();
    // The MODEL end handler calls BuildModel from within this call, so the objects are already
    // linked, and normally enabled, when it returns.
    const bool ok = m_parser->ParseFile(path);
    if (!ok)
        Log(Core::IMessageLog::Error, "Fatal error: model parsing failed");
    return ok;
}

bool CSkinModelFactory::PreStartModel(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    // A missing id gives an empty name here, whereas InitModel leaves the current name alone.
    m_model->SetName(id != nullptr ? id : "");
    return true;
}

bool CSkinModelFactory::InitModel(const Attributes& attributes, bool templateItem)
{
    // The flag is kept for BuildModel, which uses it to skip the steps meant for a model that will
    // really run. It is true only for an item built through CreatePrecompileItem.
    m_templateItem = templateItem;
    // The model stays disabled while it is incomplete; BuildModel enables it as its last step.
    m_model->Enable(false);

    ScriptEngineSettings settings;
    // Testing for an explicit false, not for true, keeps the option on for any other value.
    settings.jitEnabled = !attributes.IsFalse("script_jit_enabled");
    settings.garbageCollectionEnabled = !attributes.IsFalse("script_gc_enabled");
    m_model->SetScriptEngineOptions(settings.jitEnabled, settings.garbageCollectionEnabled);

    // -1 stands for "not given", both here and for the per-object attribute. With
    // refresh_time_ms="40" and clock_refresh_time="100", the object "clock" gets 100 and every
    // other one that supports a refresh time gets 40; with neither attribute, none is touched. The
    // loop covers only objects exposed before the document's elements are read.
    const int refreshTime = attributes.GetIntValue("refresh_time_ms", -1);
    ForEachEntry(m_model->GetExposedObjects(), [&](const char* id, IDynamicObject& object) {
        Core::IRefreshTime* target = Runtime::GetInterfaceOf<Core::IRefreshTime>(object);
        if (target == nullptr)
            return;
        std::string name(id);
        name += "_refresh_time";
        const int own = attributes.GetIntValue(name.c_str(), -1);
        if (own != -1)
            target->SetRefreshTime(own);
        else if (refreshTime != -1)
            target->SetRefreshTime(refreshTime);
    });

    // A collection item passes no attributes, so it keeps the name its constructor gave the model.
    if (const char* id = attributes.GetValue("id"))
        m_model->SetName(id);

    // These objects belong to the document's model alone; an item would otherwise create its own
    // set for each index.
    if (m_ownerModel == nullptr) {
        if (IsUsed("alive"))
            m_objects->CreateAliveParam();
        if (m_guiCapture != nullptr)
            m_objects->CreateGUICaptureObjects(*m_guiCapture);
    }
    return true;
}

bool CSkinModelFactory::PreCompile()
{
    Log(Core::IMessageLog::Information, "Pre-Compiling Collections...");
    // Results are combined with &=, which does not short-circuit, so the script model is still
    // pre-compiled and its messages logged after a collection has failed.
    bool result = m_collections->PreCompileCollections();
    result &= m_scripts->PreCompileScriptModel();
    // A precompile item stops short of applying the outcome, but the list is emptied in either
    // case, so its raw pointers don't outlive this stage.
    if (!m_templateItem)
        m_collections->ApplyCollectionsPreCompilation();
    m_collections->ForgetCollections();
    return result;
}

bool CSkinModelFactory::BuildModel()
{
    // Each stage runs whatever the earlier ones returned, and one failure makes the final result
    // false without stopping the build.
    bool result = true;
    ISkinModel& model = *m_model;

    // The item's identifiers carry its name already.
    if (m_ownerModel != nullptr)
        result &= m_ownerModel->ExposeObjectsByReference("", model.GetExposedObjects(), nullptr, nullptr);

    Log(Core::IMessageLog::Information, "Pre-Linking objects (managing dynamic collections)...");
    result &= GetQueues().RunPreLinkCommands();

    // Three cases meet here. The document's model pre-compiles and applies; a precompile item
    // pre-compiles without applying; an ordinary item, with an owner and the flag off, skips the
    // stage and goes straight on to store its object information.
    if (m_ownerModel == nullptr || m_templateItem)
        result &= PreCompile();
    if (!m_templateItem)
        result &= m_scripts->StoreObjectsInformation();

    Log(Core::IMessageLog::Information, "Setting up collections count...");
    // The argument is true only for a model that will run and has had no failure so far. The
    // commands are invoked either way, and their outcome does not enter the result.
    GetQueues().RunCollectionCountCommands(!m_templateItem && result);

    Log(Core::IMessageLog::Information, "Linking objects...");
    // Linking follows the collection counts because setting a count can create items, and a link
    // may name an object inside one. Post-build commands come after it and so find the objects
    // linked.
    result &= GetQueues().RunLinkCommands();

    Log(Core::IMessageLog::Information, "Executing Post Build Commands");
    result &= GetQueues().RunPostBuildCommands();

    Log(Core::IMessageLog::Information, "Cleaning...");
    // The working data is dropped even after a failed build, so no queued command is carried into
    // the next load.
    Reset();

    // The saved state is loaded before the model is enabled, so it starts from the restored
    // values. Neither step depends on the result; a precompile item gets neither and stays
    // disabled.
    if (m_modelState != nullptr && !m_templateItem)
        model.LoadState(*m_modelState);
    if (m_enableAfterBuild && !m_templateItem)
        model.Enable(true);
    return result;
}

// Only per-load data is cleared. The variables and the registered action types are left alone, so
// the same factory can load again with them.
void CSkinModelFactory::Reset()
{
    m_persistence->Clear();
    m_prePassDone = false;
    m_scripts->Reset();
    GetQueues().Clear();
}

} // namespace Tessik::AppEngine
