/*
 * Records skin elements as trees of nodes and plays them back into an element handler, pausing
 * where the invoking element's children belong. While recording, the parser keeps a stack of raw
 * pointers into trees owned by its templates map; the back of the stack is the innermost open
 * element and receives the next child. For replay, a root node makes an instance whose Continue
 * runs until a content node leaves a chain of pending child instances, and the next Continue
 * resumes down that chain. Instances hold references to nodes, so a template must outlive its
 * instances.
 */
#include "skin/parser/TemplateParser.h"

#include "core/CStringUtils.h"
#include "serialization/NamedAttributesSerializer.h"

namespace Tessik::AppEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;

namespace {

// IndexedName("child", 2) gives "child2". Writing and reading both build their keys here, which
// keeps them matching.
Core::CCharString IndexedName(const char* prefix, int index)
{
    Core::CCharString name;
    name.FormatInPlace("%s%d", prefix, index);
    return name;
}

void LogText(Core::IMessageLog* log, int type, const Core::CCharString& text)
{
    if (log != nullptr)
        log->LogMessage(type, text.GetCString(), 0);
}

// The object "item<i>" of the templates map: a name and the root node.
class CTemplateItem : public virtual Serialization::ISerializable
{
public:
    // Holds references only, so the name and the node must outlive the item. Reading fills the
    // caller's objects through them.
    CTemplateItem(Core::CCharString& name, CTemplateNode& node) : m_name(name), m_node(node) {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        // The value is written even when the name failed; the failure still reaches the result.
        const bool nameWritten = stream.WriteString("name", m_name.GetCString());
        return stream.WriteObject("value", m_node) && nameWritten;
    }

    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        char* name = nullptr;
        if (!stream.ReadString("name", name))
            return false;
        m_name.Adopt(name);
        return stream.ReadObject("value", m_node);
    }

private:
    Core::CCharString& m_name;
    CTemplateNode& m_node;
};

} // namespace

// ---- Replay

CParsedTemplateNodeInstance::CParsedTemplateNodeInstance(IParserElementHandler& handler, const CTemplateNode& node)
    : m_handler(handler), m_node(node)
{
}

CParsedTemplateNodeInstance::~CParsedTemplateNodeInstance() = default;

// Example: a template holds A, and A holds B, a content node and C. The first Continue on the root
// sends start A, start B and end B, then the content node stays pending, so A does too and both
// levels return false. The second Continue goes down through A to the content node, which
// completes; then C is replayed and A is ended.
bool CParsedTemplateNodeInstance::ReplayChildren(const IConstNamedAttributes& parameters)
{
    if (m_childInstance) {
        if (!m_childInstance->Continue(parameters))
            return false;
        m_childInstance.reset();
    }
    while (m_nextChild < m_node.GetChildrenCount()) {
        // The index moves on before the child is replayed, so a child that stays pending is
        // resumed through m_childInstance and not started a second time.
        CTemplateNode* child = m_node.GetChild(m_nextChild++);
        m_childInstance.reset(child->CreateInstance(parameters, m_handler));
        if (m_childInstance)
            return false;
    }
    return true;
}

bool CParsedTemplateNodeInstance::Continue(const IConstNamedAttributes& parameters)
{
    // Continue runs again after a pause, and the start must be sent only once.
    if (!m_started) {
        m_started = true;
        // The substitution works on a copy; the recorded attributes stay as they are for later
        // replays with other parameters.
        CNamedAttributes attributes(m_node.GetAttributes());
        // Only the values take the parameters; names stay as recorded.
        parameters.SubstituteInAttributes(attributes, '$');
        m_handler.StartElement(m_node.GetName(), attributes);
    }
    if (!ReplayChildren(parameters))
        return false;
    m_handler.EndElement(m_node.GetName());
    return true;
}

// Sends nothing. Returning true lets the parent drop this instance and go on with the siblings
// after the content.
bool CParsedTemplateContentNodeInstance::Continue(const IConstNamedAttributes&)
{
    return true;
}

CParsedTemplateRootNodeInstance::CParsedTemplateRootNodeInstance(IParserElementHandler& handler,
                                                                 CTemplateRootNode& root,
                                                                 const IConstNamedAttributes& parameters)
    : CParsedTemplateNodeInstance(handler, root), m_root(root), m_parameters(root.GetAttributes())
{
    // The root's own attributes are the defaults, so the caller's parameters are copied in after
    // them.
    m_parameters.CopyFrom(parameters);
    ++m_root.m_instanceCount;
}

CParsedTemplateRootNodeInstance::~CParsedTemplateRootNodeInstance()
{
    // The pending child refers to nodes owned by the root, so it goes before this instance stops
    // being counted.
    m_childInstance.reset();
    --m_root.m_instanceCount;
}

// Sends no start or end for the root itself, because its name is the template's id and not an
// element.
bool CParsedTemplateRootNodeInstance::Continue(const IConstNamedAttributes& parameters)
{
    return ReplayChildren(parameters);
}

bool CParsedTemplateRootNodeInstance::Continue()
{
    return ReplayChildren(m_parameters);
}

void CParsedTemplateRootNodeInstance::SubstituteText(const char* text, Core::CCharString& result) const
{
    result = text != nullptr ? text : "";
    m_parameters.SubstituteInText(result, '$');
}

const IParsedTemplate* CParsedTemplateRootNodeInstance::GetTemplate() const
{
    return &m_root;
}

// ---- Nodes

CTemplateNode::CTemplateNode(const char* name, const IConstNamedAttributes* attributes, bool contentNode)
    : m_name(name != nullptr ? name : ""), m_contentNode(contentNode)
{
    if (attributes != nullptr)
        m_attributes.CopyFrom(*attributes);
}

CTemplateNode::CTemplateNode(const CTemplateNode& other)
    : m_name(other.m_name), m_attributes(other.m_attributes), m_contentNode(other.m_contentNode)
{
    m_children.reserve(other.m_children.size());
    for (const auto& child : other.m_children)
        m_children.push_back(std::make_unique<CTemplateNode>(*child));
}

CTemplateNode::~CTemplateNode() = default;

void CTemplateNode::ClearNode()
{
    m_name.Clear();
    m_attributes.Clear();
    m_children.clear();
    m_contentNode = false;
}

// Replays an ordinary node at once. If that completes, the instance is destroyed here and null is
// returned; otherwise the caller owns the paused instance. A content node is not continued here,
// and that is what makes the replay stop at it.
CParsedTemplateNodeInstance* CTemplateNode::CreateInstance(const IConstNamedAttributes& parameters,
                                                           IParserElementHandler& handler)
{
    if (m_contentNode)
        return new CParsedTemplateContentNodeInstance(handler, *this);
    auto instance = std::make_unique<CParsedTemplateNodeInstance>(handler, *this);
    if (instance->Continue(parameters))
        return nullptr;
    return instance.release();
}

bool CTemplateNode::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Each write stands before "&& ok", so the remaining fields are still written after a failure
    // and one failure is enough to make the result false.
    bool ok = stream.WriteString("name", m_name.GetCString());
    ok = stream.WriteBool("contentNode", m_contentNode) && ok;
    Serialization::CNamedAttributesSerializer attributes(&m_attributes);
    ok = stream.WriteObject("attributes", attributes) && ok;
    ok = stream.WriteInt("childrenCount", GetChildrenCount()) && ok;
    for (int i = 0; i < GetChildrenCount(); ++i)
        ok = stream.WriteObject(IndexedName("child", i).GetCString(), *m_children[static_cast<std::size_t>(i)]) && ok;
    return ok;
}

bool CTemplateNode::DeSerialize(Serialization::IReadDataStream& stream)
{
    // Reading replaces whatever the node held. A failure further down returns at once and leaves
    // the node partly filled.
    ClearNode();
    char* name = nullptr;
    if (!stream.ReadString("name", name))
        return false;
    m_name.Adopt(name);
    if (!stream.ReadBool("contentNode", &m_contentNode))
        return false;
    Serialization::CNamedAttributesDeSerializer attributes(&m_attributes);
    if (!stream.ReadObject("attributes", attributes))
        return false;
    std::int32_t count = 0;
    if (!stream.ReadInt("childrenCount", &count))
        return false;
    for (int i = 0; i < count; ++i) {
        auto child = std::make_unique<CTemplateNode>(nullptr, nullptr, false);
        if (!stream.ReadObject(IndexedName("child", i).GetCString(), *child))
            return false;
        m_children.push_back(std::move(child));
    }
    return true;
}

CTemplateRootNode::CTemplateRootNode(const char* name, const IConstNamedAttributes* defaults)
    : CTemplateNode(name, defaults, false)
{
    // The id names the template; left in, it would count among the default parameters of every
    // replay.
    m_attributes.RemoveValue("id");
}

CTemplateRootNode::CTemplateRootNode(const CTemplateRootNode& other) : CTemplateNode(other)
{
}

CTemplateRootNode::~CTemplateRootNode() = default;

CParsedTemplateRootNodeInstance* CTemplateRootNode::CreateInstance(const IConstNamedAttributes& parameters,
                                                                   IParserElementHandler& handler)
{
    // Unlike an ordinary node, a root replays nothing here and never returns null: the caller owns
    // the instance and starts it with Continue.
    return new CParsedTemplateRootNodeInstance(handler, *this, parameters);
}

// ---- Map

CTemplateParser::CTemplatesMap::CTemplatesMap(Core::IMessageLog* log) : m_log(log)
{
    Containers::PrepareHashMap(m_templates, 16);
}

CTemplateParser::CTemplatesMap::~CTemplatesMap()
{
    Clear();
}

CTemplateRootNode* CTemplateParser::CTemplatesMap::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    auto it = m_templates.find(name);
    return it == m_templates.end() ? nullptr : it->second.get();
}

// Takes the template out of the map and hands it to the caller, who then owns it. Returns null for
// a null or unknown name.
IParsedTemplate* CTemplateParser::CTemplatesMap::Remove(const char* name)
{
    if (name == nullptr)
        return nullptr;
    auto it = m_templates.find(name);
    if (it == m_templates.end())
        return nullptr;
    // Moved out first, so that erasing the entry does not destroy the template.
    std::unique_ptr<CTemplateRootNode> root = std::move(it->second);
    CoreUtilities::EraseWithKey(m_templates, it);
    return root.release();
}

bool CTemplateParser::CTemplatesMap::Add(std::unique_ptr<CTemplateRootNode> root)
{
    if (!root || Find(root->GetName()) != nullptr)
        return false;
    // The map keeps its own copy of the name as key, which is released along with the entry in
    // Remove and Clear.
    const char* key = Core::StrDuplicate(root->GetName());
    m_templates.emplace(key, std::move(root));
    return true;
}

void CTemplateParser::CTemplatesMap::Clear()
{
    CoreUtilities::DeleteKeysAndClear(m_templates);
}

bool CTemplateParser::CTemplatesMap::Serialize(Serialization::IWriteDataStream& stream) const
{
    const bool countWritten = stream.WriteInt("itemsCount", GetCount());
    // Items are numbered in the map's iteration order, so the number says nothing about the order
    // of definition.
    int index = 0;
    for (const auto& entry : m_templates) {
        Core::CCharString name(entry.first);
        CTemplateItem item(name, *entry.second);
        if (!stream.WriteObject(IndexedName("item", index++).GetCString(), item))
            return false;
    }
    return countWritten;
}

bool CTemplateParser::CTemplatesMap::DeSerialize(Serialization::IReadDataStream& stream)
{
    std::int32_t count = 0;
    if (!stream.ReadInt("itemsCount", &count))
        return false;
    // Items are added to what the map already holds, and those read before a failure stay in it.
    for (int i = 0; i < count; ++i) {
        Core::CCharString name;
        auto root = std::make_unique<CTemplateRootNode>(nullptr, nullptr);
        CTemplateItem item(name, *root);
        if (!stream.ReadObject(IndexedName("item", i).GetCString(), item))
            return false;
        // The map key is the item's name; the node's own name is the same text when written by Serialize.
        if (!Core::StrEquals(name.GetCString(), root->GetName()))
            return false;
        Add(std::move(root));
    }
    return true;
}

// ---- Recording

CTemplateParser::CTemplateParser(const char* directiveTag, const char* innerContentTag, Core::IMessageLog* log)
    : m_templates(log), m_directiveTag(directiveTag != nullptr ? directiveTag : ""),
      m_innerContentTag(innerContentTag != nullptr ? innerContentTag : ""), m_log(log)
{
}

CTemplateParser::~CTemplateParser() = default;

bool CTemplateParser::BeginTemplate(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr) {
        LogText(m_log, Core::IMessageLog::Error, "id attribute missing in template definition.");
        return false;
    }
    // False here means that the name is taken; the earlier template is kept and no recording
    // starts.
    if (CreateTemplate(id, attributes))
        return true;
    Core::CCharString text("'");
    text.Append(id);
    text.Append("': template already defined.");
    LogText(m_log, Core::IMessageLog::Error, text);
    return false;
}

bool CTemplateParser::CreateTemplate(const char* name, const IConstNamedAttributes& attributes)
{
    auto root = std::make_unique<CTemplateRootNode>(name, &attributes);
    CTemplateRootNode* node = root.get();
    if (!m_templates.Add(std::move(root)))
        return false;
    // The map owns the root; the stack only borrows it and makes it the parent of the elements
    // that follow.
    m_nodeStack.push_back(node);
    return true;
}

bool CTemplateParser::EndTemplate()
{
    if (!m_nodeStack.empty())
        m_nodeStack.pop_back();
    // The next template may have inner content of its own.
    m_innerContentSeen = false;
    return true;
}

void CTemplateParser::StartElement(const char* tag, const IConstNamedAttributes& attributes)
{
    // Counted before the check for a running recording, so the directive tag counts even when no
    // template is open.
    if (!m_directiveTag.IsEmpty() && m_directiveTag == tag)
        ++m_nesting;
    if (m_nodeStack.empty())
        return;
    bool content = false;
    // Inside a nested directive the inner content tag belongs to that directive, so it is recorded
    // as an ordinary element.
    if (!m_innerContentTag.IsEmpty() && m_innerContentTag == tag && m_nesting == 0) {
        // With a log, a second content tag gives a warning and becomes an ordinary node. Without
        // one, each such tag becomes a content node, and a replay pauses at each.
        if (!m_innerContentSeen || m_log == nullptr) {
            content = true;
            m_innerContentSeen = true;
        } else {
            Core::CCharString text(m_innerContentTag);
            text.Append(": cannot be used multiple times within a TEMPLATE");
            LogText(m_log, Core::IMessageLog::Warning, text);
        }
    }
    auto node = std::make_unique<CTemplateNode>(tag, &attributes, content);
    CTemplateNode* added = node.get();
    m_nodeStack.back()->AddChild(std::move(node));
    m_nodeStack.push_back(added);
}

void CTemplateParser::EndElement(const char* tag)
{
    if (!m_nodeStack.empty())
        m_nodeStack.pop_back();
    // The count is checked first, so an end without a counted start cannot take it below zero.
    if (!m_directiveTag.IsEmpty() && m_directiveTag == tag && m_nesting > 0)
        --m_nesting;
}

void CTemplateParser::Clear()
{
    m_templates.Clear();
    // The stack's pointers lead into the trees just destroyed, so it has to be emptied too.
    m_nodeStack.clear();
    m_nesting = 0;
    m_innerContentSeen = false;
}

void CTemplateParser::CopyTemplates(const CTemplateParser& other)
{
    // Clearing below would destroy the source if it were this same parser.
    if (&other == this)
        return;
    Clear();
    other.m_templates.ForEach(
        [this](const CTemplateRootNode& root) { m_templates.Add(std::make_unique<CTemplateRootNode>(root)); });
}

} // namespace Tessik::AppEngine
