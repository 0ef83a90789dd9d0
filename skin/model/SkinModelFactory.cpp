// The factory's life: construction, the two passes, the MODEL start and the build that runs, once the whole
// document is read, the work that needs every object to exist.
#include "skin/model/SkinModelFactory.h"

#include "core/RefreshTime.h"
#include "datamodel/ActionWrapper.h"
#include "datamodel/Capture.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/EnumToText.h"
#include "skin/model/EventProviderMux.h"
#include "skin/model/ModelActions.h"
#include "skin/parser/SkinParser.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::AppEngine {

using namespace DataModel::Objects;
using Runtime::ForEachEntry;
using Runtime::IDynamicObject;

namespace {

template <class Queue>
bool RunQueue(Queue& queue)
{
    bool result = true;
    for (auto& command : queue)
        result &= command->Execute();
    queue.clear();
    return result;
}

} // namespace

CSkinModelFactory::CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model,
                                     ISkinModel* ownerModel)
    : m_log(log), m_parser(parser), m_model(model), m_persistence(std::make_unique<CSkinModelExposure>(false))
{
    SetOwnerModel(ownerModel);
    if (IAppScriptEngineFactory* engines = GetDefaultScriptEngineFactory(); engines != nullptr && ownerModel == nullptr)
        m_model->SetScriptEngineFactory(engines);
    ImportParserVariables();

    std::vector<char> text(DBL_MAX_10_EXP + 32);
    std::snprintf(text.data(), text.size(), "%f", DBL_MAX);
    m_variables.SetValue("_PARAM_MAX_", text.data());
    std::snprintf(text.data(), text.size(), "%llu", 1ULL << 53);
    m_variables.SetValue("_PARAM_MAX_INT_", text.data());
    m_variables.SetValue("_TUIML_VERSION_", "2.7.4");

    RegisterBuiltInActionTypes();
    RegisterParseHandlers();
}

CSkinModelFactory::~CSkinModelFactory()
{
    Reset();
    m_postBuildQueue.clear();
}

IAppScriptEngineFactory* CSkinModelFactory::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    return GetScriptModel().SetScriptEngineFactory(factory);
}

namespace {
std::atomic<IAppScriptEngineFactory*> g_defaultScriptEngineFactory{nullptr};
}

IAppScriptEngineFactory* CSkinModelFactory::SetDefaultScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    return g_defaultScriptEngineFactory.exchange(factory);
}

IAppScriptEngineFactory* CSkinModelFactory::GetDefaultScriptEngineFactory()
{
    return g_defaultScriptEngineFactory.load();
}

bool CSkinModelFactory::AddCustomActionFactory(const char* typeName, ICustomActionFactory* factory, bool owned)
{
    if (factory != nullptr)
        factory->SetMessageLog(m_log);
    return AddActionType(m_customActionTypes, this, typeName, factory, owned);
}

bool CSkinModelFactory::AddBuiltInActionFactory(const char* typeName, ICustomActionFactory* factory, bool owned)
{
    if (factory != nullptr)
        factory->SetMessageLog(m_log);
    return AddActionType(m_builtInActionTypes, this, typeName, factory, owned);
}

CCustomActionType* CSkinModelFactory::FindActionType(const char* typeName)
{
    return AppEngine::FindActionType(m_customActionTypes, m_builtInActionTypes, typeName);
}

void CSkinModelFactory::SetVariable(const char* name, const char* value)
{
    m_variables.SetValue(name, value);
}

void CSkinModelFactory::SetOwnerModel(ISkinModel* ownerModel)
{
    m_ownerModel = ownerModel;
    ISkinModel& source = GetScriptModel();
    m_lookup = &source.GetObjects();
    m_usedNames = &source.GetUsedNames();
    m_scriptNames = &source.GetScriptNames();
}

ISkinModel& CSkinModelFactory::GetScriptModel() const
{
    return m_ownerModel != nullptr ? *m_ownerModel : *m_model;
}

IAppScriptEngine* CSkinModelFactory::GetOrCreateScriptEngine()
{
    return GetScriptModel().GetOrCreateScriptEngine();
}

IAppScriptEngine* CSkinModelFactory::GetScriptEngine()
{
    return GetScriptModel().GetScriptEngine();
}

void CSkinModelFactory::Log(int type, const char* text) const
{
    if (m_log != nullptr)
        m_log->LogMessage(type, text, 0);
}

void CSkinModelFactory::ImportParserVariables()
{
    m_variables.CopyFrom(m_parser->GetVariables());
}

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

void CSkinModelFactory::RegisterStart(const char* tag, StartHandler handler)
{
    m_parser->RegisterElementHandler(
        tag, new Core::TArgReturnCommand<CSkinModelFactory, bool, const Attributes&>(this, handler));
}

void CSkinModelFactory::RegisterEnd(const char* tag, EndHandler handler)
{
    m_parser->RegisterElementEndHandler(tag, new Core::TReturnCommand<CSkinModelFactory, bool>(this, handler));
}

void CSkinModelFactory::RegisterParseHandlers()
{
    m_parser->SetReportUnknownElements(true);
    RegisterStart("MODEL", &CSkinModelFactory::StartModel);
    RegisterEnd("MODEL", &CSkinModelFactory::BuildModel);
    RegisterStart("PARAM_LINK", &CSkinModelFactory::StartParamLink);
    RegisterStart("PARAM_TO_STRING_LINK", &CSkinModelFactory::StartParamToStringLink);
    RegisterStart("PARAM_MULTI_LINK", &CSkinModelFactory::StartParamMultiLink);
    RegisterStart("PARAM_CONNECTION", &CSkinModelFactory::StartParamConnection);
    RegisterStart("CURVE_LINK", &CSkinModelFactory::StartCurveLink);
    RegisterStart("SURFACE_LINK", &CSkinModelFactory::StartSurfaceLink);
    RegisterStart("CURVE_MULTI_LINK", &CSkinModelFactory::StartCurveMultiLink);
    RegisterStart("STRING_LINK", &CSkinModelFactory::StartStringLink);
    RegisterStart("STRING_MULTI_LINK", &CSkinModelFactory::StartStringMultiLink);
    RegisterStart("PARAM_ANIMATED_LINK", &CSkinModelFactory::StartParamAnimatedLink);
    RegisterStart("PROPERTY_LINK", &CSkinModelFactory::StartPropertyLink);
    RegisterStart("PARAM", &CSkinModelFactory::StartParam);
    RegisterStart("FORMULA_PARAM", &CSkinModelFactory::StartFormulaParam);
    RegisterStart("PARAM_ANIMATOR", &CSkinModelFactory::StartParamAnimator);
    RegisterStart("CURVE", &CSkinModelFactory::StartCurve);
    RegisterStart("FORMULA_CURVE", &CSkinModelFactory::StartFormulaCurve);
    RegisterStart("CURVE_FROM_PARAM_OVER_TIME", &CSkinModelFactory::StartCurveFromParamOverTime);
    RegisterStart("CURVE_VALUE_PARAM", &CSkinModelFactory::StartCurveValueParam);
    RegisterStart("SURFACE", &CSkinModelFactory::StartSurface);
    RegisterStart("FORMULA_SURFACE", &CSkinModelFactory::StartFormulaSurface);
    RegisterStart("SURFACE_FROM_CURVE_OVER_TIME", &CSkinModelFactory::StartSurfaceFromCurveOverTime);
    RegisterStart("SURFACE_VALUE_PARAM", &CSkinModelFactory::StartSurfaceValueParam);
    RegisterStart("STRING", &CSkinModelFactory::StartString);
    RegisterStart("FUNCTION_INVOKE_ACTION", &CSkinModelFactory::StartFunctionInvokeAction);
    RegisterStart("ACTION", &CSkinModelFactory::StartAction);
    RegisterStart("ACTION_TRIGGER", &CSkinModelFactory::StartActionTrigger);
    RegisterStart("TIMER", &CSkinModelFactory::StartTimer);
    RegisterStart("PROPERTY", &CSkinModelFactory::StartProperty);
    RegisterStart("CONST_PROPERTY_SELECTOR", &CSkinModelFactory::StartConstPropertySelector);
    RegisterStart("PROPERTY_SELECTOR", &CSkinModelFactory::StartPropertySelector);
    RegisterStart("CONST_STRING_SELECTOR", &CSkinModelFactory::StartConstStringSelector);
    RegisterStart("STRING_SELECTOR", &CSkinModelFactory::StartStringSelector);
    RegisterStart("CONST_PARAM_SELECTOR", &CSkinModelFactory::StartConstParamSelector);
    RegisterStart("PARAM_SELECTOR", &CSkinModelFactory::StartParamSelector);
    RegisterStart("PERSISTENT_PARAMS", &CSkinModelFactory::StartPersistentObjects);
    RegisterStart("PERSISTENT_OBJECTS", &CSkinModelFactory::StartPersistentObjects);
    RegisterStart("EXPOSED_OBJECTS", &CSkinModelFactory::StartExposedObjects);
    RegisterStart("COLLECTION", &CSkinModelFactory::StartCollection);
    RegisterEnd("COLLECTION", &CSkinModelFactory::EndCollection);
    RegisterStart("FOREACH", &CSkinModelFactory::StartForEach);
    RegisterEnd("FOREACH", &CSkinModelFactory::EndForEach);
    RegisterStart("GROUP", &CSkinModelFactory::StartGroup);
    RegisterStart("SCRIPT", &CSkinModelFactory::StartScript);
    RegisterStart("SCRIPT_OBJECT_CLASS", &CSkinModelFactory::StartScriptObjectClass);
    RegisterStart("WORKER_MODEL", &CSkinModelFactory::StartWorkerModel);
}

void CSkinModelFactory::RegisterPreParseHandlers()
{
    m_parser->SetReportUnknownElements(false);
    RegisterStart("MODEL", &CSkinModelFactory::PreStartModel);
    for (const char* tag : {"PARAM_LINK", "PARAM_TO_STRING_LINK", "CURVE_LINK", "SURFACE_LINK", "STRING_LINK",
                            "PARAM_ANIMATED_LINK", "PROPERTY_LINK"})
        RegisterStart(tag, &CSkinModelFactory::PreStartLink);
    for (const char* tag : {"PARAM_MULTI_LINK", "CURVE_MULTI_LINK", "STRING_MULTI_LINK"})
        RegisterStart(tag, &CSkinModelFactory::PreStartMultiLink);
    RegisterStart("PARAM_CONNECTION", &CSkinModelFactory::PreStartConnection);
    for (const char* tag : {"PARAM", "CURVE", "SURFACE", "STRING"})
        RegisterStart(tag, &CSkinModelFactory::PreStartObject);
    RegisterStart("FUNCTION_INVOKE_ACTION", &CSkinModelFactory::PreStartFunctionInvokeAction);
    RegisterStart("ACTION", &CSkinModelFactory::PreStartAction);
    RegisterStart("ACTION_TRIGGER", &CSkinModelFactory::PreStartActionTrigger);
    RegisterStart("PROPERTY", &CSkinModelFactory::PreStartObject);
    RegisterStart("PARAM_ANIMATOR", &CSkinModelFactory::PreStartParamReference);
    RegisterStart("CURVE_FROM_PARAM_OVER_TIME", &CSkinModelFactory::PreStartParamReference);
    RegisterStart("CURVE_VALUE_PARAM", &CSkinModelFactory::PreStartCurveValueParam);
    RegisterStart("SURFACE_FROM_CURVE_OVER_TIME", &CSkinModelFactory::PreStartCurveReference);
    RegisterStart("SURFACE_VALUE_PARAM", &CSkinModelFactory::PreStartSurfaceValueParam);
    RegisterStart("FORMULA_PARAM", &CSkinModelFactory::PreStartFormulaParam);
    RegisterStart("FORMULA_CURVE", &CSkinModelFactory::PreStartFormulaCurve);
    RegisterStart("FORMULA_SURFACE", &CSkinModelFactory::PreStartFormulaSurface);
    for (const char* tag : {"CONST_PROPERTY_SELECTOR", "PROPERTY_SELECTOR"})
        RegisterStart(tag, &CSkinModelFactory::PreStartObjectLists);
    for (const char* tag : {"CONST_STRING_SELECTOR", "STRING_SELECTOR"})
        RegisterStart(tag, &CSkinModelFactory::PreStartStringLists);
    for (const char* tag : {"CONST_PARAM_SELECTOR", "PARAM_SELECTOR", "PERSISTENT_PARAMS", "PERSISTENT_OBJECTS"})
        RegisterStart(tag, &CSkinModelFactory::PreStartObjectLists);
    RegisterStart("EXPOSED_OBJECTS", &CSkinModelFactory::PreStartExposedObjects);
    RegisterStart("REQUIRED_OBJECTS", &CSkinModelFactory::PreStartObjectLists);
    RegisterStart("COLLECTION", &CSkinModelFactory::PreStartCollection);
    RegisterEnd("COLLECTION", &CSkinModelFactory::PreEndCollection);
    RegisterStart("FOREACH", &CSkinModelFactory::PreStartCollection);
    RegisterEnd("FOREACH", &CSkinModelFactory::PreEndForEach);
    RegisterStart("GROUP", &CSkinModelFactory::PreStartGroup);
    RegisterStart("SCRIPT", &CSkinModelFactory::PreStartScript);
}

bool CSkinModelFactory::PreParseModel(const char* path)
{
    m_parser->Reset();
    m_parser->SetRootElementName("MODEL");
    Log(Core::IMessageLog::Information, "Pre-Parsing the model...");
    RegisterPreParseHandlers();
    ExportVariables();
    m_prePassDone = m_parser->ParseFile(path);
    return m_prePassDone;
}

bool CSkinModelFactory::ParseModel(const char* path, bool prePass)
{
    if (prePass && !m_prePassDone && !PreParseModel(path)) {
        Log(Core::IMessageLog::Error, "Fatal error: model parsing failed");
        return false;
    }
    if (!prePass && !m_prePassDone)
        m_usedNames->ExposeObjects("*");
    Log(Core::IMessageLog::Information, "Parsing the model...");
    m_parser->Reset();
    m_parser->SetRootElementName("MODEL");
    RegisterParseHandlers();
    ExportVariables();
    const bool ok = m_parser->ParseFile(path);
    if (!ok)
        Log(Core::IMessageLog::Error, "Fatal error: model parsing failed");
    return ok;
}

bool CSkinModelFactory::StartModel(const Attributes& attributes)
{
    return InitModel(attributes, false);
}

bool CSkinModelFactory::InitModel(const Attributes& attributes, bool templateItem)
{
    m_templateItem = templateItem;
    m_model->Enable(false);

    ScriptEngineSettings settings;
    settings.jitEnabled = !attributes.IsFalse("script_jit_enabled");
    settings.garbageCollectionEnabled = !attributes.IsFalse("script_gc_enabled");
    m_model->SetScriptOptions(settings);

    const int refreshTime = attributes.GetIntValue("refresh_time_ms", -1);
    ForEachEntry(m_model->GetObjects(), [&](const char* id, IDynamicObject& object) {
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

    if (const char* id = attributes.GetValue("id"))
        m_model->SetId(id);

    if (m_ownerModel == nullptr) {
        if (IsUsed("alive"))
            CreateAliveParam();
        if (m_guiCapture != nullptr)
            CreateGUICaptureObjects();
    }
    return true;
}

void CSkinModelFactory::CreateAliveParam()
{
    CParamInfo info(0, 0, 1, 1);
    info.SetValueToText(new CEnumToText("asleep;alive", 0), true);
    auto* alive = new DataModel::TCaptureValueWrapper<Core::IEnable, IConstParamInfo, CParamInfo, bool>(
        m_model, &Core::IConstEnable::IsEnabled, &Core::IEnable::Enable, &m_model->GetEnableChangedEvent());
    alive->GetWritableInfo().CopyFrom(info);
    m_model->AddParam("alive", static_cast<CParamForms::Object*>(alive), m_usedNames, 1);
}

void CSkinModelFactory::CreateGUICaptureObjects()
{
    const IConstAppObjectsDictionary& objects = m_model->GetObjects();
    struct Edge
    {
        const char* id;
        void (Core::ICapture::*method)();
    };
    for (const Edge& edge : {Edge{"gui.BeginCapture", &Core::ICapture::BeginCapture},
                             Edge{"gui.EndCapture", &Core::ICapture::EndCapture}}) {
        if (!IsUsed(edge.id) || objects.GetObject(edge.id) != nullptr)
            continue;
        auto* action = new TActionWrapper<Core::ICapture>(m_guiCapture, edge.method);
        m_model->AddAction(edge.id, static_cast<IConstAction*>(action), m_usedNames, 1);
    }
    if (IsUsed("gui.capturing") && objects.GetObject("gui.capturing") == nullptr) {
        // Both edges of the capture are one change of the parameter; the model keeps the mux as long as it.
        auto* mux = new CoreUtilities::CEventProviderMux(m_guiCapture->GetBeginCaptureEvent(),
                                                         m_guiCapture->GetEndCaptureEvent());
        m_model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CoreUtilities::CEventProviderMux>(mux));
        CParamInfo info(0, 0, 1, 0, "User Capture", nullptr, "Reflects the state of GUI user capture");
        auto* capturing = new DataModel::TConstCaptureValueWrapper<Core::ICapture, IConstParamInfo, CParamInfo, bool>(
            m_guiCapture, &Core::IConstCapture::IsCaptured, mux);
        capturing->GetWritableInfo().CopyFrom(info);
        m_model->AddConstParam("gui.capturing", static_cast<CParamForms::ConstObject*>(capturing), m_usedNames, 1);
    }
}

bool CSkinModelFactory::BuildModel()
{
    bool result = true;
    ISkinModel& model = *m_model;

    // The item's identifiers carry its name already.
    if (m_ownerModel != nullptr)
        result &= m_ownerModel->ExposeObjectsByReference("", model.GetObjects(), nullptr, nullptr);

    Log(Core::IMessageLog::Information, "Pre-Linking objects (managing dynamic collections)...");
    result &= RunQueue(m_preLinkQueue);

    if (m_ownerModel == nullptr || m_templateItem) {
        Log(Core::IMessageLog::Information, "Pre-Compiling Collections...");
        result &= PreCompileCollections();
        IAppScriptEngine* engine = GetScriptModel().GetScriptEngine();
        if (engine != nullptr && m_ownerModel == nullptr) {
            Log(Core::IMessageLog::Information, "Pre-Compiling Script Model...");
            CAppObjectsDictionary scriptModel(nullptr);
            ForEachEntry(model.GetObjects(), [&](const char* id, IDynamicObject& object) {
                if (m_scriptNames->IsExposed(id))
                    scriptModel.AddObject(id, &object, false);
            });
            ForEachEntry(model.GetScriptObjects(),
                         [&](const char* id, IDynamicObject& object) { scriptModel.AddObject(id, &object, false); });
            result &= engine->PreCompileScriptModel(scriptModel, m_log);
        }
        if (!m_templateItem)
            ApplyCollectionsPreCompilation();
        m_collections.clear();
    }

    if (!m_templateItem) {
        Log(Core::IMessageLog::Information, "Storing objects information...");
        ISkinModel& target = GetScriptModel();
        ForEachEntry(model.GetObjects(), [&](const char* id, IDynamicObject& object) {
            if (m_persistence->IsExposed(id))
                target.AddPersistentObject(id, &object, true);
            if (m_scriptNames->IsExposed(id))
                target.AddScriptObject(id, &object);
        });
        if (IAppScriptEngine* engine = target.GetScriptEngine()) {
            if (m_ownerModel == nullptr) {
                Log(Core::IMessageLog::Information, "Building Script Model...");
                result &= engine->BuildScriptModel(model.GetScriptObjects(), nullptr);
            }
            Log(Core::IMessageLog::Information, "Compiling Scripts...");
            result &= engine->CompileScripts(m_log);
        }
    }

    Log(Core::IMessageLog::Information, "Setting up collections count...");
    if (!m_templateItem && result)
        for (auto& command : m_collectionCountQueue)
            command->Execute();
    m_collectionCountQueue.clear();

    Log(Core::IMessageLog::Information, "Linking objects...");
    result &= RunQueue(m_linkQueue);

    Log(Core::IMessageLog::Information, "Executing Post Build Commands");
    result &= RunQueue(m_postBuildQueue);

    Log(Core::IMessageLog::Information, "Cleaning...");
    Reset();

    if (m_modelState != nullptr && !m_templateItem)
        model.ApplyState(*m_modelState);
    if (m_enableAfterBuild && !m_templateItem)
        model.Enable(true);
    return result;
}

namespace {

std::vector<CSkinModelFactory::BuiltInTypesHook>& BuiltInTypesHooks()
{
    static std::vector<CSkinModelFactory::BuiltInTypesHook> hooks;
    return hooks;
}

} // namespace

bool CSkinModelFactory::AddBuiltInTypesHook(BuiltInTypesHook hook)
{
    auto& hooks = BuiltInTypesHooks();
    if (hook == nullptr || std::find(hooks.begin(), hooks.end(), hook) != hooks.end())
        return false;
    hooks.push_back(hook);
    return true;
}

void CSkinModelFactory::RegisterBuiltInActionTypes()
{
    AddBuiltInActionFactory("ScanDirectory", new ModelActions::CScanDirectoryActionFactory(), true);
    AddBuiltInActionFactory("Sequence", new ModelActions::CSequenceActionFactory(), true);
    for (BuiltInTypesHook hook : BuiltInTypesHooks())
        hook(*this);
}

void CSkinModelFactory::ClearQueues()
{
    m_preLinkQueue.clear();
    m_collectionCountQueue.clear();
    m_linkQueue.clear();
}

void CSkinModelFactory::Reset()
{
    m_persistence->Clear();
    m_prePassDone = false;
    m_scriptSectionCounts.clear();
    ClearQueues();
}

void CSkinModelFactory::AddLinkCommand(ReturnCommand* command)
{
    if (command != nullptr)
        m_linkQueue.emplace_back(command);
}

void CSkinModelFactory::AddPostBuildCommand(ReturnCommand* command)
{
    if (command != nullptr)
        m_postBuildQueue.emplace_back(command);
}

void CSkinModelFactory::AddPreLinkCommand(ReturnCommand* command)
{
    if (command != nullptr)
        m_preLinkQueue.emplace_back(command);
}

void CSkinModelFactory::AddCollectionCountCommand(Core::ICommand* command)
{
    if (command != nullptr)
        m_collectionCountQueue.emplace_back(command);
}

void CSkinModelFactory::AddPersistentName(const char* name)
{
    if (name != nullptr)
        m_persistence->ExposeObjects(name);
}

int GetPreprocessorImportFlags(const Containers::IConstNamedAttributes& attributes)
{
    int flags = 1;
    if (!attributes.IsFalse("import_variables"))
        flags |= 2;
    if (attributes.IsTrue("import_defines"))
        flags |= 8;
    if (attributes.IsTrue("import_templates"))
        flags |= 4;
    return flags;
}

bool IsQuotedText(const char* text)
{
    if (text == nullptr)
        return false;
    const std::size_t length = std::char_traits<char>::length(text);
    return length >= 2 && text[0] == '\'' && text[length - 1] == '\'';
}

} // namespace Tessik::AppEngine
