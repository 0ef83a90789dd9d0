// Recording and replaying skin content: TEMPLATE bodies, REPEAT bodies and captured content are recorded as
// trees of nodes and replayed, element by element, into an element handler with '$' parameters.
#pragma once

#include "core/CharString.h"
#include "core/HashMap.h"
#include "core/MessageLog.h"
#include "serialization/NamedAttributes.h"
#include "skin/parser/ParsedTemplate.h"
#include "skin/parser/ParserElementHandler.h"

#include <deque>
#include <memory>
#include <vector>

namespace Tessik::AppEngine {

class CTemplateNode;
class CTemplateRootNode;

class CParsedTemplateNodeInstance
{
public:
    CParsedTemplateNodeInstance(IParserElementHandler& handler, const CTemplateNode& node);
    CParsedTemplateNodeInstance(const CParsedTemplateNodeInstance&) = delete;
    CParsedTemplateNodeInstance& operator=(const CParsedTemplateNodeInstance&) = delete;
    virtual ~CParsedTemplateNodeInstance();
    // True when the node's end has been replayed; false when replay stopped at the inner content.
    virtual bool Continue(const Containers::IConstNamedAttributes& parameters);

protected:
    // Continues the pending child, then replays the remaining children; false when one stays pending.
    bool ReplayChildren(const Containers::IConstNamedAttributes& parameters);

    IParserElementHandler& m_handler;
    const CTemplateNode& m_node;
    int m_nextChild = 0;
    std::unique_ptr<CParsedTemplateNodeInstance> m_childInstance;
    bool m_started = false;
};

// The place of the invoking element's own children: the replay stops here once.
class CParsedTemplateContentNodeInstance : public CParsedTemplateNodeInstance
{
public:
    using CParsedTemplateNodeInstance::CParsedTemplateNodeInstance;
    bool Continue(const Containers::IConstNamedAttributes& parameters) override;
};

class CParsedTemplateRootNodeInstance : public CParsedTemplateNodeInstance, public virtual IParsedTemplateInstance
{
public:
    CParsedTemplateRootNodeInstance(IParserElementHandler& handler, CTemplateRootNode& root,
                                    const Containers::IConstNamedAttributes& parameters);
    ~CParsedTemplateRootNodeInstance() override;

    bool Continue(const Containers::IConstNamedAttributes& parameters) override;
    bool Continue() override;
    void SubstituteText(const char* text, Core::CCharString& result) const override;
    const IParsedTemplate* GetTemplate() const override;
    const Containers::CNamedAttributes& GetParameters() const { return m_parameters; }

private:
    CTemplateRootNode& m_root;
    Containers::CNamedAttributes m_parameters;
};

// One recorded element.
class CTemplateNode : public virtual Serialization::ISerializable
{
public:
    CTemplateNode(const char* name, const Containers::IConstNamedAttributes* attributes, bool contentNode);
    CTemplateNode(const CTemplateNode& other);
    CTemplateNode& operator=(const CTemplateNode&) = delete;
    ~CTemplateNode() override;

    // For an ordinary node: replays it, and returns the instance when it stopped at recorded inner content
    // (null when it completed). For a content node: a pending instance that completes at its next Continue.
    virtual CParsedTemplateNodeInstance* CreateInstance(const Containers::IConstNamedAttributes& parameters,
                                                        IParserElementHandler& handler);

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    const char* GetName() const { return m_name.GetCString(); }
    const Containers::CNamedAttributes& GetAttributes() const { return m_attributes; }
    bool IsContentNode() const { return m_contentNode; }
    int GetChildrenCount() const { return static_cast<int>(m_children.size()); }
    CTemplateNode* GetChild(int index) const { return m_children[static_cast<std::size_t>(index)].get(); }
    void AddChild(std::unique_ptr<CTemplateNode> child) { m_children.push_back(std::move(child)); }

protected:
    void ClearNode();

    Core::CCharString m_name;
    Containers::CNamedAttributes m_attributes;
    std::vector<std::unique_ptr<CTemplateNode>> m_children;
    bool m_contentNode;
};

// A template: its name is the id, its attributes the default parameters, its children the recorded content.
class CTemplateRootNode : public CTemplateNode, public virtual IParsedTemplate
{
public:
    CTemplateRootNode(const char* name, const Containers::IConstNamedAttributes* defaults);
    // A deep copy whose instance count starts at zero.
    CTemplateRootNode(const CTemplateRootNode& other);
    ~CTemplateRootNode() override;

    CParsedTemplateRootNodeInstance* CreateInstance(const Containers::IConstNamedAttributes& parameters,
                                                    IParserElementHandler& handler) override;
    int GetInstanceCount() const override { return m_instanceCount; }

private:
    friend class CParsedTemplateRootNodeInstance;
    int m_instanceCount = 0;
};

class CTemplateParser
{
public:
    class CTemplatesMap : public virtual IParsedTemplatesMap
    {
    public:
        explicit CTemplatesMap(Core::IMessageLog* log);
        CTemplatesMap(const CTemplatesMap&) = delete;
        CTemplatesMap& operator=(const CTemplatesMap&) = delete;
        ~CTemplatesMap() override;

        CTemplateRootNode* Find(const char* name) const override;
        IParsedTemplate* Remove(const char* name) override;
        bool Serialize(Serialization::IWriteDataStream& stream) const override;
        bool DeSerialize(Serialization::IReadDataStream& stream) override;

        // False (and nothing stored) when the name is taken; the map owns the template either way.
        bool Add(std::unique_ptr<CTemplateRootNode> root);
        void Clear();
        int GetCount() const { return static_cast<int>(m_templates.size()); }
        template <class F>
        void ForEach(F&& f) const
        {
            for (const auto& entry : m_templates)
                f(*entry.second);
        }

    private:
        Containers::THashMap<std::unique_ptr<CTemplateRootNode>> m_templates;
        Core::IMessageLog* m_log;
    };

    // directiveTag: the element whose nested occurrences the recording counts; innerContentTag: the element
    // that marks the invoking element's children (empty: none). The log may be null.
    CTemplateParser(const char* directiveTag, const char* innerContentTag, Core::IMessageLog* log);
    CTemplateParser(const CTemplateParser&) = delete;
    CTemplateParser& operator=(const CTemplateParser&) = delete;
    virtual ~CTemplateParser();

    virtual bool BeginTemplate(const Containers::IConstNamedAttributes& attributes);
    virtual bool EndTemplate();
    virtual void StartElement(const char* tag, const Containers::IConstNamedAttributes& attributes);
    virtual void EndElement(const char* tag);
    virtual bool CreateTemplate(const char* name, const Containers::IConstNamedAttributes& attributes);

    IParsedTemplatesMap& GetTemplates() { return m_templates; }
    const CTemplatesMap& GetTemplatesMap() const { return m_templates; }
    CTemplateRootNode* FindTemplate(const char* name) const { return m_templates.Find(name); }
    // Elements named like the directive tag that are open inside the recording.
    int GetNestingCount() const { return m_nesting; }
    void Clear();
    void CopyTemplates(const CTemplateParser& other);

private:
    CTemplatesMap m_templates;
    std::deque<CTemplateNode*> m_nodeStack;
    Core::CCharString m_directiveTag;
    Core::CCharString m_innerContentTag;
    Core::IMessageLog* m_log;
    bool m_innerContentSeen = false;
    int m_nesting = 0;
};

} // namespace Tessik::AppEngine
