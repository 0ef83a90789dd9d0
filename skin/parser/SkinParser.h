// The skin parser: reads TUIML documents with Xerces' SAX2 reader, runs the preprocessor (variables,
// includes, definitions, templates, repeats) and hands every other element to the command registered for its
// tag. It knows nothing of what the tags mean: its callers decide the vocabulary by what they register.
#pragma once

#include "core/CharString.h"
#include "core/HashMap.h"
#include "core/MessageLog.h"
#include "serialization/NamedAttributes.h"
#include "skin/parser/ParsedTemplate.h"
#include "skin/parser/ParserElementHandler.h"
#include "skin/parser/PreprocessorState.h"

#include <xercesc/sax2/DefaultHandler.hpp>

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class SAX2XMLReader;
XERCES_CPP_NAMESPACE_END

namespace Tessik::AppEngine {

class IPreprocessorScriptEngine;

// The attribute set of an element read from a document.
class CXMLNamedAttributes : public Containers::CNamedAttributes
{
public:
    // Both texts arrive as UTF-16 from the reader and are stored as UTF-8.
    void SetXmlValue(const XMLCh* name, const XMLCh* value);
};

class CSkinParser : public xercesc::DefaultHandler, public virtual IParserElementHandler
{
public:
    explicit CSkinParser(Core::IMessageLog& log);
    CSkinParser(const CSkinParser&) = delete;
    CSkinParser& operator=(const CSkinParser&) = delete;
    ~CSkinParser() override;

    // The added operations of the parser, in this order.
    virtual bool CallElementHandler(const char* tag, Containers::INamedAttributes& attributes, bool& handled);
    virtual bool CallElementEndHandler(const char* tag, bool& handled);

    // The parser owns the command from the call on; a command registered before for the tag is destroyed.
    // A null tag destroys the command and gives false.
    bool RegisterElementHandler(const char* tag, ElementStartCommand* command);
    bool RegisterElementEndHandler(const char* tag, ElementEndCommand* command);
    // The tags that have a start handler now, sorted: what a document may use after the registrations so far.
    std::vector<std::string> GetElementTags() const;
    // Leaves only the directives registered.
    void Reset();
    // The tag the document's first element must have; empty: no check.
    void SetRootElementName(const char* name);
    // Whether elements without a handler are reported (as information); on at construction.
    void SetReportUnknownElements(bool report);

    // Each reads one whole document: prepare, read, finish. What the preprocessor learnt is gone afterwards;
    // handlers and settings stay. False when the document cannot be read, its root is wrong or any handler
    // failed.
    [[nodiscard]] bool ParseFile(const char* path);
    [[nodiscard]] bool ParseString(const char* text);

    const char* GetCurrentFile() const;
    const char* GetCurrentFolder() const;
    void SetCurrentFolder(const char* folder);
    // Also sets "_FILE_" and "_DIR_".
    void SetCurrentFile(const char* path);
    // 0 when no document is being read.
    int GetCurrentLine() const;
    // The element the reader started or ended last (replays do not change it).
    const char* GetCurrentElementName() const;
    // The elements the current read has produced (REPEATs, templates and replays included), and whether it
    // went over its bound and refuses every further element.
    long long GetProducedElementCount() const { return m_producedElements; }
    bool IsOverLimit() const { return m_overLimit; }
    // Asked of the file system once per path, then cached for the parser's life.
    bool IsExistingFile(const char* path);

    // Preprocessor variables: set for the next parse; cleared at the end of every parse.
    void SetVariable(const char* name, const char* value);
    const Containers::IConstNamedAttributes& GetVariables() const;
    // A new state owned by the caller: flags of CPreprocessorState (file and folder, variables, templates,
    // definitions).
    CPreprocessorState* ClonePreprocessorState(int flags) const;
    void ImportPreprocessorState(const CPreprocessorState& state);
    // A new[] text: the parameters of the innermost replay and then the variables substituted.
    char* PreprocessText(const char* text) const;
    void PreprocessText(const char* text, char*& result) const;

    // From the next element on, captures everything up to the end of the element being handled instead of
    // executing it. The target is the caller's and comes back from EndRecording.
    void BeginRecording(void* target);
    // The capture (owned by the caller, a template named "RecordedContent") or null.
    IParsedTemplate* EndRecording(void*& target);

    // Attribute readers that use the current folder, the file cache or the formula support.
    // An empty text stores 0; a whole integer, else a constant formula truncated; false (and a message) when
    // the text is neither.
    bool ReadIntAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, int& value);
    // An absent or empty value leaves the number; a whole number, else a constant formula.
    bool ReadDoubleAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, double& value);
    bool GetNumberOrFormulaAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                                     double& value);
    // New[] paths, or null.
    char* GetFilePathAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                               const char* suffix = nullptr, const char* fileNameSuffix = nullptr);
    char* FindFileAttribute(const Containers::IConstNamedAttributes& attributes, const std::vector<const char*>& parts);
    char* FindFileAttributeWithSuffixes(const Containers::IConstNamedAttributes& attributes,
                                        const std::vector<const char*>& parts,
                                        const std::vector<const char*>& suffixes);

    // The dispatchers: elements from the reader and from replays come here.
    bool StartElement(const char* tag, Containers::INamedAttributes& attributes) override;
    bool EndElement(const char* tag) override;

    // SAX callbacks.
    void setDocumentLocator(const xercesc::Locator* const locator) override;
    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const xercesc::Attributes& attrs) override;
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override;
    xercesc::InputSource* resolveEntity(const XMLCh* const publicId, const XMLCh* const systemId) override;
    void warning(const xercesc::SAXParseException& exc) override;
    void error(const xercesc::SAXParseException& exc) override;
    void fatalError(const xercesc::SAXParseException& exc) override;

protected:
    Core::IMessageLog& GetMessageLog() const { return m_log; }

private:
    struct CRepeatSettings
    {
        int count = 0;
        int start = 0;
        Core::CCharString indexList;
        Core::CCharString indexName;
        bool recording = false;
    };

    void RegisterDirectives();
    void ClearElementHandlers();
    void PrepareParse();
    void FinishParse();
    void EndRead();
    void SetBuiltInVariables();
    bool ParseDocumentFile(const char* path);
    bool ParseDocumentString(const char* text);
    bool RunReader(const void* file, const char* text);
    bool DispatchStart(const char* tag, Containers::INamedAttributes& attributes, int definitionDepth, bool& refused);
    bool DispatchEnd(const char* tag, int definitionDepth);
    bool CheckRoot(const char* tag, const Containers::IConstNamedAttributes& attributes);
    bool InvokeTemplate(IParsedTemplate& parsedTemplate, const char* tag,
                        const Containers::IConstNamedAttributes& attributes);
    void FinishInvocation();
    void PopLocalVariables();
    void LogMessage(int type, const char* text);
    void LogException(int type, const char* prefix, const xercesc::SAXParseException& exc);
    bool EvaluateFormula(const char* text, double& value) const;
    // "<place>:'<text>' is an invalid formula."; false.
    bool LogInvalidFormula(const Core::CCharString& place, const char* text);
    char* TryParts(const Containers::IConstNamedAttributes& attributes, const std::vector<const char*>& parts,
                   std::size_t count);

    // Directives.
    bool OnInclude(const Containers::IConstNamedAttributes& attributes);
    bool OnIncludeOnce(const Containers::IConstNamedAttributes& attributes);
    bool IncludeFile(const Containers::IConstNamedAttributes& attributes, const char* path);
    bool OnDefine(const Containers::IConstNamedAttributes& attributes);
    bool OnDefineEnd();
    bool OnUndefine(const Containers::IConstNamedAttributes& attributes);
    bool OnUndefineEnd();
    bool OnTemplate(const Containers::IConstNamedAttributes& attributes);
    bool OnTemplateEnd();
    bool OnTemplateUnload(const Containers::IConstNamedAttributes& attributes);
    bool OnVariable(const Containers::IConstNamedAttributes& attributes);
    bool OnLocalVariable(const Containers::IConstNamedAttributes& attributes);
    bool OnRepeat(const Containers::IConstNamedAttributes& attributes);
    // Logs the error and stops the parse.
    void ReportLimit(const Core::CCharString& limit, const char* before, const char* after);
    bool OnRepeatEnd();
    bool ReturnTrue();

    bool m_reportUnknownElements = true;
    CPreprocessorState m_state;
    Containers::THashMap<bool> m_existingFiles;
    Containers::THashMap<std::unique_ptr<ElementStartCommand>> m_startHandlers;
    Containers::THashMap<std::unique_ptr<ElementEndCommand>> m_endHandlers;
    Core::IMessageLog& m_log;
    bool m_success = true;
    Core::CCharString m_currentElementName;
    bool m_rootSeen = false;
    CTemplateParser m_repeatRecorder;
    CRepeatSettings m_repeat;
    std::unique_ptr<CTemplateParser> m_recordingParser;
    void* m_recordingTarget = nullptr;
    int m_recordingDepth = 0;
    bool m_defineMode = false;
    bool m_undefineMode = false;
    bool m_templateRecording = false;
    xercesc::SAX2XMLReader* m_reader = nullptr;
    const xercesc::Locator* m_locator = nullptr;
    Core::CCharString m_rootElementName;
    std::set<Core::CCharString> m_includedOnce;
    std::deque<std::unique_ptr<IParsedTemplateInstance>> m_pendingInvocations;
    std::vector<IParsedTemplateInstance*> m_instanceStack;
    std::deque<std::pair<int, Core::CCharString>> m_localVariables;
    int m_elementDepth = 0;
    std::unique_ptr<IPreprocessorScriptEngine> m_scriptEngine;
    // Starts refused by the root check, so that their ends are not dispatched either.
    std::vector<bool> m_refusedStarts;
    int m_includeDepth = 0;
    bool m_parsing = false;
    // The bounds of one parse: nesting in the documents, elements produced, and whether one was passed.
    int m_documentDepth = 0;
    long long m_producedElements = 0;
    bool m_overLimit = false;
};

} // namespace Tessik::AppEngine
