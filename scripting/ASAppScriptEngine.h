// The script engine of one loaded skin: its script sections and commands, and the script model that turns
// every object of the skin's dictionary into a script variable (dotted identifiers become members of
// generated classes in "Ts", or of classes the skin declares).
#pragma once

#include "scripting/ASCommand.h"
#include "scripting/ASEngine.h"
#include "scripting/ScriptObjectKinds.h"
#include "skin/parser/AppScriptEngine.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace AngelScript {
class CScriptHandle;
}

namespace Tessik::AppEngine {
class CSkinModelFactory;
}

namespace Tessik::AppEngineAngelScript {

// One node of the tree built from the dictionary's identifiers; "[n]" items stand for collection elements.
struct CScriptModelNode
{
    std::map<std::string, std::unique_ptr<CScriptModelNode>> children;
    std::map<std::string, std::unique_ptr<CScriptModelNode>> items;
    Runtime::IDynamicObject* object = nullptr;
    // Dotted, with every index written "[]".
    std::string path;
    std::string declaredClass;
    bool root = false;
    // The script objects made for the node: the root's pointer block, or the node's proxy.
    void* objects = nullptr;
};

class CASAppScriptEngine : public virtual AppEngine::IAppScriptEngine
{
public:
    using Members = std::vector<std::pair<std::string, std::string>>; // (type, name)

    CASAppScriptEngine();
    CASAppScriptEngine(const CASAppScriptEngine&) = delete;
    CASAppScriptEngine& operator=(const CASAppScriptEngine&) = delete;
    ~CASAppScriptEngine() override;

    bool Init(const AppEngine::ScriptEngineSettings* settings);

    // IScriptLoader
    bool LoadScriptFile(const char* path, Core::IMessageLog* log) override;
    bool LoadScriptText(const char* sectionName, const char* text, Core::IMessageLog* log, int lineOffset) override;
    bool RequireAPI(const char* apiName) override;
    Core::ICommand* CreateScriptCommand(const char* text, const char* ownerId, const char* sectionName,
                                        int line) override;
    bool CompileScripts(Core::IMessageLog* log) override;

    // IAppScriptEngine
    bool DeclareObjectClass(const char* objectPath, const char* className) override;
    bool PreCompileScriptModel(Runtime::IConstDynamicObjectsDictionary& objects, Core::IMessageLog* log) override;
    bool BuildScriptModel(Runtime::IConstDynamicObjectsDictionary& objects, Core::IMessageLog* log) override;
    void AdoptCallingThread() override;

    // IDisconnect
    void Disconnect() override;

    AngelScriptEngine::CASEngine& GetEngine() { return m_engine; }

    // The script model's steps, public for the model's own tests.
    static void AddObjectToModel(CScriptModelNode& root, const char* identifier, Runtime::IDynamicObject* object,
                                 const std::unordered_map<std::string, std::string>& declaredClasses);
    static std::string FormatClassSignature(const char* kindTypeName, const Members& members,
                                            const std::string& itemType);
    AngelScript::CScriptHandle ResolveScriptObject(const char* identifier);
    // The script object of a model object of the bound dictionary, found by its identifier; null when the
    // script model has none.
    AngelScript::CScriptHandle FindScriptObject(Runtime::IDynamicObject* object);
    // The skin's objects the script model was built from; null before a build and after disconnection.
    Runtime::IConstDynamicObjectsDictionary* GetBoundObjects() const { return m_objects; }

    // Collections bracket their changes with these; when the last change ends, the new elements get their
    // script objects.
    void BeginModelChange() { ++m_modelChangeDepth; }
    void EndModelChange();
    Core::ICommand& GetBeginModelChange() { return m_beginModelChange; }
    Core::ICommand& GetEndModelChange() { return m_endModelChange; }

private:
    struct CPending
    {
        std::string text;
        std::string owner;
        std::string section;
        int line;
        // Weak: the command belongs to its user, who may free it before compilation.
        std::weak_ptr<AngelScriptEngine::CASCommand::CSlot> command;
    };

    std::unique_ptr<CScriptModelNode> BuildTree(Runtime::IConstDynamicObjectsDictionary& objects) const;
    // The node's script type name (empty for none) and its object count.
    std::pair<std::string, int> DeclareNodeType(CScriptModelNode& node, Core::IMessageLog* log);
    void DeclareScriptClass(EScriptObjectKind kind, const std::string& className, const char* nameSpace,
                            const Members& members, const std::string& itemType);
    void* CreateNodeObjects(CScriptModelNode& node, IASProxySet& set, Core::IMessageLog* log);
    // The elements of a collection node's proxy: resized to the items, and the given ones (initialised sets
    // whose old node is known) kept, every other built anew.
    void BuildElements(CScriptModelNode& node, IASCollectionElements& elements, const CScriptModelNode* previous,
                       Core::IMessageLog* log);
    // Pairs a new tree with the one the objects were made for, by name.
    void RefreshCollectionItems(CScriptModelNode& node, const CScriptModelNode& previous, Core::IMessageLog* log);
    void ReleaseProxySet();
    void ClearTables();

    unsigned m_generatedClassCount = 0;
    std::unordered_map<std::string, std::string> m_rootMemberTypes;
    std::unordered_map<std::string, int> m_collectionItemCounts;
    std::unordered_map<std::string, std::string> m_declaredClasses;
    std::unordered_map<std::string, std::string> m_generatedClassSignatures;
    std::unordered_map<std::string, std::string> m_declaredClassSignatures;
    AngelScriptEngine::CASEngine m_engine;
    IASProxySet* m_proxySet = nullptr;
    int m_rootObjectCount = 0;
    Runtime::IConstDynamicObjectsDictionary* m_objects = nullptr;
    std::vector<CPending> m_pending;
    bool m_moduleBuilt = false;
    // Read by script threads too, which it refuses.
    std::atomic<std::thread::id> m_ownerThread;
    std::unique_ptr<CScriptModelNode> m_modelTree;
    int m_modelChangeDepth = 0;
    Core::TCommand<CASAppScriptEngine> m_beginModelChange{this, &CASAppScriptEngine::BeginModelChange};
    Core::TCommand<CASAppScriptEngine> m_endModelChange{this, &CASAppScriptEngine::EndModelChange};
};

class CASAppScriptEngineFactory : public virtual AppEngine::IAppScriptEngineFactory
{
public:
    AppEngine::IAppScriptEngine* Create(const AppEngine::ScriptEngineSettings* settings) override;
};

// The factory a host installs on its skin models.
AppEngine::IAppScriptEngineFactory& GetDefaultAppScriptEngineFactory();

// The model hook of a host whose skins run scripts (the shape of the plug-in's model hook): called before a
// factory's first pass, it gives the model that factory loads the default engine factory.
void InstallAppScriptEngine(AppEngine::CSkinModelFactory* factory, const char* path);

// The scripting of every skin a process shows: the preprocessor's script engine, and the default engine
// factory of every skin model factory. The plug-in and the skin renderer start through it alike.
void InstallSkinScripting();

} // namespace Tessik::AppEngineAngelScript
