/*
 * Supplies the model object tests with a script engine that records its input, a bundle of model,
 * parser and factory, and a fixture that turns XML fragments into loaded models. A fragment is
 * wrapped in a MODEL element, written to a scratch folder and parsed from there, with messages
 * collected in a shared log. Script commands made on the way keep a reference to their record in
 * the engine, so the engine must outlive them.
 */
#include "skin/model/ModelObjectFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Tessik::AppEngine::Testing {

namespace {

class CCountingScriptCommand : public virtual Core::ICommand
{
public:
    explicit CCountingScriptCommand(CFakeScriptEngine::CCommand& record) : m_record(record) {}
    void Execute() override { ++m_record.runs; }

private:
    CFakeScriptEngine::CCommand& m_record;
};

// A std::string must not be built from a null pointer, so null is recorded as empty text.
std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

bool CFakeScriptEngine::LoadScriptFile(const char* path, Core::IMessageLog*)
{
    // The path is recorded before the preset result is returned, so a load made to fail still
    // leaves its trace.
    files.push_back(Text(path));
    return loadResult;
}

bool CFakeScriptEngine::LoadScriptText(const char* sectionName, const char* text, Core::IMessageLog*, int lineOffset)
{
    sections.push_back({Text(sectionName), Text(text), lineOffset});
    return loadResult;
}

Core::ICommand* CFakeScriptEngine::CreateScriptCommand(const char* text, const char* ownerId, const char* sectionName,
                                                       int line)
{
    // Switched off, the engine refuses commands and records nothing.
    if (!makeCommands)
        return nullptr;
    // Each record is allocated separately because the command refers to it. Stored directly in the
    // vector, it would move when the vector grew.
    commands.push_back(std::make_unique<CCommand>(CCommand{Text(text), Text(ownerId), Text(sectionName), line}));
    return new CCountingScriptCommand(*commands.back());
}

bool CFakeScriptEngine::CompileScripts(Core::IMessageLog*)
{
    ++compilations;
    return true;
}

bool CFakeScriptEngine::DeclareObjectClass(const char* objectPath, const char* className)
{
    // The first class declared for a path stays, and declaring that path again returns false.
    return classes.emplace(Text(objectPath), Text(className)).second;
}

CLoadedModel::CLoadedModel(Core::IMessageLog& log, System::ITimerProvider& timers, System::IThreadInvoker& invoker,
                           ISkinModel* owner)
    : model(&timers, &invoker, nullptr, &log), parser(log), factory(&log, &parser, &model, owner)
{
}

ModelObjectFixture::ModelObjectFixture() : loaded(log, timers, invoker)
{
    // mkdtemp writes the final name over the X characters, so the pattern must be a writable
    // array.
    char pattern[] = "/tmp/model-objects-XXXXXX";
    const char* made = mkdtemp(pattern);
    folder = made != nullptr ? made : "/tmp";
}

ModelObjectFixture::~ModelObjectFixture()
{
    std::error_code ignored;
    // If no folder could be made, the files went to the shared /tmp, which must not be deleted.
    if (folder != "/tmp")
        std::filesystem::remove_all(folder, ignored);
}

std::string ModelObjectFixture::WriteFile(const std::string& name, const std::string& content)
{
    const std::string path = folder + "/" + name;
    std::ofstream(path) << content;
    return path;
}

std::vector<std::string> ModelObjectFixture::Texts(int type) const
{
    std::vector<std::string> texts;
    for (const auto& entry : log.entries)
        if (entry.type == type)
            texts.push_back(entry.text);
    return texts;
}

// Compares the whole message, so part of one does not count.
bool ModelObjectFixture::Logged(int type, const std::string& text) const
{
    for (const std::string& logged : Texts(type))
        if (logged == text)
            return true;
    return false;
}

bool ModelObjectFixture::Parse(CLoadedModel& target, const std::string& body, bool prePass)
{
    // Each call overwrites the same file. The body starts on the first line, so line breaks in it
    // set the line numbers of its elements.
    const std::string path = WriteFile("model.xml", "<MODEL>" + body + "</MODEL>");
    return target.factory.ParseModel(path.c_str(), prePass);
}

} // namespace Tessik::AppEngine::Testing
