/*
 * Gives scripts a reference-counted XML tree and converts it to and from tinyxml2 documents.
 * Parsing turns text into a temporary document, then FromTiny copies it recursively into script
 * nodes, so the tree outlives the document. Writing runs the other way through ToTiny and then
 * prints to a string or a file. Both directions take the engine from the script context active on
 * the calling thread, so they yield null or false when no script is running. The engine must
 * already know the string, dictionary and array types when RegisterXmlScriptAPI runs.
 */
#include "scripting/ScriptXml.h"

#include "platform/kernel/FileSystem.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Tessik::AngelScriptEngine {

using namespace AngelScript;

namespace {

enum XmlNodeType
{
    kXmlElement = 0,
    kXmlComment = 1,
    kXmlText = 2
};

// Plain members, registered at their offsets.
struct CXmlNode
{
    // The array type is looked up by its script declaration, so a node can only be built after
    // XmlNode has been registered with this engine.
    explicit CXmlNode(asIScriptEngine* engine)
        : attributes(CScriptDictionary::Create(engine)),
          childNodes(CScriptArray::Create(engine->GetTypeInfoByDecl("array<XmlNode@>")))
    {
    }
    // A copy would share the dictionary and the array without holding references of its own, and
    // both would be released twice.
    CXmlNode(const CXmlNode&) = delete;
    CXmlNode& operator=(const CXmlNode&) = delete;

    void AddRef() { ++refs; }
    void Release()
    {
        // The last reference also gives up the node's hold on its attributes and children; a child
        // that a script still refers to survives its parent.
        if (--refs != 0)
            return;
        attributes->Release();
        childNodes->Release();
        delete this;
    }

    int type = kXmlElement;
    std::string name;
    CScriptDictionary* attributes;
    CScriptArray* childNodes;
    // Starts at 1 for whoever creates the node. The factory and the parse functions hand that
    // reference over to the script with the returned handle.
    int refs = 1;
};

void XmlNodeFactory(asIScriptGeneric* generic)
{
    *static_cast<CXmlNode**>(generic->GetAddressOfReturnLocation()) = new CXmlNode(generic->GetEngine());
}

asIScriptEngine* CallingEngine()
{
    asIScriptContext* context = asGetActiveContext();
    return context != nullptr ? context->GetEngine() : nullptr;
}

// Copies one tinyxml2 node and everything below it; the caller owns the single reference of the
// result. Value() is the tag name for an element and the content for a comment or text, which is
// why name serves for all three kinds.
CXmlNode* FromTiny(asIScriptEngine* engine, const tinyxml2::XMLNode& source)
{
    auto* node = new CXmlNode(engine);
    node->name = source.Value() != nullptr ? source.Value() : "";
    if (source.ToComment() != nullptr) {
        node->type = kXmlComment;
    } else if (source.ToText() != nullptr) {
        node->type = kXmlText;
    } else if (const tinyxml2::XMLElement* element = source.ToElement()) {
        const int stringTypeId = engine->GetTypeIdByDecl("string");
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
            std::string value = a->Value();
            // The type id tells the dictionary that the pointer refers to a string, so it stores
            // its own copy and the loop's local may go away.
            node->attributes->Set(a->Name(), &value, stringTypeId);
        }
        for (const tinyxml2::XMLNode* child = source.FirstChild(); child != nullptr; child = child->NextSibling()) {
            CXmlNode* converted = FromTiny(engine, *child);
            // For an array of handles InsertLast expects the address of the handle, and it adds a
            // reference. The Release that follows drops the creator's reference, leaving the array
            // as sole owner.
            node->childNodes->InsertLast(&converted);
            converted->Release();
        }
    }
    return node;
}

CXmlNode* FromDocument(tinyxml2::XMLDocument& document)
{
    asIScriptEngine* engine = CallingEngine();
    if (engine == nullptr)
        return nullptr;
    // Only the first top-level element becomes the tree, so a declaration or comments beside the
    // root are not carried over.
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    return root != nullptr ? FromTiny(engine, *root) : nullptr;
}

CXmlNode* XmlParse(const std::string& text)
{
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        return nullptr;
    return FromDocument(document);
}

// Only a regular file is read: a FIFO or a device would block the script's thread.
CXmlNode* XmlParseFile(const std::string& path)
{
    std::string text;
    std::string error;
    if (!Platform::ReadRegularFile(path.c_str(), text, error))
        return nullptr;
    return XmlParse(text);
}

// A regular file opened for writing, created when absent; null for anything else, without waiting for a
// reader as opening a FIFO would.
FILE* OpenRegularFileForWriting(const std::string& path)
{
    // O_NONBLOCK makes opening a FIFO without a reader fail at once. O_TRUNC is left out because
    // the file's kind is not known yet.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return nullptr;
    struct stat info;
    // The checks run on the open descriptor, so the file examined is the one written even if the
    // path changes meanwhile. Truncation comes after the regular-file test, and O_NONBLOCK is
    // cleared last since it was needed for the open only.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) != 0 ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    // On success the stream owns the descriptor and fclose closes it; only on failure must it be
    // closed here.
    FILE* file = ::fdopen(fd, "w");
    if (file == nullptr)
        ::close(fd);
    return file;
}

// Builds the tinyxml2 counterpart of a node. The document allocates and owns every node made here,
// so nothing is freed on the way out. Comments and text return early, which means attributes or
// children set on them are ignored.
tinyxml2::XMLNode* ToTiny(asIScriptEngine* engine, tinyxml2::XMLDocument& document, const CXmlNode& node, bool sort)
{
    if (node.type == kXmlComment)
        return document.NewComment(node.name.c_str());
    if (node.type == kXmlText)
        return document.NewText(node.name.c_str());
    // Scripts can store any number in type. An unknown one is skipped when it belongs to a child
    // and makes the whole write fail when it belongs to the root.
    if (node.type != kXmlElement)
        return nullptr;
    tinyxml2::XMLElement* element = document.NewElement(node.name.c_str());
    const int stringTypeId = engine->GetTypeIdByDecl("string");
    // Keys are gathered first so that they can be sorted; otherwise attributes keep the
    // dictionary's iteration order. Sorting is bytewise, so "B" comes before "a".
    std::vector<std::string> keys;
    for (auto it = node.attributes->begin(); it != node.attributes->end(); ++it)
        keys.push_back(it.GetKey());
    if (sort)
        std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys) {
        // A script may put values of any type into the dictionary, but only strings under a
        // non-empty key become attributes.
        if (key.empty() || node.attributes->GetTypeId(key) != stringTypeId)
            continue;
        std::string value;
        node.attributes->Get(key, &value, stringTypeId);
        element->SetAttribute(key.c_str(), value.c_str());
    }
    for (asUINT i = 0; i < node.childNodes->GetSize(); ++i) {
        // At returns the address of the array slot, and the slot holds the handle, which may be
        // null.
        const CXmlNode* child = *static_cast<CXmlNode* const*>(node.childNodes->At(i));
        if (child == nullptr)
            continue;
        if (tinyxml2::XMLNode* converted = ToTiny(engine, document, *child, sort))
            element->InsertEndChild(converted);
    }
    return element;
}

bool ToDocument(const CXmlNode& tree, tinyxml2::XMLDocument& document, bool sort)
{
    asIScriptEngine* engine = CallingEngine();
    if (engine == nullptr)
        return false;
    tinyxml2::XMLNode* root = ToTiny(engine, document, tree, sort);
    if (root == nullptr)
        return false;
    // The declaration has to go in before the root because it must open the XML text.
    document.InsertEndChild(document.NewDeclaration());
    document.InsertEndChild(root);
    return true;
}

bool XmlWrite(const CXmlNode& tree, std::string& text, bool sort)
{
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!ToDocument(tree, document, sort))
        return false;
    // Compact output without line breaks or indentation, whereas XmlWriteFile saves the indented
    // form.
    tinyxml2::XMLPrinter printer(nullptr, true);
    document.Print(&printer);
    text = printer.CStr();
    return true;
}

bool XmlWriteFile(const CXmlNode& tree, const std::string& path, bool sort)
{
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // The document is built before the file is opened, so a tree that cannot be converted leaves
    // an existing file untouched.
    if (!ToDocument(tree, document, sort))
        return false;
    FILE* file = OpenRegularFileForWriting(path);
    if (file == nullptr)
        return false;
    const bool ok = document.SaveFile(file, false) == tinyxml2::XML_SUCCESS;
    // fclose stands first so that it runs even after a failed save; its result counts because
    // buffered data may only reach the file there.
    return std::fclose(file) == 0 && ok;
}

} // namespace

void RegisterXmlScriptAPI(asIScriptEngine* engine)
{
    engine->RegisterEnum("XmlNodeType");
    engine->RegisterEnumValue("XmlNodeType", "kXmlElement", kXmlElement);
    engine->RegisterEnumValue("XmlNodeType", "kXmlComment", kXmlComment);
    engine->RegisterEnumValue("XmlNodeType", "kXmlText", kXmlText);
    engine->RegisterObjectType("XmlNode", 0, asOBJ_REF);
    engine->RegisterObjectBehaviour("XmlNode", asBEHAVE_FACTORY, "XmlNode@ f()", asFUNCTION(XmlNodeFactory),
                                    asCALL_GENERIC);
    engine->RegisterObjectBehaviour("XmlNode", asBEHAVE_ADDREF, "void f()", asMETHOD(CXmlNode, AddRef),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour("XmlNode", asBEHAVE_RELEASE, "void f()", asMETHOD(CXmlNode, Release),
                                    asCALL_THISCALL);
    engine->RegisterObjectProperty("XmlNode", "XmlNodeType type", asOFFSET(CXmlNode, type));
    engine->RegisterObjectProperty("XmlNode", "string name", asOFFSET(CXmlNode, name));
    // The member is a pointer; the & in the declaration makes the engine follow it to the
    // dictionary. The same holds for childNodes.
    engine->RegisterObjectProperty("XmlNode", "dictionary& attributes", asOFFSET(CXmlNode, attributes));
    engine->RegisterObjectProperty("XmlNode", "array<XmlNode@>& childNodes", asOFFSET(CXmlNode, childNodes));
    engine->RegisterGlobalFunction("XmlNode@ XmlParseFile(const string& file)", asFUNCTION(XmlParseFile), asCALL_CDECL);
    engine->RegisterGlobalFunction("XmlNode@ XmlParse(const string& str)", asFUNCTION(XmlParse), asCALL_CDECL);
    engine->RegisterGlobalFunction(
        "bool XmlWriteFile(const XmlNode& in xml,const string& file,bool sortAttributes=false)",
        asFUNCTION(XmlWriteFile), asCALL_CDECL);
    engine->RegisterGlobalFunction("bool XmlWrite(const XmlNode& in xml,string& out str,bool sortAttributes=false)",
                                   asFUNCTION(XmlWrite), asCALL_CDECL);
}

} // namespace Tessik::AngelScriptEngine
