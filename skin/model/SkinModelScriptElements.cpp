// Element handlers of scripts, persistence selections and exposed objects: they create no model object but
// steer what the engine loads, what the saved state holds and what scripts reach.
#include "skin/model/SkinModelScriptElements.h"

#include "core/CStringUtils.h"
#include "skin/model/FileLoader.h"
#include "skin/model/SkinModelAttributeReader.h"
#include "skin/model/SkinModelLookups.h"
#include "skin/parser/SkinParser.h"

#include <memory>
#include <string>

namespace Tessik::AppEngine {

using Runtime::ForEachEntry;
using Runtime::IDynamicObject;

// The names only fill the selection; StoreObjectsInformation later tests the exposed objects
// against it, so this element has to be handled before that step.
bool CSkinModelScriptElements::StartPersistentObjects(const Attributes& attributes)
{
    // An empty "param_ids" still wins over "object_ids".
    const char* list = attributes.GetValue("param_ids");
    m_context.AddNamesFromList(list != nullptr ? list : attributes.GetValue("object_ids"),
                               &m_context.GetPersistenceSelection());
    return true;
}

bool CSkinModelScriptElements::StartExposedObjects(const Attributes& attributes)
{
    // The pre-parse has added the list already.
    if (!m_context.IsPrePassDone())
        m_context.AddNamesFromList(attributes.GetValue("object_ids"), &m_context.GetScriptNames());
    return true;
}

// Counts sections per file so that several scripts from one file get distinct names: the first two
// from "main.xml" become "main.xml#1" and "main.xml#2", while another file starts again at 1. A
// null file counts under the empty path.
std::string CSkinModelScriptElements::NextScriptSectionName(const char* file)
{
    const std::string path = file != nullptr ? file : "";
    return path + "#" + std::to_string(++m_sectionCounts[path]);
}

// Loads from one of three sources: inline text, a file handed to the engine as it is, or a file
// preprocessed first. Non-empty inline text wins over "src".
bool CSkinModelScriptElements::StartScript(const Attributes& attributes)
{
    const char* src = attributes.GetValue("src");
    const char* script = attributes.GetValue("script");
    if (src == nullptr && script == nullptr) {
        m_context.Log(Core::IMessageLog::Error, "SCRIPT: missing mandatory src attribute.");
        return false;
    }
    IAppScriptEngine* engine = m_context.GetOrCreateScriptEngine();
    if (engine == nullptr) {
        m_context.Log(Core::IMessageLog::Warning, "SCRIPT: current engine does not supports scripts.");
        return false;
    }
    // An owner model means this model sits inside a collection, where scripts are refused. The
    // engine has been requested by then, so a missing engine is reported first.
    if (m_context.GetOwnerModel() != nullptr) {
        m_context.Log(Core::IMessageLog::Error, "cannot use SCRIPT tag inside of a collection - tag is ignored.");
        return false;
    }
    if (!m_context.IsPrePassDone())
        m_context.AddNamesFromList(attributes.GetValue("requires"), &m_context.GetScriptNames());

    // An empty "script" attribute passes the check above but falls through to "src" here.
    if (!Core::StrIsEmpty(script)) {
        // Errors are reported at the document's own lines.
        const std::string section = NextScriptSectionName(m_context.GetParser()->GetCurrentFile());
        return engine->LoadScriptText(section.c_str(), script, m_context.GetMessageLog(),
                                      m_context.GetParser()->GetCurrentLine() - 1);
    }

    const Core::CCharString path(m_context.GetParser()->GetFilePathAttribute(attributes, "src"), true);
    // No path means nothing to load, which is not treated as a failure.
    if (path.IsEmpty())
        return true;
    if (!attributes.IsTrue("preprocess"))
        return engine->LoadScriptFile(path.GetCString(), m_context.GetMessageLog());

    char* loaded = nullptr;
    if (!LoadTextFile(path.GetCString(), loaded, m_context.GetMessageLog()))
        return true;
    // The loader hands over an array, which is freed here on every return.
    const std::unique_ptr<char[]> text(loaded);
    // "_FILE_" and "_DIR_" name the script file while its text is preprocessed.
    const char* current = m_context.GetParser()->GetCurrentFile();
    // Copied into a string because the parser's pointer may not survive the SetCurrentFile call
    // that follows.
    const std::string previous = current != nullptr ? current : "";
    m_context.GetParser()->SetCurrentFile(path.GetCString());
    const std::unique_ptr<char[]> processed(m_context.GetParser()->PreprocessText(text != nullptr ? text.get() : ""));
    // Must be restored before the parser goes on, or later elements would see the script as their
    // current file.
    m_context.GetParser()->SetCurrentFile(previous.c_str());
    const std::string section = NextScriptSectionName(path.GetCString());
    return engine->LoadScriptText(section.c_str(), processed != nullptr ? processed.get() : "",
                                  m_context.GetMessageLog(), 0);
}

bool CSkinModelScriptElements::StartScriptObjectClass(const Attributes& attributes)
{
    IAppScriptEngine* engine = m_context.GetOrCreateScriptEngine();
    if (engine == nullptr) {
        m_context.Log(Core::IMessageLog::Warning, "SCRIPT_OBJECT_CLASS: current engine does not support scripts.");
        return false;
    }
    // Missing attributes reach the engine as empty strings, and its answer decides the result.
    const char* id = attributes.GetValue("object_id");
    const char* name = attributes.GetValue("class_name");
    return engine->DeclareObjectClass(id != nullptr ? id : "", name != nullptr ? name : "");
}

// Gives the engine an early view of the objects scripts can reach, in a dictionary that lives only
// for this call. Without an engine, or inside a collection, there is nothing to do and the result
// is true.
bool CSkinModelScriptElements::PreCompileScriptModel()
{
    IAppScriptEngine* engine = m_context.GetScriptModel().GetScriptEngine();
    if (engine == nullptr || m_context.GetOwnerModel() != nullptr)
        return true;
    m_context.Log(Core::IMessageLog::Information, "Pre-Compiling Script Model...");
    ISkinModel& model = *m_context.GetModel();
    const ISkinModelExposure& scriptNames = m_context.GetScriptNames();
    CAppObjectsDictionary scriptModel(nullptr);
    // Exposed objects are filtered by the script names, secondary ones are all taken. With a and b
    // exposed, only b in the script names and c secondary, the dictionary holds b and c.
    ForEachEntry(model.GetExposedObjects(), [&](const char* id, IDynamicObject& object) {
        if (scriptNames.IsExposed(id))
            scriptModel.AddObject(id, &object, false);
    });
    ForEachEntry(model.GetSecondaryObjects(),
                 [&](const char* id, IDynamicObject& object) { scriptModel.AddObject(id, &object, false); });
    return engine->PreCompileScriptModel(scriptModel, m_context.GetMessageLog());
}

// Registration comes first, because building the script model reads the secondary objects and
// compiling comes after that. Objects are taken from the reader's model but registered in the
// script model, which also supplies the engine.
bool CSkinModelScriptElements::StoreObjectsInformation()
{
    m_context.Log(Core::IMessageLog::Information, "Storing objects information...");
    ISkinModel& model = *m_context.GetModel();
    ISkinModel& target = m_context.GetScriptModel();
    CSkinModelExposure& persistence = m_context.GetPersistenceSelection();
    const ISkinModelExposure& scriptNames = m_context.GetScriptNames();
    ForEachEntry(model.GetExposedObjects(), [&](const char* id, IDynamicObject& object) {
        // The two tests are independent: an object can be persistent, reachable by scripts, both
        // or neither.
        if (persistence.IsExposed(id))
            target.RegisterPersistentObject(id, &object, true);
        if (scriptNames.IsExposed(id))
            target.AddSecondaryObject(id, &object);
    });
    IAppScriptEngine* engine = target.GetScriptEngine();
    if (engine == nullptr)
        return true;
    bool result = true;
    // A model inside a collection skips the build but still goes on to compile.
    if (m_context.GetOwnerModel() == nullptr) {
        m_context.Log(Core::IMessageLog::Information, "Building Script Model...");
        result &= engine->BuildScriptModel(model.GetSecondaryObjects(), nullptr);
    }
    m_context.Log(Core::IMessageLog::Information, "Compiling Scripts...");
    // The combined assignment always makes the call, so scripts are compiled and their errors
    // logged even after a failed build; either failure makes the result false.
    result &= engine->CompileScripts(m_context.GetMessageLog());
    return result;
}

} // namespace Tessik::AppEngine
