// Element handlers of scripts, persistence selections and exposed objects: they create no model object but
// steer what the engine loads, what the saved state holds and what scripts reach.
#include "skin/model/SkinModelFactory.h"

#include "core/CStringUtils.h"
#include "skin/model/FileLoader.h"
#include "skin/parser/SkinParser.h"

#include <memory>
#include <string>

namespace Tessik::AppEngine {

bool CSkinModelFactory::StartPersistentObjects(const Attributes& attributes)
{
    // An empty "param_ids" still wins over "object_ids".
    const char* list = attributes.GetValue("param_ids");
    // The names go into the set m_persistence owns; only a borrowed pointer is passed. The choice
    // tests for null, not for emptiness.
    AddNamesFromList(list != nullptr ? list : attributes.GetValue("object_ids"), m_persistence.get());
    return true;
}

// Feeds the same name set as the "requires" list of a script.
bool CSkinModelFactory::StartExposedObjects(const Attributes& attributes)
{
    // The pre-parse has added the list already.
    if (!m_prePassDone)
        AddNamesFromList(attributes.GetValue("object_ids"), m_scriptNames);
    return true;
}

// Gives each script text of a file its own name by counting per path: the first text of "a" is
// "a#1", the next "a#2". A null file counts as the empty path and yields "#1". Each call advances
// the count, so call it once per text.
std::string CSkinModelFactory::NextScriptSectionName(const char* file)
{
    const std::string path = file != nullptr ? file : "";
    return path + "#" + std::to_string(++m_scriptSectionCounts[path]);
}

// Loads inline text or a file into the script engine. Non-empty "script" text wins over "src"; a
// file goes to the engine directly unless "preprocess" is set, in which case its text is expanded
// here first.
bool CSkinModelFactory::StartScript(const Attributes& attributes)
{
    const char* src = attributes.GetValue("src");
    const char* script = attributes.GetValue("script");
    // Tests for null only, so an empty "script" attribute without "src" passes this check.
    if (src == nullptr && script == nullptr) {
        Log(Core::IMessageLog::Error, "SCRIPT: missing mandatory src attribute.");
        return false;
    }
    IAppScriptEngine* engine = GetOrCreateScriptEngine();
    if (engine == nullptr) {
        Log(Core::IMessageLog::Warning, "SCRIPT: current engine does not supports scripts.");
        return false;
    }
    // An owner model marks a factory working inside a collection; scripts are refused there before
    // any name is added or text loaded.
    if (m_ownerModel != nullptr) {
        Log(Core::IMessageLog::Error, "cannot use SCRIPT tag inside of a collection - tag is ignored.");
        return false;
    }
    // As with exposed objects, the list is collected here only if no pre-parse ran.
    if (!m_prePassDone)
        AddNamesFromList(attributes.GetValue("requires"), m_scriptNames);

    if (!Core::StrIsEmpty(script)) {
        // Errors are reported at the document's own lines.
        const std::string section = NextScriptSectionName(m_parser->GetCurrentFile());
        return engine->LoadScriptText(section.c_str(), script, m_log, m_parser->GetCurrentLine() - 1);
    }

    const Core::CCharString path(m_parser->GetFilePathAttribute(attributes, "src"), true);
    if (path.IsEmpty())
        return true;
    if (!attributes.IsTrue("preprocess"))
        return engine->LoadScriptFile(path.GetCString(), m_log);

    char* loaded = nullptr;
    // A file that cannot be loaded here ends the element with true, so parsing goes on without the
    // script.
    if (!LoadTextFile(path.GetCString(), loaded, m_log))
        return true;
    // Takes over the array at once, so each later return frees it.
    const std::unique_ptr<char[]> text(loaded);
    // "_FILE_" and "_DIR_" name the script file while its text is preprocessed.
    const char* current = m_parser->GetCurrentFile();
    // Copied before SetCurrentFile replaces the name, since the returned pointer may not outlive
    // that call.
    const std::string previous = current != nullptr ? current : "";
    m_parser->SetCurrentFile(path.GetCString());
    const std::unique_ptr<char[]> processed(m_parser->PreprocessText(text != nullptr ? text.get() : ""));
    // Restored right after preprocessing; otherwise the rest of the document would be attributed
    // to the script file.
    m_parser->SetCurrentFile(previous.c_str());
    const std::string section = NextScriptSectionName(path.GetCString());
    return engine->LoadScriptText(section.c_str(), processed != nullptr ? processed.get() : "", m_log, 0);
}

// Missing attributes are passed on as empty strings, and the engine's answer becomes the element's
// result.
bool CSkinModelFactory::StartScriptObjectClass(const Attributes& attributes)
{
    IAppScriptEngine* engine = GetOrCreateScriptEngine();
    if (engine == nullptr) {
        Log(Core::IMessageLog::Warning, "SCRIPT_OBJECT_CLASS: current engine does not support scripts.");
        return false;
    }
    const char* id = attributes.GetValue("object_id");
    const char* name = attributes.GetValue("class_name");
    return engine->DeclareObjectClass(id != nullptr ? id : "", name != nullptr ? name : "");
}

} // namespace Tessik::AppEngine
