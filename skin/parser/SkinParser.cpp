/*
 * Reads skin XML and turns its elements into calls on registered handlers. SAX callbacks and
 * replayed templates both enter at StartElement and EndElement, whose dispatch either records the
 * element, applies a definition, expands a template or runs the handler for its tag. The
 * directives (INCLUDE, DEFINE, TEMPLATE, VARIABLE, REPEAT and their kin) are ordinary handlers in
 * the same registry, and they switch the mode flags that the dispatch tests. Starts and ends must
 * stay paired, because element depth, refused starts, pending invocations and local variables are
 * all unwound by the matching end. Each parse runs between PrepareParse and FinishParse, and the
 * latter empties the variables, definitions and templates.
 */
#include "skin/parser/SkinParser.h"

#include "core/CStringUtils.h"
#include "core/FilePath.h"
#include "core/FileSystem.h"
#include "core/WideStringBuffer.h"
#include "math/FormulaParser.h"
#include "math/FormulaSyntax.h"
#include "platform/kernel/FileSystem.h"
#include "skin/parser/PreprocessorScriptEngine.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace Tessik::AppEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;
using Containers::INamedAttributes;
using Core::CCharString;

namespace {

// An include deeper than this is taken for a file that includes itself.
constexpr int kMaxIncludeDepth = 64;
// A definition chain longer than this is taken for a cycle of definitions.
constexpr int kMaxDefinitionDepth = 64;
// The instance count at which a template refuses further invocations; it stops a template that
// keeps invoking itself from its own body.
constexpr int kMaxTemplateInstances = 128;
// Bounds that keep a hostile or mistaken skin from hanging its reader (and the host that waits for it): the
// elements one parse may produce through REPEATs and templates, one REPEAT's count, the document's nesting.
constexpr long long kMaxProducedElements = 100000;
// A REPEAT above this count is reported and repeats nothing; it is not cut down to the bound.
constexpr int kMaxRepeatCount = 100000;
// Counted over the whole parse: an included document goes on from the depth of the element that
// included it.
constexpr int kMaxElementDepth = 512;

// Thrown from the reader's callbacks to stop a document at once; the reason is logged before.
struct CReadStopped
{};

// The library is set up once per process and shut down at exit. Null when it is ready, else why it is not.
const char* InitialiseXmlLibrary()
{
    struct CXmlLibrary
    {
        // Every exception ends here as a text in failure. One that left the constructor would
        // leave the static below uninitialised, and the next call would try the setup again.
        CXmlLibrary()
        {
            try {
                xercesc::XMLPlatformUtils::Initialize("en_US");
                initialised = true;
            } catch (const xercesc::XMLException& exception) {
                failure = "The XML library could not be initialised: ";
                failure.append(FromXmlText(exception.getMessage()));
            } catch (...) {
                failure = "The XML library could not be initialised";
            }
        }
        ~CXmlLibrary()
        {
            if (initialised)
                xercesc::XMLPlatformUtils::Terminate();
        }
        // Before the library is up its transcoder is not: ASCII is all its messages hold here.
        static std::string FromXmlText(const XMLCh* text)
        {
            std::string narrow;
            for (; text != nullptr && *text != 0; ++text)
                narrow.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
            return narrow;
        }
        bool initialised = false;
        std::string failure;
    };
    // Never terminated: a model thread still running while the host exits parses until the end.
    static CXmlLibrary& library = *new CXmlLibrary;
    // The text belongs to the library object, which is never deleted, so the returned pointer
    // stays valid. A failed setup is not repeated: later calls return the same reason.
    return library.initialised ? nullptr : library.failure.c_str();
}

// The converted text lives in the local buffer, so it is copied into the result before the buffer
// goes.
CCharString FromXml(const XMLCh* text)
{
    System::CWideStringBuffer buffer;
    return CCharString(buffer.FromWideBuffered(text));
}

// Concatenates the half-open range from first to last and skips null parts. With the parts image,
// _on and _hi, the range 1 to 3 gives _on_hi, and an empty range gives an empty string.
CCharString Join(const std::vector<const char*>& parts, std::size_t first, std::size_t last)
{
    CCharString joined;
    for (std::size_t i = first; i < last; ++i)
        if (parts[i] != nullptr)
            joined.Append(parts[i]);
    return joined;
}

CCharString IntText(long long value)
{
    CCharString text;
    text.FormatInPlace("%lld", value);
    return text;
}

// Where a message points at: "Line <n>".
CCharString LinePlace(int line)
{
    CCharString text;
    text.FormatInPlace("Line %d", line);
    return text;
}

// Both registries: the map owns its commands; a replaced one is destroyed, one that cannot be stored too.
template <class Command>
bool StoreCommand(Containers::THashMap<std::unique_ptr<Command>>& map, const char* tag, Command* command)
{
    // Taken over before the checks, so a command refused for a null tag is still destroyed here.
    std::unique_ptr<Command> owned(command);
    if (tag == nullptr || !owned)
        return false;
    auto it = map.find(tag);
    if (it != map.end()) {
        // The key already in the map stays and just the command changes, so no second copy of the
        // tag is made.
        it->second = std::move(owned);
        return true;
    }
    // The map keeps its own copy of the tag, since the caller's text may go away. The map does not
    // free that copy itself, which is why the registries are emptied through DeleteKeysAndClear.
    map.emplace(Core::StrDuplicate(tag), std::move(owned));
    return true;
}

using StartCommand = Core::TArgReturnCommand<CSkinParser, bool, const IConstNamedAttributes&>;
using EndCommand = Core::TReturnCommand<CSkinParser, bool>;

} // namespace

// Name and value each get a buffer of their own, so that both converted texts are still readable
// when SetValue receives them.
void CXMLNamedAttributes::SetXmlValue(const XMLCh* name, const XMLCh* value)
{
    System::CWideStringBuffer names;
    System::CWideStringBuffer values;
    SetValue(names.FromWideBuffered(name), values.FromWideBuffered(value));
}

// ---- Construction and registries

CSkinParser::CSkinParser(Core::IMessageLog& log) : m_state(&log), m_log(log), m_repeatRecorder("REPEAT", "", &log)
{
    InitialiseXmlLibrary();
    Containers::PrepareHashMap(m_existingFiles, 64);
    Containers::PrepareHashMap(m_startHandlers, 64);
    Containers::PrepareHashMap(m_endHandlers, 64);
    RegisterDirectives();
}

CSkinParser::~CSkinParser()
{
    // Open template instances go first: they were created with a reference to this parser and
    // point at templates held in its state.
    EndRead();
    ClearElementHandlers();
    CoreUtilities::DeleteKeysAndClear(m_existingFiles);
}

// Takes ownership of the command, also when it returns false. Registering a tag again destroys the
// earlier command, so a handler must not replace the registration of its own tag while it runs.
bool CSkinParser::RegisterElementHandler(const char* tag, ElementStartCommand* command)
{
    return StoreCommand(m_startHandlers, tag, command);
}

bool CSkinParser::RegisterElementEndHandler(const char* tag, ElementEndCommand* command)
{
    return StoreCommand(m_endHandlers, tag, command);
}

// Returns copies in alphabetical order, so the result neither depends on the order of the hash map
// nor breaks when handlers are registered or cleared later.
std::vector<std::string> CSkinParser::GetElementTags() const
{
    std::vector<std::string> tags;
    tags.reserve(m_startHandlers.size());
    for (const auto& handler : m_startHandlers)
        tags.emplace_back(handler.first);
    std::sort(tags.begin(), tags.end());
    return tags;
}

void CSkinParser::ClearElementHandlers()
{
    CoreUtilities::DeleteKeysAndClear(m_startHandlers);
    CoreUtilities::DeleteKeysAndClear(m_endHandlers);
}

// Drops the handlers registered from outside as well and leaves just the built-in directives. It
// destroys the commands, so it must not be called from within a handler.
void CSkinParser::Reset()
{
    ClearElementHandlers();
    RegisterDirectives();
}

void CSkinParser::RegisterDirectives()
{
    struct Directive
    {
        const char* tag;
        bool (CSkinParser::*start)(const IConstNamedAttributes&);
        bool (CSkinParser::*end)();
    };
    // A null end means that no end handler is registered, which the dispatch treats as success.
    // Because the directives sit in the same map as other handlers, their tags also count as
    // reserved inside DEFINE.
    static const Directive directives[] = {
        {"INCLUDE", &CSkinParser::OnInclude, &CSkinParser::ReturnTrue},
        {"INCLUDE_ONCE", &CSkinParser::OnIncludeOnce, &CSkinParser::ReturnTrue},
        {"DEFINE", &CSkinParser::OnDefine, &CSkinParser::OnDefineEnd},
        {"UNDEFINE", &CSkinParser::OnUndefine, &CSkinParser::OnUndefineEnd},
        {"TEMPLATE", &CSkinParser::OnTemplate, &CSkinParser::OnTemplateEnd},
        {"TEMPLATE_UNLOAD", &CSkinParser::OnTemplateUnload, nullptr},
        {"VARIABLE", &CSkinParser::OnVariable, &CSkinParser::ReturnTrue},
        {"LOCAL_VARIABLE", &CSkinParser::OnLocalVariable, &CSkinParser::ReturnTrue},
        {"REPEAT", &CSkinParser::OnRepeat, &CSkinParser::OnRepeatEnd},
    };
    for (const Directive& directive : directives) {
        RegisterElementHandler(directive.tag, new StartCommand(this, directive.start));
        if (directive.end != nullptr)
            RegisterElementEndHandler(directive.tag, new EndCommand(this, directive.end));
    }
}

void CSkinParser::SetRootElementName(const char* name)
{
    // An empty name switches the root check off, and CheckRoot then accepts every element.
    m_rootElementName = name != nullptr ? name : "";
}

void CSkinParser::SetReportUnknownElements(bool report)
{
    m_reportUnknownElements = report;
}

// ---- Reading documents

bool CSkinParser::ParseFile(const char* path)
{
    Core::CCLocaleScope locale;
    const CFormulaReportScope formulaReports(&m_log);
    PrepareParse();
    System::CFilePath file(path != nullptr ? path : "");
    file.Normalize();
    // A relative path is resolved against the folder set before the call. FinishParse empties that
    // folder, so it has to be set again before the next relative path.
    if (!file.IsAbsolute())
        file.MakeAbsolute(GetCurrentFolder());
    file.Normalize();
    const std::unique_ptr<char[]> folder(file.GetParentFolder());
    // Set once from the outermost file. Includes do not change it, so a relative path inside an
    // included file is still resolved against the folder of the first file.
    m_state.SetCurrentFolder(folder.get());
    const bool result = ParseDocumentFile(file.GetPath());
    FinishParse();
    return result;
}

// Uses the current folder as the caller left it, for relative includes in the text. A null text
// gives false, but the state is still cleared by FinishParse.
bool CSkinParser::ParseString(const char* text)
{
    Core::CCLocaleScope locale;
    const CFormulaReportScope formulaReports(&m_log);
    PrepareParse();
    const bool result = ParseDocumentString(text);
    FinishParse();
    return result;
}

// Resets the flags and counters of the previous parse. Variables, definitions and templates are
// deliberately not touched here, so those set or imported before the parse are visible to the
// document.
void CSkinParser::PrepareParse()
{
    m_repeatRecorder.Clear();
    m_repeat = CRepeatSettings();
    m_includedOnce.clear();
    m_rootSeen = false;
    m_defineMode = false;
    m_undefineMode = false;
    m_templateRecording = false;
    m_elementDepth = 0;
    m_documentDepth = 0;
    m_producedElements = 0;
    m_overLimit = false;
    m_success = true;
    m_parsing = true;
    // Each parse gets a new engine, so nothing a script defined is carried into the next one.
    // Without a factory the pointer stays null, and the users of the engine have to test for that.
    m_scriptEngine.reset();
    if (IPreprocessorScriptEngineFactory* factory = GetPreprocessorScriptEngineFactory())
        m_scriptEngine.reset(factory->Create(m_log));
    // Comes last, so these values replace any that the caller set under the same names.
    SetBuiltInVariables();
}

void CSkinParser::SetBuiltInVariables()
{
    // The getter hands over an array through its argument; held frees it after the variable has
    // been set, and also copes with a folder that stayed null.
    auto setFolder = [this](const char* name, int (*get)(char*&)) {
        char* folder = nullptr;
        get(folder);
        const std::unique_ptr<char[]> held(folder);
        SetVariable(name, held.get());
    };
    SetVariable("_SYSTEM_TYPE_", "Linux");
    setFolder("_PROGRAM_FILES_PATH_", &System::GetProgramFilesFolder);
    setFolder("_PROGRAM_FILES_PATH_X86_", &System::GetProgramFilesX86Folder);
    setFolder("_PROGRAM_FILES_PATH_X64_", &System::GetProgramFilesX64Folder);
    setFolder("_USER_DOCUMENTS_PATH_", &System::GetDocumentsFolder);
#if defined(__x86_64__)
    SetVariable("_PROCESSOR_ARCHITECTURE_", "x64");
#elif defined(__i386__)
    SetVariable("_PROCESSOR_ARCHITECTURE_", "x86");
#elif defined(__aarch64__)
    SetVariable("_PROCESSOR_ARCHITECTURE_", "arm64");
#else
    SetVariable("_PROCESSOR_ARCHITECTURE_", "unknown");
#endif
}

void CSkinParser::FinishParse()
{
    // Before the templates are cleared: a pending instance still points at the template it was
    // made from.
    EndRead();
    // Everything the document or the caller put into the state goes here, so a second parse needs
    // its variables and imported templates to be supplied again.
    m_state.GetDefinitions().Clear();
    m_state.GetTemplates().Clear();
    m_repeatRecorder.Clear();
    m_repeat = CRepeatSettings();
    m_state.GetVariables().Clear();
    m_includedOnce.clear();
    m_rootSeen = false;
    m_defineMode = false;
    m_undefineMode = false;
    m_templateRecording = false;
    m_state.SetCurrentFolder("");
    m_elementDepth = 0;
    m_documentDepth = 0;
    m_producedElements = 0;
    m_overLimit = false;
    m_scriptEngine.reset();
    m_parsing = false;
}

// A read the library stopped early can leave invocations, local variables and a recording open: none reaches
// the next read (a recording's target stays with the handler that began it).
void CSkinParser::EndRead()
{
    m_recordingParser.reset();
    m_recordingTarget = nullptr;
    m_recordingDepth = 0;
    // The instances are owned here, while m_instanceStack holds plain pointers to them, so the two
    // must be emptied together.
    m_pendingInvocations.clear();
    m_instanceStack.clear();
    m_localVariables.clear();
    m_refusedStarts.clear();
}

// Reads one file, outermost or included, and puts the previous file and locator back afterwards,
// so that messages and the _FILE_ and _DIR_ variables of the including document are right again
// once the include is done.
bool CSkinParser::ParseDocumentFile(const char* path)
{
    // A copy, because SetCurrentFile below replaces the text that GetCurrentFile points at.
    const CCharString keptFile(GetCurrentFile());
    const xercesc::Locator* keptLocator = m_locator;
    // The old locator describes the outer document. Until the new reader supplies its own,
    // GetCurrentLine gives 0 rather than a line of the wrong file.
    m_locator = nullptr;
    SetCurrentFile(path);
    const CCharString file(GetCurrentFile());
    bool result = false;
    if (!IsExistingFile(file.GetCString())) {
        CCharString text(file);
        text.Append(": file does not exist");
        LogMessage(Core::IMessageLog::Error, text.GetCString());
    } else {
        result = RunReader(file.GetCString(), nullptr);
    }
    SetCurrentFile(keptFile.GetCString());
    m_locator = keptLocator;
    return result;
}

// Leaves the current file alone, so messages about inline INCLUDE content name the file that holds
// it, with line numbers counted inside the content.
bool CSkinParser::ParseDocumentString(const char* text)
{
    if (text == nullptr)
        return false;
    const xercesc::Locator* keptLocator = m_locator;
    m_locator = nullptr;
    const bool result = RunReader(nullptr, text);
    m_locator = keptLocator;
    return result;
}

// Parses either a file or a text: file is the path as a char string, or null when text holds the
// document. It is entered again for each include, while the outer reader waits inside its
// startElement callback.
bool CSkinParser::RunReader(const void* file, const char* text)
{
    // A file that includes itself gets here with the depth raised by one each time; the 65th
    // nested read is refused before anything is opened.
    if (m_includeDepth >= kMaxIncludeDepth) {
        CCharString message(file != nullptr ? static_cast<const char*>(file) : "INCLUDE content");
        message.Append(": includes nested more than ");
        message.Append(IntText(kMaxIncludeDepth));
        message.Append(" levels deep (does a file include itself?)");
        LogMessage(Core::IMessageLog::Error, message.GetCString());
        return false;
    }
    if (const char* failure = InitialiseXmlLibrary()) {
        LogMessage(Core::IMessageLog::Error, failure);
        return false;
    }
    // Read whole first, as a regular file only: a FIFO or a device would block the reader.
    std::string content;
    if (file != nullptr) {
        std::string error;
        if (!Platform::ReadRegularFile(static_cast<const char*>(file), content, error)) {
            CCharString message(static_cast<const char*>(file));
            message.Append(": ");
            message.Append(error.c_str());
            LogMessage(Core::IMessageLog::Error, message.GetCString());
            return false;
        }
    }
    // Every nested read creates its own reader, since a Xerces reader cannot start a second parse
    // while one is running. The outer one is remembered here and put back at the end.
    xercesc::SAX2XMLReader* previous = m_reader;
    bool result = false;
    ++m_includeDepth;
    try {
        // Declared first: the reader must not outlive the limits it was given.
        xercesc::SecurityManager security;
        std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
        // Nothing outside the document is ever read: no DTD, no external entity, no network.
        reader->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
        // The security manager limits how far entities declared inside the document may expand.
        reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &security);
        reader->setContentHandler(this);
        reader->setErrorHandler(this);
        reader->setEntityResolver(this);
        m_reader = reader.get();
        if (file != nullptr) {
            System::CWideStringBuffer wide;
            // The source does not adopt the buffer (the last argument is false), so content has to
            // live until parse returns. The path serves just as the system id.
            xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(content.data()), content.size(),
                                              wide.ToWide(static_cast<const char*>(file)), false);
            reader->parse(source);
        } else {
            static const XMLCh kNoSystemId[] = {0};
            xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text), std::strlen(text), kNoSystemId,
                                              false);
            reader->parse(source);
        }
        // m_success covers the whole parse, so an include also reports false when something before
        // it has already failed.
        result = m_success;
    } catch (const CReadStopped&) {
    } catch (const xercesc::OutOfMemoryException&) {
        LogMessage(Core::IMessageLog::Error, "Out of memory");
    } catch (...) {
        LogMessage(Core::IMessageLog::Error, "Internal error");
    }
    // Reached on every path, because the handlers above let no exception through. Otherwise the
    // depth would stay raised and m_reader would point at a destroyed reader.
    --m_includeDepth;
    m_reader = previous;
    return result;
}

// ---- SAX callbacks

void CSkinParser::setDocumentLocator(const xercesc::Locator* const locator)
{
    m_locator = locator;
}

void CSkinParser::startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                               const xercesc::Attributes& attrs)
{
    // Replayed elements cannot throw, they are merely refused once the limit is hit. The exception
    // starts at the next callback of the reader and is caught in RunReader; an including document
    // then stops in the same way at its own next callback.
    if (m_overLimit)
        throw CReadStopped();
    // Counts the elements open in the XML itself, unlike m_elementDepth, which follows the
    // dispatched elements and decides how long local variables live.
    if (++m_documentDepth > kMaxElementDepth) {
        ReportLimit(IntText(kMaxElementDepth), "Elements nested more than ", " levels deep");
        throw CReadStopped();
    }
    // A copy: an INCLUDE handled below reads further elements into the current name.
    const CCharString name(FromXml(qname));
    m_currentElementName = name;
    CXMLNamedAttributes attributes;
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i)
        attributes.SetXmlValue(attrs.getQName(i), attrs.getValue(i));
    StartElement(name.GetCString(), attributes);
}

void CSkinParser::endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname)
{
    if (m_overLimit)
        throw CReadStopped();
    --m_documentDepth;
    const CCharString name(FromXml(qname));
    m_currentElementName = name;
    EndElement(name.GetCString());
}

xercesc::InputSource* CSkinParser::resolveEntity(const XMLCh* const, const XMLCh* const)
{
    // External entities and DTDs read as empty documents: skins never fetch anything from outside.
    static const XMLByte kEmpty[] = {0};
    static const XMLCh kNoSystemId[] = {0};
    // The reader takes ownership of the returned source and deletes it.
    return new xercesc::MemBufInputSource(kEmpty, 0, kNoSystemId, false);
}

// The prefix is a format with one %d for the line number. The file name is shortened when it
// begins with the current folder: with the folder /skins/a/ the file /skins/a/main.xml is shown as
// main.xml.
void CSkinParser::LogException(int type, const char* prefix, const xercesc::SAXParseException& exc)
{
    CCharString text;
    text.FormatInPlace(prefix, static_cast<int>(exc.getLineNumber()));
    text.Append(FromXml(exc.getMessage()));
    text.Append(" (");
    const CCharString folder(GetCurrentFolder());
    const char* current = GetCurrentFile();
    if (!folder.IsEmpty() && std::strncmp(current, folder.GetCString(), folder.GetLength()) == 0)
        text.Append(current + folder.GetLength());
    else
        text.Append(current);
    text.Append(")");
    LogMessage(type, text.GetCString());
}

// Logged without touching m_success, so warnings alone do not make a parse fail.
void CSkinParser::warning(const xercesc::SAXParseException& exc)
{
    LogException(Core::IMessageLog::Warning, "%d: ", exc);
}

void CSkinParser::error(const xercesc::SAXParseException& exc)
{
    m_success = false;
    LogException(Core::IMessageLog::Error, "line %d: ", exc);
}

void CSkinParser::fatalError(const xercesc::SAXParseException& exc)
{
    m_success = false;
    LogException(Core::IMessageLog::Error, "Fatal error line %d: ", exc);
}

// ---- Dispatch

void CSkinParser::ReportLimit(const CCharString& limit, const char* before, const char* after)
{
    // Besides logging, this sets m_overLimit, which stays set until the parse ends. The callers
    // test that flag first, so the limit is reported once and not for every further element.
    CCharString text(before);
    text.Append(limit);
    text.Append(after);
    LogMessage(Core::IMessageLog::Error, text.GetCString());
    m_overLimit = true;
    m_success = false;
}

// The entry for elements from the reader and from replays alike. Each call pushes exactly one
// entry on m_refusedStarts, also over the limit, so that EndElement can pop one for each end.
bool CSkinParser::StartElement(const char* tag, INamedAttributes& attributes)
{
    // Counts every start, including those that are just recorded. A REPEAT of 1000 passes over 50
    // elements adds 50 when recorded and 50000 when replayed.
    if (!m_overLimit && ++m_producedElements > kMaxProducedElements)
        ReportLimit(IntText(kMaxProducedElements), "The skin produces more than ",
                    " elements (a REPEAT or TEMPLATE that expands without end?)");
    if (m_overLimit) {
        m_refusedStarts.push_back(true);
        return false;
    }
    bool refused = false;
    const bool result = DispatchStart(tag, attributes, 0, refused);
    // Pushed after the dispatch: a template replay that stops at its inner content leaves the starts of its
    // open elements below this one, and their ends come after this element's end.
    m_refusedStarts.push_back(refused);
    return result;
}

// An end whose start was refused is swallowed: no handler saw the start, and the depth was not
// raised for it.
bool CSkinParser::EndElement(const char* tag)
{
    bool refused = false;
    if (!m_refusedStarts.empty()) {
        refused = m_refusedStarts.back();
        m_refusedStarts.pop_back();
    }
    if (refused)
        return true;
    return DispatchEnd(tag, 0);
}

// Tries the modes in a fixed order. Recording for REPEAT comes first, so its body is kept exactly
// as written, with variables and definitions resolved at replay and not now. Root check,
// definitions, templates and handlers follow only when no directive is collecting elements.
bool CSkinParser::DispatchStart(const char* tag, INamedAttributes& attributes, int definitionDepth, bool& refused)
{
    bool result = true;
    if (m_repeat.recording) {
        m_repeatRecorder.StartElement(tag, attributes);
    } else if (m_defineMode) {
        // Counted although no handler runs, since DispatchEnd lowers the depth for every end
        // inside DEFINE as well.
        ++m_elementDepth;
        // Any tag with a start handler is reserved, whether it is a directive or was registered
        // from outside. What counts is the registry at this moment.
        if (m_startHandlers.find(tag) != m_startHandlers.end()) {
            CCharString text(tag);
            text.Append(": you cannot redefine reserved elements. Please choose another name for your definition");
            LogMessage(Core::IMessageLog::Error, text.GetCString());
            result = false;
        } else {
            // Variables are resolved when the definition is made, so changing a variable later
            // does not alter the defaults stored here.
            m_state.GetVariables().SubstituteInAttributes(attributes, '$');
            m_state.GetDefinitions().Define(tag, attributes);
        }
    } else if (m_templateRecording) {
        m_state.GetTemplates().StartElement(tag, attributes);
    } else if (m_undefineMode) {
        ++m_elementDepth;
        m_state.GetDefinitions().Undefine(tag);
    } else if (!CheckRoot(tag, attributes)) {
        refused = true;
        result = false;
    } else if (const char* base = m_state.GetDefinitions().ApplyDefinition(tag, attributes)) {
        // Two definitions that name each other as base would recurse forever; the chain is cut at
        // 64 steps.
        if (definitionDepth >= kMaxDefinitionDepth) {
            CCharString text(tag);
            text.Append(": definitions nested too deeply (do two definitions refer to each other?)");
            LogMessage(Core::IMessageLog::Error, text.GetCString());
            result = false;
        } else {
            // A copy: the re-dispatched element may change the definitions.
            const CCharString baseType(base);
            // Dispatched again under the base tag with the attributes as they now stand. The base
            // may itself be a definition, a template or a handled element. A failure further down
            // is noted in m_success there.
            DispatchStart(baseType.GetCString(), attributes, definitionDepth + 1, refused);
        }
    } else {
        // Done after all definitions have been applied, so values that came from a definition are
        // substituted too, before a template, a recording or a handler receives them.
        m_state.GetVariables().SubstituteInAttributes(attributes, '$');
        if (CTemplateRootNode* found = m_state.GetTemplates().FindTemplate(tag)) {
            result = InvokeTemplate(*found, tag, attributes);
        } else if (m_recordingParser && m_recordingDepth >= 0) {
            // Templates are looked up before this branch, so a recording holds the elements a
            // template expands to and not its invocation. The depth counts the elements open
            // inside the recording and lets DispatchEnd recognise the end that closes it.
            ++m_recordingDepth;
            m_recordingParser->StartElement(tag, attributes);
        } else {
            ++m_elementDepth;
            bool handled = false;
            result = CallElementHandler(tag, attributes, handled);
        }
    }
    if (!result)
        m_success = false;
    return result;
}

// Mirrors DispatchStart: each branch undoes what the matching start did. Definitions and templates
// are looked up anew by tag, so the end follows what they are now, not what they were at the
// start.
bool CSkinParser::DispatchEnd(const char* tag, int definitionDepth)
{
    bool result = true;
    const char* base = nullptr;
    // Nested REPEATs are recorded like any other element. The end that finds the nesting count at
    // 0 belongs to the REPEAT that began the recording, and it goes on to its handler.
    if (m_repeat.recording && !(Core::StrEquals(tag, "REPEAT") && m_repeatRecorder.GetNestingCount() == 0)) {
        m_repeatRecorder.EndElement(tag);
    } else if (m_templateRecording &&
               !(Core::StrEquals(tag, "TEMPLATE") && m_state.GetTemplates().GetNestingCount() == 0)) {
        m_state.GetTemplates().EndElement(tag);
    } else if (!m_defineMode && !m_undefineMode && definitionDepth < kMaxDefinitionDepth &&
               (base = m_state.GetDefinitions().GetBaseType(tag)) != nullptr) {
        const CCharString baseType(base);
        DispatchEnd(baseType.GetCString(), definitionDepth + 1);
    } else if (!m_defineMode && !m_undefineMode && m_state.GetTemplates().FindTemplate(tag) != nullptr) {
        // Only outside DEFINE and UNDEFINE: there a template's name was a definition, not an invocation.
        FinishInvocation();
    } else if (m_recordingParser && m_recordingDepth > 0) {
        // At depth 0 the end belongs to the element whose start handler began the recording, so it
        // falls through to that element's end handler, which can then call EndRecording.
        --m_recordingDepth;
        m_recordingParser->EndElement(tag);
    } else {
        // Inside DEFINE and UNDEFINE the other elements are mere names whose start handlers never
        // ran, so their end handlers must not run either. Just the end of the directive itself is
        // passed on.
        const bool passOn = m_defineMode     ? Core::StrEquals(tag, "DEFINE")
                            : m_undefineMode ? Core::StrEquals(tag, "UNDEFINE")
                                             : true;
        if (passOn) {
            bool handled = false;
            result = CallElementEndHandler(tag, handled);
        }
        if (m_elementDepth > 0)
            --m_elementDepth;
        // After the depth was lowered, so that variables local to the closed element are now above
        // it and get removed.
        PopLocalVariables();
    }
    if (!result)
        m_success = false;
    return result;
}

// Checks the first dispatched element of the parse against the expected root name and refuses that
// name afterwards. The flag holds for the whole parse, so an included document must not use the
// root name again. Recorded elements are not checked until they are replayed.
bool CSkinParser::CheckRoot(const char* tag, const IConstNamedAttributes& attributes)
{
    if (m_rootElementName.IsEmpty())
        return true;
    if (!m_rootSeen) {
        m_rootSeen = true;
        if (m_rootElementName != tag) {
            CCharString text("Invalid file: root element must be '");
            text.Append(m_rootElementName);
            text.Append("'");
            LogMessage(Core::IMessageLog::Error, text.GetCString());
            return false;
        }
        // Loaded while the root is being checked, before any other element is dispatched, so
        // scripts in VARIABLE elements can rely on it. A missing engine is just a warning here.
        std::unique_ptr<char[]> script(GetFilePathAttribute(attributes, "build_time_script_include"));
        if (script) {
            if (m_scriptEngine) {
                m_scriptEngine->AddScriptFile(script.get(), m_log);
                m_scriptEngine->Build(m_log);
            } else {
                CCharString text("build_time_script_include: no script engine is installed, '");
                text.Append(script.get());
                text.Append("' is not loaded");
                LogMessage(Core::IMessageLog::Warning, text.GetCString());
            }
        }
        return true;
    }
    if (m_rootElementName == tag) {
        CCharString text("Invalid file: '");
        text.Append(m_rootElementName);
        text.Append("' is reserved for root element");
        LogMessage(Core::IMessageLog::Error, text.GetCString());
        return false;
    }
    return true;
}

// An unknown tag is not an error: it gives true, with a message if SetReportUnknownElements asked
// for one, and its children are dispatched as usual.
bool CSkinParser::CallElementHandler(const char* tag, INamedAttributes& attributes, bool& handled)
{
    auto it = tag != nullptr ? m_startHandlers.find(tag) : m_startHandlers.end();
    if (it != m_startHandlers.end()) {
        handled = true;
        return it->second->Execute(attributes);
    }
    handled = false;
    if (m_reportUnknownElements) {
        CCharString text("Skipping '");
        text.Append(tag);
        text.Append("': unknown tag");
        LogMessage(Core::IMessageLog::Information, text.GetCString());
    }
    return true;
}

bool CSkinParser::CallElementEndHandler(const char* tag, bool& handled)
{
    auto it = tag != nullptr ? m_endHandlers.find(tag) : m_endHandlers.end();
    if (it != m_endHandlers.end()) {
        handled = true;
        return it->second->Execute();
    }
    handled = false;
    return true;
}

// ---- Templates

bool CSkinParser::InvokeTemplate(IParsedTemplate& parsedTemplate, const char* tag,
                                 const IConstNamedAttributes& attributes)
{
    if (parsedTemplate.GetInstanceCount() >= kMaxTemplateInstances) {
        CCharString text("Recursion detected: '");
        text.Append(tag);
        text.Append(" has been recursively instantiated more than 128 times.");
        LogMessage(Core::IMessageLog::Warning, text.GetCString());
        // A placeholder for the refused invocation. The element's end still arrives and pops one
        // entry; without this it would finish the invocation around it.
        m_pendingInvocations.push_back(nullptr);
        return false;
    }
    // Gives the body a level of its own, so local variables set directly in the template are
    // dropped with it.
    ++m_elementDepth;
    std::unique_ptr<IParsedTemplateInstance> instance(parsedTemplate.CreateInstance(attributes, *this));
    // The null marks where a template begins. PreprocessText looks no further down than the last
    // marker, so a body sees its own parameters and not those of the template that invoked it.
    m_instanceStack.push_back(nullptr);
    m_instanceStack.push_back(instance.get());
    // True means the body was replayed to its end. Otherwise it stopped at its inner content, and
    // both entries stay on the stack while the element's children are read.
    if (instance->Continue()) {
        m_instanceStack.resize(m_instanceStack.size() - 2);
        instance.reset();
    }
    // Elements the body left open keep their levels. Invoked at depth 3, a body that stops inside
    // one open element leaves the depth at 4, so a local variable recorded at 4 survives until
    // that element's end brings it back to 3.
    --m_elementDepth;
    PopLocalVariables();
    // An instance that stopped at its inner content stays pending until the element's end.
    m_pendingInvocations.push_back(std::move(instance));
    return true;
}

void CSkinParser::FinishInvocation()
{
    if (m_pendingInvocations.empty())
        return;
    const std::unique_ptr<IParsedTemplateInstance> instance = std::move(m_pendingInvocations.back());
    m_pendingInvocations.pop_back();
    if (instance == nullptr)
        return;
    // Replays what follows the inner content, with the instance still on the stack so that its
    // parameters can be substituted.
    instance->Continue();
    for (std::size_t i = m_instanceStack.size(); i-- > 0;) {
        if (m_instanceStack[i] != instance.get())
            continue;
        // The marker pushed by InvokeTemplate lies directly below the instance and leaves with it.
        // The instance is searched for from the top and not assumed to be the last entry.
        const std::size_t first = i > 0 && m_instanceStack[i - 1] == nullptr ? i - 1 : i;
        m_instanceStack.erase(m_instanceStack.begin() + static_cast<std::ptrdiff_t>(first),
                              m_instanceStack.begin() + static_cast<std::ptrdiff_t>(i + 1));
        break;
    }
}

bool CSkinParser::OnTemplate(const IConstNamedAttributes& attributes)
{
    // Set whatever BeginTemplate returns, so the body of a rejected template is still swallowed up
    // to its end and not dispatched as live elements.
    m_templateRecording = true;
    return m_state.GetTemplates().BeginTemplate(attributes);
}

bool CSkinParser::OnTemplateEnd()
{
    m_state.GetTemplates().EndTemplate();
    m_templateRecording = false;
    return true;
}

bool CSkinParser::OnTemplateUnload(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("template_id");
    if (Core::StrIsEmpty(id))
        return true;
    CTemplateRootNode* found = m_state.GetTemplates().FindTemplate(id);
    if (found == nullptr)
        return true;
    // A template with an instance on the stack is still being replayed, or waits for its inner
    // content; destroying it now would leave that instance pointing at freed memory.
    for (IParsedTemplateInstance* instance : m_instanceStack) {
        if (instance != nullptr && instance->GetTemplate() == found) {
            CCharString text(LinePlace(GetCurrentLine()));
            text.Append(":'");
            text.Append(id);
            text.Append(": TEMPLATE_UNLOAD directive ignored. Cannot undefine a template from within itself.");
            LogMessage(Core::IMessageLog::Warning, text.GetCString());
            return true;
        }
    }
    // Remove hands the template over, and it is destroyed when this pointer leaves the scope.
    const std::unique_ptr<IParsedTemplate> removed(m_state.GetTemplates().GetTemplates().Remove(id));
    return true;
}

// ---- Definitions

bool CSkinParser::OnDefine(const IConstNamedAttributes&)
{
    m_defineMode = true;
    return true;
}

bool CSkinParser::OnDefineEnd()
{
    m_defineMode = false;
    return true;
}

bool CSkinParser::OnUndefine(const IConstNamedAttributes&)
{
    m_undefineMode = true;
    return true;
}

bool CSkinParser::OnUndefineEnd()
{
    m_undefineMode = false;
    return true;
}

bool CSkinParser::ReturnTrue()
{
    return true;
}

// ---- Variables

void CSkinParser::SetVariable(const char* name, const char* value)
{
    m_state.GetVariables().SetValue(name, value);
}

const IConstNamedAttributes& CSkinParser::GetVariables() const
{
    return m_state.GetVariables();
}

// Takes the value from the first attribute present in the order script, formula, value. Setting a
// name that is already in use overwrites it and warns, unless override is true; the warning does
// not make the element fail.
bool CSkinParser::OnVariable(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (Core::StrIsEmpty(id)) {
        LogMessage(Core::IMessageLog::Error, "mandatory id for VARIABLE attribute empty or missing");
        return false;
    }
    const CCharString name(id);
    CNamedAttributes& variables = m_state.GetVariables();
    if (variables.GetValue(name.GetCString()) != nullptr && !attributes.IsTrue("override")) {
        CCharString text(name);
        text.Append(" variable already in use. New definition will overwrite previous one.");
        LogMessage(Core::IMessageLog::Warning, text.GetCString());
    }
    if (const char* script = attributes.GetValue("script")) {
        if (!m_scriptEngine) {
            // Replays into a parser that reads no document have no engine by design; only a parse without
            // an installed engine is worth a message.
            if (m_parsing) {
                CCharString text(name);
                text.Append(": no script engine is installed to evaluate the 'script' attribute");
                LogMessage(Core::IMessageLog::Warning, text.GetCString());
            }
            return false;
        }
        char* value = nullptr;
        const bool evaluated = m_scriptEngine->EvaluateToString(script, value, m_log);
        const std::unique_ptr<char[]> held(value);
        if (evaluated && held != nullptr)
            variables.SetValue(name.GetCString(), held.get());
        return evaluated;
    }
    const char* formula = attributes.GetValue("formula");
    if (formula == nullptr) {
        variables.SetValue(name.GetCString(), attributes.GetValue("value"));
        return true;
    }
    double x = 0.0;
    if (!EvaluateFormula(formula, x))
        return LogInvalidFormula(name, formula);
    CCharString value;
    // Whole results in the 32-bit range are written as integers: 6.0 becomes 6, while 2.5 and
    // 3000000000 go through DoubleToString. NaN fails the comparisons and takes that path too, so
    // the cast never sees a value it cannot hold.
    if (x >= std::numeric_limits<std::int32_t>::min() && x <= std::numeric_limits<std::int32_t>::max() &&
        x == std::trunc(x)) {
        value = IntText(static_cast<long long>(x));
    } else {
        Core::DoubleToString(x, value); // replays outside a parse come here too
    }
    variables.SetValue(name.GetCString(), value.GetCString());
    return true;
}

bool CSkinParser::OnLocalVariable(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    // Asked before OnVariable creates the name. A variable that existed already is not recorded as
    // local, so it keeps its new value after the enclosing element ends.
    const bool existed = id != nullptr && m_state.GetVariables().GetValue(id) != nullptr;
    const CCharString name(id != nullptr ? id : "");
    const bool result = OnVariable(attributes);
    if (!existed && !name.IsEmpty())
        m_localVariables.emplace_back(m_elementDepth - 1, name);
    return result;
}

// Entries are added at the back as elements are met, so the innermost scopes are last and the loop
// can stop at the first one still open.
void CSkinParser::PopLocalVariables()
{
    while (!m_localVariables.empty() && m_localVariables.back().first > m_elementDepth) {
        m_state.GetVariables().RemoveValue(m_localVariables.back().second.GetCString());
        m_localVariables.pop_back();
    }
}

// Substitutes the parameters of the innermost template and of the REPEATs running inside it, then
// the variables. With the stack null, A, null, B, R the search stops at the second null, so B and
// then R are applied and A is left out. The caller owns the returned array.
char* CSkinParser::PreprocessText(const char* text) const
{
    CCharString result(text != nullptr ? text : "");
    std::size_t first = 0;
    for (std::size_t i = m_instanceStack.size(); i-- > 0;)
        if (m_instanceStack[i] == nullptr) {
            first = i + 1;
            break;
        }
    for (std::size_t i = first; i < m_instanceStack.size(); ++i) {
        CCharString substituted;
        m_instanceStack[i]->SubstituteText(result.GetCString(), substituted);
        result = std::move(substituted);
    }
    m_state.GetVariables().SubstituteInText(result, '$');
    return result.Duplicate();
}

void CSkinParser::PreprocessText(const char* text, char*& result) const
{
    result = PreprocessText(text);
}

// Builds a separate state with just the parts the flags ask for; it has no log, and the caller
// owns it.
CPreprocessorState* CSkinParser::ClonePreprocessorState(int flags) const
{
    auto state = std::make_unique<CPreprocessorState>(nullptr);
    if ((flags & CPreprocessorState::CloneFileAndFolder) != 0) {
        state->SetCurrentFile(GetCurrentFile());
        state->SetCurrentFolder(GetCurrentFolder());
    }
    if ((flags & CPreprocessorState::CloneVariables) != 0)
        state->GetVariables().CopyFrom(m_state.GetVariables());
    if ((flags & CPreprocessorState::CloneTemplates) != 0)
        state->GetTemplates().CopyTemplates(m_state.GetTemplates());
    if ((flags & CPreprocessorState::CloneDefinitions) != 0)
        state->GetDefinitions().MergeDefinitions(m_state.GetDefinitions());
    return state.release();
}

// Variables are replaced as a whole, while definitions and templates are added to those already
// here. The file goes straight into m_state, so _FILE_ and _DIR_ are whatever the imported
// variables hold. A later parse can use all of this, since PrepareParse leaves it in place.
void CSkinParser::ImportPreprocessorState(const CPreprocessorState& state)
{
    if (&state == &m_state)
        return;
    m_state.SetCurrentFile(state.GetCurrentFile());
    m_state.SetCurrentFolder(state.GetCurrentFolder());
    m_state.GetVariables() = state.GetVariables();
    m_state.GetDefinitions().MergeDefinitions(state.GetDefinitions());
    m_state.GetTemplates().CopyTemplates(state.GetTemplates());
}

// ---- Includes

bool CSkinParser::OnInclude(const IConstNamedAttributes& attributes)
{
    // The content attribute wins over file, which is then not looked at.
    if (const char* content = attributes.GetValue("content"))
        return ParseDocumentString(content);
    std::unique_ptr<char[]> path(attributes.GetFilePathValue("file", GetCurrentFolder()));
    return IncludeFile(attributes, path ? path.get() : "");
}

bool CSkinParser::OnIncludeOnce(const IConstNamedAttributes& attributes)
{
    std::unique_ptr<char[]> resolved(attributes.GetFilePathValue("file", GetCurrentFolder()));
    const CCharString path(resolved ? resolved.get() : "");
    // Entered before the file is read, so a file that names itself in INCLUDE_ONCE is not read
    // again. Files read through a plain INCLUDE are not entered and do not count here. The set
    // lasts for one parse.
    if (!m_includedOnce.insert(path).second)
        return true;
    return IncludeFile(attributes, path.GetCString());
}

bool CSkinParser::IncludeFile(const IConstNamedAttributes& attributes, const char* path)
{
    // Just the value true lets a missing file pass silently; otherwise ParseDocumentFile reports
    // it and the include fails.
    if (attributes.IsValueEqual("ignore_missing", "true") && !IsExistingFile(path))
        return true;
    return ParseDocumentFile(path);
}

// ---- Repeats and recording

bool CSkinParser::OnRepeat(const IConstNamedAttributes& attributes)
{
    int count = 0;
    int start = 0;
    const bool countRead = ReadIntAttribute(attributes, "count", count);
    if (!countRead)
        count = 0;
    const bool startRead = ReadIntAttribute(attributes, "start", start);
    if (!startRead)
        start = 0;
    const bool countBounded = count <= kMaxRepeatCount;
    if (!countBounded) {
        CCharString text("REPEAT: count ");
        text.Append(IntText(count));
        text.Append(" is more than ");
        text.Append(IntText(kMaxRepeatCount));
        LogMessage(Core::IMessageLog::Error, text.GetCString());
        count = 0;
    }
    const char* indexList = attributes.GetValue("index_list");
    if (indexList != nullptr && attributes.GetValue("count") != nullptr)
        LogMessage(Core::IMessageLog::Warning, "REPEAT: index_list attribute overrides count attribute");
    // Started even when count or start was bad, so the body is still collected up to its end.
    // Without it the children would be dispatched once as ordinary elements.
    m_repeat.recording = true;
    CNamedAttributes id;
    id.SetValue("id", "RepeatTemplate");
    m_repeatRecorder.BeginTemplate(id);
    const char* indexName = attributes.GetValue("index_name");
    m_repeat.count = count;
    m_repeat.start = start;
    // When a list is given, its entries decide the number of passes and count is not used; start
    // plays no part either.
    m_repeat.indexList = indexList != nullptr ? indexList : "";
    m_repeat.indexName = indexName != nullptr ? indexName : "index";
    return countRead && startRead && countBounded;
}

// Replays the recorded body once for each index. The REPEAT element is still open at this point,
// since DispatchEnd lowers the depth after the handler has run.
bool CSkinParser::OnRepeatEnd()
{
    m_repeatRecorder.EndTemplate();
    m_repeat.recording = false;
    std::unique_ptr<IParsedTemplate> body(m_repeatRecorder.GetTemplates().Remove("RepeatTemplate"));
    // A copy, because a REPEAT inside the body begins a recording of its own during the replay and
    // writes its settings into m_repeat.
    const CRepeatSettings settings = m_repeat;
    // Free for the REPEATs met while the body is replayed.
    m_repeatRecorder.Clear();
    m_repeat = CRepeatSettings();
    if (!body)
        return true;
    CCharString sequenceName(settings.indexName);
    sequenceName.Append("_seq_number");
    // One pass. The extra level drops local variables after each pass: with REPEAT at depth 2 the
    // body runs at 3, a variable set directly in it is stored with 3, and returning to 2 removes
    // it.
    auto iterate = [&](const char* index, int sequence) {
        CNamedAttributes parameters;
        parameters.SetValue(settings.indexName.GetCString(), index);
        parameters.SetValue(sequenceName.GetCString(), IntText(sequence).GetCString());
        ++m_elementDepth;
        std::unique_ptr<IParsedTemplateInstance> instance(body->CreateInstance(parameters, *this));
        // Pushed without a null marker, unlike a template, so the body sees the parameters of the
        // enclosing template as well as the index.
        m_instanceStack.push_back(instance.get());
        instance->Continue();
        m_instanceStack.pop_back();
        instance.reset();
        --m_elementDepth;
        PopLocalVariables();
    };
    if (settings.indexList.IsEmpty()) {
        // Start 5 and count 3 give the indices 5, 6 and 7 with the sequence numbers 0, 1 and 2.
        // The sum is made in long long, so a start near the int limit does not overflow. A
        // negative count runs no pass.
        for (int i = 0; i < settings.count && !m_overLimit; ++i)
            iterate(IntText(static_cast<long long>(settings.start) + i).GetCString(), i);
    } else {
        int sequence = 0;
        Core::CCharStringTokenizer pieces(settings.indexList, ';');
        // The list a;b gives the index a with sequence number 0 and b with 1. The limit is tested
        // here because refused elements return quietly and would not end the loop.
        for (pieces.First(); !pieces.IsDone() && !m_overLimit; pieces.Next())
            iterate(pieces.GetToken().GetCString(), sequence++);
    }
    return true;
}

// Meant for a start handler that wants its children kept and not dispatched: from here on they go
// to m_recordingParser until the element's own end. A call while a recording is running is
// ignored, and the first target stays.
void CSkinParser::BeginRecording(void* target)
{
    if (m_recordingParser)
        return;
    m_recordingParser = std::make_unique<CTemplateParser>("", "", nullptr);
    CNamedAttributes id;
    id.SetValue("id", "RecordedContent");
    m_recordingParser->BeginTemplate(id);
    m_recordingTarget = target;
}

// Ends the recording and gives back both the recorded content, which the caller then owns, and the
// target passed to BeginRecording. Without a recording both are null.
IParsedTemplate* CSkinParser::EndRecording(void*& target)
{
    target = nullptr;
    if (!m_recordingParser)
        return nullptr;
    m_recordingParser->EndTemplate();
    IParsedTemplate* recorded = m_recordingParser->GetTemplates().Remove("RecordedContent");
    m_recordingParser.reset();
    m_recordingDepth = 0;
    target = m_recordingTarget;
    m_recordingTarget = nullptr;
    return recorded;
}

// ---- Current file, folder, line

const char* CSkinParser::GetCurrentFile() const
{
    return m_state.GetCurrentFile();
}

const char* CSkinParser::GetCurrentFolder() const
{
    return m_state.GetCurrentFolder();
}

void CSkinParser::SetCurrentFolder(const char* folder)
{
    m_state.SetCurrentFolder(folder != nullptr ? folder : "");
}

// Also refreshes _FILE_ and _DIR_, so inside an include they name the included file. The current
// folder used for relative paths is left as it is.
void CSkinParser::SetCurrentFile(const char* path)
{
    System::CFilePath file(path != nullptr ? path : "");
    file.Normalize();
    m_state.SetCurrentFile(file.GetPath());
    SetVariable("_FILE_", file.GetPath());
    std::unique_ptr<char[]> folder(file.GetParentFolder());
    SetVariable("_DIR_", folder.get());
}

int CSkinParser::GetCurrentLine() const
{
    // No locator means that no document is being read, or that its reader has not started yet; the
    // line is then 0.
    return m_locator != nullptr ? static_cast<int>(m_locator->getLineNumber()) : 0;
}

const char* CSkinParser::GetCurrentElementName() const
{
    return m_currentElementName.GetCString();
}

// The answer is remembered for as long as the parser lives, across parses too: a file that was
// missing when first asked about stays missing for this parser. A folder does not count as a file.
bool CSkinParser::IsExistingFile(const char* path)
{
    if (path == nullptr)
        return false;
    auto it = m_existingFiles.find(path);
    if (it != m_existingFiles.end())
        return it->second;
    const bool exists = System::FileExists(path) && !System::FolderExists(path);
    m_existingFiles.emplace(Core::StrDuplicate(path), exists);
    return exists;
}

void CSkinParser::LogMessage(int type, const char* text)
{
    m_log.LogMessage(type, text, 0);
}

// ---- Attribute readers

bool CSkinParser::EvaluateFormula(const char* text, double& value) const
{
    // Sends what the formula code reports to this parser's log, also when an attribute is read
    // outside ParseFile and ParseString.
    const CFormulaReportScope formulaReports(&m_log);
    CFormulaParser parser;
    std::unique_ptr<Math::IConstant> constant(parser.ParseConstant(text));
    if (!constant)
        return false;
    value = (*constant)();
    return true;
}

// Returns false in every case, so a reader can log and fail in a single return statement.
bool CSkinParser::LogInvalidFormula(const CCharString& place, const char* text)
{
    CCharString message(place);
    message.Append(":'");
    message.Append(text);
    message.Append("' is an invalid formula.");
    LogMessage(Core::IMessageLog::Error, message.GetCString());
    return false;
}

bool CSkinParser::ReadIntAttribute(const IConstNamedAttributes& attributes, const char* name, int& value)
{
    const char* text = attributes.GetValue(name);
    // A missing or empty attribute is not an error and reads as 0.
    if (Core::StrIsEmpty(text)) {
        value = 0;
        return true;
    }
    int number = 0;
    // The text counts as a plain number only if the conversion used all of it. For 12 that holds;
    // for 12+3 it stops after two of four characters, and the text is evaluated as a formula
    // instead.
    if (Core::StrToInt(text, number, 10) == Core::StrLength(text)) {
        value = number;
        return true;
    }
    double x = 0.0;
    if (!EvaluateFormula(text, x))
        return LogInvalidFormula(LinePlace(GetCurrentLine()), text);
    // Truncated toward zero, kept inside the int range (NaN reads as 0).
    const double truncated = std::trunc(x);
    // The bounds are tested before the cast, because converting a double outside the int range is
    // undefined. A result of -2.7 gives -2, and 1e12 gives the largest int.
    value = truncated != truncated                         ? 0
            : truncated >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
            : truncated <= std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                           : static_cast<int>(truncated);
    return true;
}

// Unlike ReadIntAttribute, a missing or empty attribute leaves value as it was, so the caller can
// put a default there first. It is also left alone when the formula is invalid.
bool CSkinParser::ReadDoubleAttribute(const IConstNamedAttributes& attributes, const char* name, double& value)
{
    const char* text = attributes.GetValue(name);
    if (Core::StrIsEmpty(text))
        return true;
    double number = 0.0;
    if (Core::StrToDouble(text, number) == Core::StrLength(text)) {
        value = number;
        return true;
    }
    if (!EvaluateFormula(text, number))
        return LogInvalidFormula(LinePlace(GetCurrentLine()), text);
    value = number;
    return true;
}

bool CSkinParser::GetNumberOrFormulaAttribute(const IConstNamedAttributes& attributes, const char* name, double& value)
{
    return ReadDoubleAttribute(attributes, name, value);
}

// Looks for the attribute name plus suffix first. Failing that, it takes the plain attribute and
// puts fileNameSuffix before the extension, so knob.png with the suffix _on gives knob_on.png.
// Whether the file exists is not checked. The caller owns the result, which is null if neither
// applies.
char* CSkinParser::GetFilePathAttribute(const IConstNamedAttributes& attributes, const char* name, const char* suffix,
                                        const char* fileNameSuffix)
{
    CCharString fullName(name);
    if (suffix != nullptr)
        fullName.Append(suffix);
    if (!Core::StrIsEmpty(attributes.GetValue(fullName.GetCString())))
        return attributes.GetFilePathValue(fullName.GetCString(), GetCurrentFolder());
    if (fileNameSuffix == nullptr || Core::StrIsEmpty(attributes.GetValue(name)))
        return nullptr;
    System::CFilePath path;
    path.Adopt(attributes.GetFilePathValue(name, GetCurrentFolder()));
    path.InsertBeforeExtension(fileNameSuffix);
    return path.Detach();
}

// Moves parts from the attribute name to the file name, one at a time from the end. With image,
// _on and _hi it tries the attribute image_on_hi as it is, then image_on with _hi added to its
// file name, then image with _on_hi added. The first file that exists is returned and belongs to
// the caller.
char* CSkinParser::TryParts(const IConstNamedAttributes& attributes, const std::vector<const char*>& parts,
                            std::size_t count)
{
    for (std::size_t i = count; i >= 1; --i) {
        const CCharString name = Join(parts, 0, i);
        char* resolved = attributes.GetFilePathValue(name.GetCString(), GetCurrentFolder());
        if (resolved == nullptr)
            continue;
        System::CFilePath path;
        // The path object owns the array from here on, so a candidate that does not exist is freed
        // at the end of the pass.
        path.Adopt(resolved);
        const CCharString fileNameSuffix = Join(parts, i, count);
        if (!fileNameSuffix.IsEmpty())
            path.InsertBeforeExtension(fileNameSuffix.GetCString());
        if (IsExistingFile(path.GetPath()))
            return path.Detach();
    }
    return nullptr;
}

// An attribute with the full name is returned without checking that its file exists, since it was
// named explicitly. The fallbacks have to exist.
char* CSkinParser::FindFileAttribute(const IConstNamedAttributes& attributes, const std::vector<const char*>& parts)
{
    if (parts.empty())
        return nullptr;
    const CCharString fullName = Join(parts, 0, parts.size());
    if (attributes.GetValue(fullName.GetCString()) != nullptr)
        return attributes.GetFilePathValue(fullName.GetCString(), GetCurrentFolder());
    // Each round ignores one more part at the end. For image, _on and _hi the second round tries
    // image_on and then image with _on added, and the last round tries image alone, so the most
    // specific file wins.
    for (std::size_t k = parts.size(); k >= 1; --k)
        if (char* found = TryParts(attributes, parts, k))
            return found;
    return nullptr;
}

// Like FindFileAttribute, but the last suffix is kept in every attempt: there is no fallback to a
// file without it. Without suffixes just the attribute with the full name is considered.
char* CSkinParser::FindFileAttributeWithSuffixes(const IConstNamedAttributes& attributes,
                                                 const std::vector<const char*>& parts,
                                                 const std::vector<const char*>& suffixes)
{
    std::vector<const char*> all(parts);
    all.insert(all.end(), suffixes.begin(), suffixes.end());
    if (all.empty())
        return nullptr;
    const CCharString fullName = Join(all, 0, all.size());
    if (attributes.GetValue(fullName.GetCString()) != nullptr)
        return attributes.GetFilePathValue(fullName.GetCString(), GetCurrentFolder());
    if (suffixes.empty())
        return nullptr;
    // Parts are dropped from the end and suffixes from the front. For the parts image and _on with
    // the suffixes _a and _b the lists are image _on _a _b, image _on _b, image _a _b and image
    // _b, and each goes through TryParts in that order.
    for (std::size_t i = parts.size(); i >= 1; --i)
        for (std::size_t k = 0; k < suffixes.size(); ++k) {
            std::vector<const char*> list(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(i));
            list.insert(list.end(), suffixes.begin() + static_cast<std::ptrdiff_t>(k), suffixes.end());
            if (char* found = TryParts(attributes, list, list.size()))
                return found;
        }
    return nullptr;
}

} // namespace Tessik::AppEngine
