/*
 * Gives a skin's scripts their view of the application's objects. Dotted identifiers become a
 * tree, the tree becomes AngelScript classes, and memory blocks laid out to match those classes
 * are registered as global properties. PreCompileScriptModel makes the classes and counts that
 * BuildScriptModel needs for the memory and the properties; CompileScripts can then compile the
 * module and the waiting commands against them. Later changes to the objects go through
 * EndModelChange, which rebuilds the tree but keeps existing memory. Proxies belong to one owner
 * thread, and Disconnect has to run before the script engine is destroyed.
 */
#include "scripting/ASAppScriptEngine.h"

#include "scripting/ASPreprocessorScriptEngine.h"
#include "scripting/ASProxies.h"
#include "scripting/ScriptCanvas.h"
#include "skin/model/SkinModelFactory.h"

#include <angelscript.h>
#include <angelscript/scripthandle.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Tessik::AppEngineAngelScript {

using namespace AngelScript;

namespace {

constexpr char kWordCharacters[] = "qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM_1234567890";

// Shared by the engines of the process. Null stands for the default kinds, so GetScriptObjectKinds
// never returns null; SetScriptObjectKinds hands back the earlier value, which lets a caller
// restore it.
std::atomic<const IASScriptObjectKinds*> g_kinds{nullptr};

// Indexed by EScriptObjectKind, so the order must follow that enumeration, with the event kind
// last because GetScriptTypeName uses it as the upper bound. Kinds outside the range read as
// "Object".
const char* const kTypeNames[] = {"Object",     "Param",   "ConstParam",   "String",   "ConstString",   "Curve",
                                  "ConstCurve", "Surface", "ConstSurface", "Property", "ConstProperty", "Group",
                                  "ConstGroup", "Action",  "Collection",   "Event"};

// The registration order of the kinds' own types; a collection has only generated types.
constexpr EScriptObjectKind kRegistrationOrder[] = {kObjectKind,        kEventKind,    kConstParamKind,   kParamKind,
                                                    kConstCurveKind,    kCurveKind,    kConstSurfaceKind, kSurfaceKind,
                                                    kConstPropertyKind, kPropertyKind, kConstGroupKind,   kGroupKind,
                                                    kConstStringKind,   kStringKind,   kActionKind};

bool IsWordCharacter(char c)
{
    // strchr also finds the terminating zero, so without the first test a zero byte would count as
    // part of a word.
    return c != 0 && std::strchr(kWordCharacters, c) != nullptr;
}

// "this" as a whole word becomes the owner's identifier.
std::string ReplaceThis(const std::string& text, const std::string& owner)
{
    // Searches the original text, so an owner that itself contains "this" is not replaced again.
    // With owner "knob", "this.x = thisValue" becomes "knob.x = thisValue": the second hit is
    // followed by a word character and is copied as it stands.
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = text.find("this"); at != std::string::npos; at = text.find("this", at + 4)) {
        const bool before = at > 0 && IsWordCharacter(text[at - 1]);
        const bool after = at + 4 < text.size() && IsWordCharacter(text[at + 4]);
        if (before || after)
            continue;
        result.append(text, from, at - from);
        result += owner;
        from = at + 4;
    }
    result.append(text, from, std::string::npos);
    return result;
}

// The identifier's pieces: member names, and index pieces given as "[n]".
bool SplitIdentifier(const char* identifier, std::vector<std::pair<bool, std::string>>& pieces)
{
    // "list[2].name" gives the name "list", the index "[2]" and the name "name"; index pieces keep
    // their brackets. A null or empty identifier gives a single empty name, which AddObjectToModel
    // refuses.
    const std::string id = identifier != nullptr ? identifier : "";
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = id.find('.', start);
        const std::string segment = id.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        std::size_t open = segment.find('[');
        pieces.emplace_back(false, segment.substr(0, open));
        while (open != std::string::npos) {
            const std::size_t next = segment.find('[', open + 1);
            // Appended, not "[" + string: g++ 12 takes that form's insert for an overflow once inlined.
            std::string index("[");
            index.append(segment, open + 1, next == std::string::npos ? std::string::npos : next - open - 1);
            pieces.emplace_back(true, std::move(index));
            open = next;
        }
        if (dot == std::string::npos)
            return true;
        start = dot + 1;
    }
}

void GetObjectById(asIScriptGeneric* generic)
{
    auto* self = static_cast<CASAppScriptEngine*>(generic->GetAuxiliary());
    const auto* id = static_cast<const std::string*>(generic->GetArgObject(0));
    CScriptHandle handle = self->ResolveScriptObject(id->c_str());
    generic->SetReturnObject(&handle);
}

} // namespace

const char* GetScriptTypeName(int kind)
{
    return kind > 0 && kind <= kEventKind ? kTypeNames[kind] : kTypeNames[0];
}

const IASScriptObjectKinds* SetScriptObjectKinds(const IASScriptObjectKinds* kinds)
{
    return g_kinds.exchange(kinds);
}

const IASScriptObjectKinds* GetScriptObjectKinds()
{
    const IASScriptObjectKinds* kinds = g_kinds.load();
    return kinds != nullptr ? kinds : &GetDefaultScriptObjectKinds();
}

CASAppScriptEngine::CASAppScriptEngine() = default;

CASAppScriptEngine::~CASAppScriptEngine()
{
    // Threads and proxies have to be finished while the script engine still exists: Disconnect
    // stops and detaches them, the set is released, and only then is the engine destroyed. Init
    // takes the same steps, so calling it again starts afresh.
    Disconnect();
    ReleaseProxySet();
    m_engine.Destroy();
}

bool CASAppScriptEngine::Init(const AppEngine::ScriptEngineSettings* settings)
{
    Disconnect();
    ReleaseProxySet();
    m_engine.Destroy();
    const bool jit = settings == nullptr || settings->jitEnabled;
    const bool gc = settings == nullptr || settings->garbageCollectionEnabled;
    if (!m_engine.Create(nullptr, gc, jit))
        return false;
    if (settings != nullptr && settings->userInterfaceThread)
        m_engine.SetRunBudget(AngelScriptEngine::CASEngine::GetRunBudgets().userInterface);
    if (settings != nullptr)
        m_engine.SetMessageLog(settings->runLog);
    m_ownerThread = std::this_thread::get_id();
    bool registered = true;
    if (const IASScriptObjectKinds* kinds = GetScriptObjectKinds()) {
        // The call stands before "&& registered" so that the remaining types are registered even
        // after one fails. A null class name asks for the kind's own type, which DeclareNodeType
        // uses for nodes without members or items.
        for (EScriptObjectKind kind : kRegistrationOrder)
            registered = kinds->RegisterType(m_engine.GetEngine(), kind, nullptr, "Ts", nullptr) && registered;
    }
    m_engine.GetEngine()->RegisterGlobalFunction("ref@ getObjectById(const string &in)", asFUNCTION(GetObjectById),
                                                 asCALL_GENERIC, this);
    return registered;
}

bool CASAppScriptEngine::LoadScriptFile(const char* path, Core::IMessageLog* log)
{
    return m_engine.LoadScriptFile(path, log);
}

bool CASAppScriptEngine::LoadScriptText(const char* sectionName, const char* text, Core::IMessageLog* log,
                                        int lineOffset)
{
    return m_engine.LoadScriptText(sectionName, text, log, lineOffset);
}

bool CASAppScriptEngine::RequireAPI(const char* apiName)
{
    return m_engine.RequireAPI(apiName);
}

Core::ICommand* CASAppScriptEngine::CreateScriptCommand(const char* text, const char* ownerId, const char* sectionName,
                                                        int line)
{
    // The command is returned empty and filled by CompileScripts, since its text may name model
    // properties that are not registered yet. m_pending holds only a weak link to the command's
    // slot, so the caller may destroy the command before it is compiled.
    auto* command = new AngelScriptEngine::CASCommand();
    std::string body = text != nullptr ? text : "";
    const std::string owner = ownerId != nullptr ? ownerId : "";
    if (!owner.empty())
        body = ReplaceThis(body, owner);
    m_pending.push_back({body, owner, sectionName != nullptr ? sectionName : "", line, command->GetSlot()});
    return command;
}

bool CASAppScriptEngine::CompileScripts(Core::IMessageLog* log)
{
    // Set before the build, so the module is built at most once until Disconnect clears the flag,
    // even if the build fails. After a failure the commands are still waiting.
    if (!m_moduleBuilt) {
        m_moduleBuilt = true;
        if (!m_engine.BuildModule(log))
            return false;
    }
    bool ok = true;
    for (CPending& entry : m_pending) {
        const std::shared_ptr<AngelScriptEngine::CASCommand::CSlot> command = entry.command.lock();
        if (command == nullptr || command->Get() != nullptr)
            continue;
        AngelScriptEngine::IASScript* script =
            m_engine.CompileFunction(entry.text.c_str(), log, entry.section.c_str(), entry.line);
        command->Set(script, true);
        ok = ok && script != nullptr;
        entry.text.clear();
        entry.owner.clear();
        entry.section.clear();
    }
    m_pending.clear();
    return ok;
}

bool CASAppScriptEngine::DeclareObjectClass(const char* objectPath, const char* className)
{
    // The path must be written as AddObjectToModel builds it, with empty brackets for an index,
    // such as "list[].name". The first class declared for a path stays and a second declaration
    // returns false. Declare before PreCompileScriptModel; BuildScriptModel empties the table.
    return m_declaredClasses.emplace(objectPath != nullptr ? objectPath : "", className != nullptr ? className : "")
        .second;
}

// ---- the script model --------------------------------------------------------------------------------------

void CASAppScriptEngine::AddObjectToModel(CScriptModelNode& root, const char* identifier,
                                          Runtime::IDynamicObject* object,
                                          const std::unordered_map<std::string, std::string>& declaredClasses)
{
    // Walks or creates one node per piece. For "list[2].name" the keys are "list", "[2]" and
    // "name", while the paths are "list", "list[]" and "list[].name": elements of a collection
    // share a path, and with it the declared class and the item count. A malformed piece ends the
    // walk. Nodes on the way carry a null object until their own identifier turns up.
    std::vector<std::pair<bool, std::string>> pieces;
    SplitIdentifier(identifier, pieces);
    CScriptModelNode* node = &root;
    std::string path;
    for (const auto& [isIndex, piece] : pieces) {
        std::string key = piece;
        if (isIndex) {
            path += "[]";
            if (key.find(']') != key.size() - 1)
                return;
        } else {
            if (key.empty())
                return;
            if (!path.empty())
                path += ".";
            path += key;
            // A reserved word of the script language.
            if (key == "default")
                key = "defaultValue";
        }
        auto& children = isIndex ? node->items : node->children;
        auto& child = children[key];
        if (!child) {
            child = std::make_unique<CScriptModelNode>();
            child->path = path;
            auto declared = declaredClasses.find(path);
            if (declared != declaredClasses.end())
                child->declaredClass = declared->second;
        }
        node = child.get();
    }
    node->object = object;
}

std::unique_ptr<CScriptModelNode> CASAppScriptEngine::BuildTree(Runtime::IConstDynamicObjectsDictionary& objects) const
{
    auto root = std::make_unique<CScriptModelNode>();
    root->root = true;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(objects.CreateIdsIterator());
    for (ids->GoToFirst(); !ids->IsEnd(); ids->GoToNext()) {
        const char* id = ids->GetValue();
        AddObjectToModel(*root, id, objects.GetObject(id), m_declaredClasses);
    }
    return root;
}

std::string CASAppScriptEngine::FormatClassSignature(const char* kindTypeName, const Members& members,
                                                     const std::string& itemType)
{
    // Serves as the key for sharing classes: nodes of the same kind, item type and members in the
    // same order get one class. A group with two parameters gives "Group{Ts::Param a;Ts::Param
    // b;}".
    std::string signature = std::string(kindTypeName) + "{";
    if (!itemType.empty())
        signature += itemType + "[];";
    for (const auto& [type, name] : members)
        signature += type + " " + name + ";";
    return signature + "}";
}

std::pair<std::string, int> CASAppScriptEngine::DeclareNodeType(CScriptModelNode& node, Core::IMessageLog* log)
{
    // Works from the leaves up, since a class can only name member types that are already
    // registered. Returns the node's type and the number of proxies it needs, itself included: a
    // group with two plain parameters returns 3 and, if its class is the first one generated,
    // "Ts::_GroupClass1".
    Members members;
    int memberCount = 0;
    for (auto& [name, child] : node.children) {
        auto [type, count] = DeclareNodeType(*child, log);
        if (!type.empty() && !name.empty()) {
            members.emplace_back(type, name);
            memberCount += count;
        }
    }
    std::string itemType;
    int itemCount = 0;
    // The first item alone decides the item type. Its proxy count is kept apart from the node's
    // own, because elements have their own proxy sets and their number can change.
    if (!node.items.empty())
        std::tie(itemType, itemCount) = DeclareNodeType(*node.items.begin()->second, log);

    if (node.root) {
        for (const auto& [type, name] : members)
            m_rootMemberTypes[name] = type;
        return {std::string(), memberCount};
    }

    const IASScriptObjectKinds* kinds = GetScriptObjectKinds();
    const EScriptObjectKind kind = kinds != nullptr ? kinds->GetKind(node.object) : kObjectKind;
    const char* kindName = GetScriptTypeName(kind);
    std::string name = kindName;
    std::string nameSpace = "Ts";
    int count = 1;
    if (!members.empty() || !itemType.empty()) {
        if (kind == kCollectionKind && !itemType.empty())
            m_collectionItemCounts[node.path] = itemCount;
        const std::string signature = FormatClassSignature(kindName, members, itemType);
        count = 1 + memberCount;
        auto generated = m_generatedClassSignatures.find(signature);
        if (generated != m_generatedClassSignatures.end()) {
            name = generated->second;
        } else {
            // The counter is not reset when the signature tables are cleared, so a later pass
            // cannot reuse a name this engine already knows.
            name = std::string("_") + kindName + "Class" + std::to_string(++m_generatedClassCount);
            m_generatedClassSignatures[signature] = name;
            DeclareScriptClass(kind, name, "Ts", members, itemType);
        }
        if (!node.declaredClass.empty()) {
            auto declared = m_declaredClassSignatures.find(node.declaredClass);
            // A declared class is registered next to the generated one, in the global namespace
            // and with the same layout. The first node to use the name fixes its signature; a node
            // that differs keeps its generated type, with a warning if there is a log.
            if (declared == m_declaredClassSignatures.end()) {
                m_declaredClassSignatures[node.declaredClass] = signature;
                DeclareScriptClass(kind, node.declaredClass, "", members, itemType);
                name = node.declaredClass;
                nameSpace.clear();
            } else if (declared->second == signature) {
                name = node.declaredClass;
                nameSpace.clear();
            } else if (log != nullptr) {
                const std::string text = node.path + " is incompatible with previous definition of " +
                                         node.declaredClass + ":\n" + signature + "\nvs\n" + declared->second;
                log->LogMessage(Core::IMessageLog::Warning, text.c_str(), 0);
            }
        }
    }
    return {nameSpace.empty() ? name : nameSpace + "::" + name, count};
}

void CASAppScriptEngine::DeclareScriptClass(EScriptObjectKind kind, const std::string& className, const char* nameSpace,
                                            const Members& members, const std::string& itemType)
{
    const IASScriptObjectKinds* kinds = GetScriptObjectKinds();
    asIScriptEngine* engine = m_engine.GetEngine();
    if (kinds == nullptr || engine == nullptr)
        return;
    kinds->RegisterType(engine, kind, className.c_str(), nameSpace, itemType.empty() ? nullptr : itemType.c_str());
    // Copied into a string because the engine's own text may change with the next call.
    // RegisterObjectProperty looks the class up in the default namespace, so that is switched for
    // the members and put back for whatever is registered next.
    const std::string previous = engine->GetDefaultNamespace();
    engine->SetDefaultNamespace(nameSpace);
    const std::size_t proxySize = kinds->GetProxySize(kind);
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Members are handles stored straight behind the proxy, one pointer each: with a proxy of
        // 48 bytes and 8-byte pointers the third is at 48 + 16 = 64. CreateNodeObjects must fill
        // the slots in the same order and at the same offsets, or scripts would read one object as
        // another.
        const std::string declaration = members[i].first + "@ " + members[i].second;
        engine->RegisterObjectProperty(className.c_str(), declaration.c_str(),
                                       static_cast<int>(proxySize + sizeof(void*) * i));
    }
    engine->SetDefaultNamespace(previous.c_str());
}

void* CASAppScriptEngine::CreateNodeObjects(CScriptModelNode& node, IASProxySet& set, Core::IMessageLog* log)
{
    const IASScriptObjectKinds* kinds = GetScriptObjectKinds();
    if (node.root) {
        if (node.children.empty())
            return nullptr;
        auto** block = static_cast<void**>(std::calloc(node.children.size(), sizeof(void*)));
        set.AddMemoryBlock(block);
        node.objects = block;
        std::size_t i = 0;
        for (auto& [name, child] : node.children) {
            // The child comes first because the property is registered with the address of its
            // block. The engine keeps that address, so the block must stay where it is;
            // RefreshCollectionItems therefore reuses it.
            void* objects = CreateNodeObjects(*child, set, log);
            block[i++] = objects;
            auto type = m_rootMemberTypes.find(name);
            if (type == m_rootMemberTypes.end())
                continue;
            const std::string declaration = type->second + " " + name;
            if (m_engine.GetEngine()->RegisterGlobalProperty(declaration.c_str(), objects) < 0 && log != nullptr)
                log->LogMessage(Core::IMessageLog::Error, (declaration + ": cannot create script object;").c_str(), 0);
        }
        return block;
    }
    const EScriptObjectKind kind = kinds->GetKind(node.object);
    const std::size_t proxySize = kinds->GetProxySize(kind);
    // One zeroed block holds the proxy and, behind it, a slot for each child; the zeros leave the
    // handles null until they are filled.
    auto* block = static_cast<char*>(std::calloc(1, proxySize + sizeof(void*) * node.children.size()));
    set.AddMemoryBlock(block);
    auto itemCount = m_collectionItemCounts.find(node.path);
    kinds->ConstructProxy(kind, block, set, node.object, this,
                          itemCount != m_collectionItemCounts.end() ? itemCount->second : 0);
    node.objects = block;
    if (IASCollectionElements* elements = kinds->GetCollectionElements(block))
        BuildElements(node, *elements, nullptr, log);
    auto** slots = reinterpret_cast<void**>(block + proxySize);
    std::size_t i = 0;
    for (auto& entry : node.children)
        slots[i++] = CreateNodeObjects(*entry.second, set, log);
    return block;
}

void CASAppScriptEngine::BuildElements(CScriptModelNode& node, IASCollectionElements& elements,
                                       const CScriptModelNode* previous, Core::IMessageLog* log)
{
    // Taken before resizing, so that elements added here are not mistaken for old ones. The new
    // size is only a start: with the items "[0]" and "[5]" it is 2, and the loop grows it to 6.
    const int oldCount = elements.GetElementCount();
    elements.ResizeElements(static_cast<int>(node.items.size()));
    for (auto& [key, item] : node.items) {
        // Keys are "[n]"; anything else names no element.
        char* end = nullptr;
        // "[12]" is read from behind the opening bracket and has to stop at the closing one. The
        // limit keeps a single huge index from claiming memory for as many elements.
        const long n = std::strtol(key.c_str() + 1, &end, 10);
        if (end == key.c_str() + 1 || *end != ']' || n < 0 || n > 1000000)
            continue;
        const int index = static_cast<int>(n);
        if (index >= elements.GetElementCount())
            elements.ResizeElements(index + 1);
        IASProxySet* element = elements.GetElementSet(index);
        const CScriptModelNode* before = nullptr;
        // The index alone does not show that an element was kept: refreshing the items "[0]" and
        // "[5]" shrinks 6 elements to 2 and grows them back, so number 5 may be a new, empty set
        // that has to be built again.
        if (previous != nullptr && index < oldCount && element->IsInitialised()) {
            auto found = previous->items.find(key);
            before = found != previous->items.end() ? found->second.get() : nullptr;
        }
        if (before != nullptr) {
            RefreshCollectionItems(*item, *before, log);
            continue;
        }
        element->SetInitialised();
        element->SetRoot(CreateNodeObjects(*item, *element, log));
    }
}

void CASAppScriptEngine::RefreshCollectionItems(CScriptModelNode& node, const CScriptModelNode& previous,
                                                Core::IMessageLog* log)
{
    // Carries the memory from the old tree to the new one, so addresses already registered or held
    // by scripts stay the same. Null means nothing was built there, and everything below is
    // skipped.
    node.objects = previous.objects;
    if (node.objects == nullptr)
        return;
    const IASScriptObjectKinds* kinds = GetScriptObjectKinds();
    if (!node.root) {
        if (IASCollectionElements* elements = kinds->GetCollectionElements(node.objects))
            BuildElements(node, *elements, &previous, log);
    }
    // Members exist once, from the build: only those both trees know are walked.
    for (auto& [name, child] : node.children) {
        auto found = previous.children.find(name);
        if (found != previous.children.end())
            RefreshCollectionItems(*child, *found->second, log);
    }
}

void CASAppScriptEngine::EndModelChange()
{
    // Changes may be nested: at a depth of 2 the first call only lowers it to 1 and the second
    // does the work. Without a tree from BuildScriptModel there is nothing to refresh.
    if (--m_modelChangeDepth != 0 || m_objects == nullptr || !m_modelTree)
        return;
    std::unique_ptr<CScriptModelNode> tree = BuildTree(*m_objects);
    // The old tree must live until this is done, because the new one takes its memory addresses
    // from it.
    RefreshCollectionItems(*tree, *m_modelTree, nullptr);
    m_modelTree = std::move(tree);
}

bool CASAppScriptEngine::PreCompileScriptModel(Runtime::IConstDynamicObjectsDictionary& objects, Core::IMessageLog* log)
{
    std::unique_ptr<CScriptModelNode> root = BuildTree(objects);
    m_rootObjectCount = DeclareNodeType(*root, log).second;
    return true;
}

bool CASAppScriptEngine::BuildScriptModel(Runtime::IConstDynamicObjectsDictionary& objects, Core::IMessageLog* log)
{
    // Kept as a plain pointer for EndModelChange and FindScriptObject, so the dictionary has to
    // stay alive until Disconnect.
    m_objects = &objects;
    const IASScriptObjectKinds* kinds = GetScriptObjectKinds();
    if (kinds != nullptr && m_engine.GetEngine() != nullptr) {
        m_modelTree = BuildTree(objects);
        ReleaseProxySet();
        // The count comes from PreCompileScriptModel, which has to run first; it leaves out the
        // proxies inside collection elements.
        m_proxySet = kinds->CreateProxySet(m_rootObjectCount);
        m_proxySet->SetInitialised();
        m_proxySet->SetRoot(CreateNodeObjects(*m_modelTree, *m_proxySet, log));
    }
    // These tables serve only the declarations and the first build. m_collectionItemCounts is left
    // alone, because elements added later by EndModelChange still look up their counts.
    m_rootMemberTypes.clear();
    m_declaredClasses.clear();
    m_generatedClassSignatures.clear();
    m_declaredClassSignatures.clear();
    return true;
}

void CASAppScriptEngine::AdoptCallingThread()
{
    m_ownerThread = std::this_thread::get_id();
    if (m_proxySet != nullptr)
        m_proxySet->AdoptCallingThread();
}

CScriptHandle CASAppScriptEngine::ResolveScriptObject(const char* identifier)
{
    asIScriptEngine* engine = m_engine.GetEngine();
    if (engine == nullptr)
        return CScriptHandle();
    // Proxies belong to the skin's thread; a script thread gets nothing.
    if (std::this_thread::get_id() != m_ownerThread) {
        // There is an active context only when a script made the call, and that script then gets
        // an exception; other callers just receive an empty handle.
        if (asIScriptContext* context = asGetActiveContext())
            context->SetException(kWrongThreadAccess);
        return CScriptHandle();
    }
    std::vector<std::pair<bool, std::string>> pieces;
    SplitIdentifier(identifier, pieces);
    void* address = nullptr;
    int typeId = 0;
    bool first = true;
    // The first piece is a global property, whose address is the object's block itself; each later
    // piece is a handle inside the previous block and needs one more dereference. For "group.gain"
    // that is the block of "group", then the slot at the offset DeclareScriptClass gave "gain".
    // Index pieces match no property, so collection elements are not reached here.
    for (const auto& [isIndex, name] : pieces) {
        if (first) {
            first = false;
            const int index = engine->GetGlobalPropertyIndexByName(name.c_str());
            if (index < 0 ||
                engine->GetGlobalPropertyByIndex(index, nullptr, nullptr, &typeId, nullptr, nullptr, &address) < 0)
                return CScriptHandle();
            continue;
        }
        asITypeInfo* type = engine->GetTypeInfoById(typeId);
        if (type == nullptr || address == nullptr)
            return CScriptHandle();
        // An index piece is looked up as "[n]", which no property is called.
        const std::string lookup = isIndex ? "[" + name : name;
        bool found = false;
        for (asUINT i = 0; i < type->GetPropertyCount() && !found; ++i) {
            const char* propertyName = nullptr;
            int propertyTypeId = 0;
            int offset = 0;
            type->GetProperty(i, &propertyName, &propertyTypeId, nullptr, nullptr, &offset);
            if (propertyName != nullptr && lookup == propertyName) {
                address = *reinterpret_cast<void**>(static_cast<char*>(address) + offset);
                typeId = propertyTypeId;
                found = true;
            }
        }
        if (!found)
            return CScriptHandle();
    }
    if ((typeId & (asTYPEID_MASK_OBJECT | asTYPEID_OBJHANDLE)) == 0 || address == nullptr)
        return CScriptHandle();
    return CScriptHandle(address, engine->GetTypeInfoById(typeId));
}

CScriptHandle CASAppScriptEngine::FindScriptObject(Runtime::IDynamicObject* object)
{
    if (object == nullptr || m_objects == nullptr)
        return CScriptHandle();
    // Compares pointers identifier by identifier, so the cost grows with the model; the first
    // identifier that names the object wins.
    std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(m_objects->CreateIdsIterator());
    for (ids->GoToFirst(); !ids->IsEnd(); ids->GoToNext()) {
        if (m_objects->GetObject(ids->GetValue()) == object)
            return ResolveScriptObject(ids->GetValue());
    }
    return CScriptHandle();
}

// ---- life cycle --------------------------------------------------------------------------------------------

void CASAppScriptEngine::ReleaseProxySet()
{
    if (m_proxySet != nullptr) {
        m_proxySet->Release();
        m_proxySet = nullptr;
    }
}

void CASAppScriptEngine::ClearTables()
{
    m_rootMemberTypes.clear();
    m_collectionItemCounts.clear();
    m_declaredClasses.clear();
    m_generatedClassSignatures.clear();
    m_declaredClassSignatures.clear();
}

void CASAppScriptEngine::Disconnect()
{
    // Script threads end with the skin: none may outlive its objects or the library.
    m_engine.StopThreads();
    // The thread that takes the skin down releases what the scripts held, whichever thread ran them.
    AdoptCallingThread();
    m_moduleBuilt = false;
    for (CPending& entry : m_pending)
        if (const std::shared_ptr<AngelScriptEngine::CASCommand::CSlot> command = entry.command.lock())
            command->Set(nullptr, false);
    m_pending.clear();
    // Only detaches the proxies. Their memory stays until ReleaseProxySet runs in Init,
    // BuildScriptModel or the destructor, as the script engine may still hold addresses in it.
    if (m_proxySet != nullptr)
        m_proxySet->DisconnectAll();
    m_modelTree.reset();
    m_modelChangeDepth = 0;
    m_rootObjectCount = 0;
    m_objects = nullptr;
    ClearTables();
}

AppEngine::IAppScriptEngine* CASAppScriptEngineFactory::Create(const AppEngine::ScriptEngineSettings* settings)
{
    // A skin's engine has the user-interface script APIs whoever set up the host.
    InstallScriptUserInterfaceAPIs();
    auto engine = std::make_unique<CASAppScriptEngine>();
    if (!engine->Init(settings))
        return nullptr;
    engine->RequireAPI("Ts::GUI");
    return engine.release();
}

AppEngine::IAppScriptEngineFactory& GetDefaultAppScriptEngineFactory()
{
    // Lives until the program ends, so the address handed to model factories stays valid.
    static CASAppScriptEngineFactory factory;
    return factory;
}

void InstallAppScriptEngine(AppEngine::CSkinModelFactory* factory, const char*)
{
    if (factory != nullptr)
        factory->SetScriptEngineFactory(&GetDefaultAppScriptEngineFactory());
}

void InstallSkinScripting()
{
    AngelScriptEngine::InstallPreprocessorScriptEngine();
    AppEngine::CSkinModelFactory::SetDefaultScriptEngineFactory(&GetDefaultAppScriptEngineFactory());
}

} // namespace Tessik::AppEngineAngelScript
