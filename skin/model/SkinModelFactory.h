// The skin model factory: registers the MODEL element handlers with a skin parser, reads a document twice
// (the names it uses, then its objects) and builds the model when the MODEL element closes.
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
#include "skin/model/SkinModelAttributeReader.h"
#include "skin/model/SkinModelLookups.h"
#include "skin/parser/DerivedObject.h"
#include "skin/parser/ParserElementHandler.h"
#include "skin/parser/SkinModel.h"

#include <functional>
#include <memory>

namespace Tessik::AppEngine {

class CSkinParser;
class CSkinModelPreParseElements;
class CSkinModelLinkElements;
class CSkinModelObjectElements;
class CSkinModelActionElements;
class CSkinModelSelectorElements;
class CSkinModelScriptElements;
class CSkinModelCollectionElements;
class CSkinModelWorkerElement;

// The façade of the element families: it owns one builder per family, registers their handlers with the
// parser, runs the two passes and builds the model when the MODEL element closes.
class CSkinModelFactory : public virtual ICustomAppModel, public CSkinModelAttributeReader
{
public:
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

    void SetModelState(CModelState* state) { m_modelState = state; }
    void SetEnableAfterBuild(bool enable) { m_enableAfterBuild = enable; }

    bool PreParseModel(const char* path);
    bool ParseModel(const char* path, bool prePass);

    void RegisterPreParseHandlers();
    void RegisterParseHandlers();
    void ExportVariables();
    const Containers::CNamedAttributes& GetVariables() const { return m_variables; }

    // The MODEL start handler of the pre-parse, of the parse (templateItem off), and its end handler.
    bool PreStartModel(const Attributes& attributes);
    bool InitModel(const Attributes& attributes, bool templateItem);
    bool BuildModel();
    void Reset();

    // The families the tests and the collection items reach.
    CSkinModelActionElements& GetActions() const { return *m_actions; }
    CSkinModelCollectionElements& GetCollections() const { return *m_collections; }

private:
    template <class Family>
    void RegisterStart(const char* tag, Family& family, bool (Family::*handler)(const Attributes&));
    template <class Family>
    void RegisterEnd(const char* tag, Family& family, bool (Family::*handler)());
    bool StartModel(const Attributes& attributes) { return InitModel(attributes, false); }
    // The pre-compilation stage of the build: collections, then the script model.
    bool PreCompile();

    bool m_enableAfterBuild = true;
    CModelState* m_modelState = nullptr;
    Containers::CNamedAttributes m_variables;

    // First: the pre-parse and the collections use the action types.
    std::unique_ptr<CSkinModelActionElements> m_actions;
    std::unique_ptr<CSkinModelPreParseElements> m_preParse;
    std::unique_ptr<CSkinModelLinkElements> m_links;
    std::unique_ptr<CSkinModelObjectElements> m_objects;
    std::unique_ptr<CSkinModelSelectorElements> m_selectors;
    std::unique_ptr<CSkinModelScriptElements> m_scripts;
    std::unique_ptr<CSkinModelCollectionElements> m_collections;
    std::unique_ptr<CSkinModelWorkerElement> m_worker;
};

} // namespace Tessik::AppEngine
