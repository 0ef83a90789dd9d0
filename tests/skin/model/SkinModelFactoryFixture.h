// A skin model, a parser and a factory over them, with documents written to temporary files, for the tests of
// the model factory, its pre-parse, lookups and attribute readers.
#pragma once

#include "CustomActionTestLog.h"
#include "datamodel/Capture.h"
#include "platform/kernel/FileSystem.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::Testing {

// An element handler made of any callable, to look at attributes while the parse runs.
class CHandlerCommand : public virtual AppEngine::ElementStartCommand
{
public:
    explicit CHandlerCommand(std::function<bool(const Containers::IConstNamedAttributes&)> handler)
        : m_handler(std::move(handler))
    {
    }
    bool Execute(const Containers::IConstNamedAttributes& attributes) override { return m_handler(attributes); }

private:
    std::function<bool(const Containers::IConstNamedAttributes&)> m_handler;
};

// A deferred command that records its name when it runs and answers a fixed result.
class CRecordedCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    CRecordedCommand(std::vector<std::string>& record, std::string name, bool result = true)
        : m_record(record), m_name(std::move(name)), m_result(result)
    {
    }
    bool Execute() override
    {
        m_record.push_back(m_name);
        return m_result;
    }

private:
    std::vector<std::string>& m_record;
    std::string m_name;
    bool m_result;
};

class CSkinModelFactoryFixture : public ::testing::Test
{
protected:
    ~CSkinModelFactoryFixture() override
    {
        factory.reset();
        for (const std::string& path : m_files)
            if (!Platform::DeleteFile(path.c_str()))
                ADD_FAILURE() << "could not delete " << path;
    }

    // The document in a new temporary file.
    std::string Write(const std::string& document)
    {
        std::string path;
        if (!Platform::CreateTempFile("skin-model-factory-", path))
            ADD_FAILURE() << "no temporary file";
        m_files.push_back(path);
        std::ofstream(path) << document;
        return path;
    }

    bool Parse(const std::string& document, bool prePass = true)
    {
        return factory->ParseModel(Write(document).c_str(), prePass);
    }
    bool PreParse(const std::string& document) { return factory->PreParseModel(Write(document).c_str()); }

    // Runs the handler for the tag while the parser reads the document (the factory's own MODEL start and
    // build included).
    bool ParseWith(const char* tag, std::function<bool(const Containers::IConstNamedAttributes&)> handler,
                   const std::string& document)
    {
        parser.RegisterElementHandler(tag, new CHandlerCommand(std::move(handler)));
        parser.SetRootElementName("MODEL");
        factory->ExportVariables();
        return parser.ParseFile(Write(document).c_str());
    }

    bool Logged(int type, const std::string& text) const
    {
        for (const CRecordingLog::Entry& entry : log.entries)
            if (entry.type == type && entry.text == text)
                return true;
        return false;
    }
    int Count(int type) const
    {
        int count = 0;
        for (const CRecordingLog::Entry& entry : log.entries)
            count += entry.type == type;
        return count;
    }

    bool Used(const char* id) { return model.GetUsedIdentifiers().IsExposed(id); }
    bool ScriptName(const char* id) { return model.GetExposedIdentifiers().IsExposed(id); }

    CRecordingLog log;
    // The user-interface capture outlives the model, as the skin that holds both does.
    Core::CCapture guiCapture;
    AppEngine::CSkinParser parser{log};
    AppEngine::CSkinModel model{nullptr, nullptr};
    std::unique_ptr<AppEngine::CSkinModelFactory> factory =
        std::make_unique<AppEngine::CSkinModelFactory>(&log, &parser, &model);

private:
    std::vector<std::string> m_files;
};

} // namespace Tessik::Testing
