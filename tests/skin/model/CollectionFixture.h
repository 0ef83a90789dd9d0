// A skin model with a parser and a factory over it, reading MODEL documents from temporary files, for the
// tests of the collection and group elements.
#pragma once

#include "CustomActionTestLog.h"
#include "platform/kernel/FileSystem.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinCollection.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::Testing {

class CCollectionFixture : public ::testing::Test
{
protected:
    ~CCollectionFixture() override
    {
        factory.reset();
        model.Clear();
        for (const std::string& path : m_files)
            Platform::DeleteFile(path.c_str());
    }

    // Both passes unless told otherwise; without the pre-parse every identifier counts as used.
    bool Parse(const std::string& document, bool prePass = true)
    {
        return factory->ParseModel(Write(document).c_str(), prePass);
    }
    bool PreParse(const std::string& document) { return factory->PreParseModel(Write(document).c_str()); }

    std::string Write(const std::string& document)
    {
        std::string path;
        if (!Platform::CreateTempFile("collection-", path))
            ADD_FAILURE() << "no temporary file";
        m_files.push_back(path);
        std::ofstream(path) << document;
        return path;
    }

    bool Logged(int type, const std::string& text) const
    {
        for (const CRecordingLog::Entry& entry : log.entries)
            if (entry.type == type && entry.text == text)
                return true;
        return false;
    }

    Runtime::IDynamicObject* Find(const char* id) const { return model.GetObjects().GetObject(id); }

    // The skin collection published under the identifier, or null.
    AppEngine::CSkinCollectionBase* Collection(const char* id) const
    {
        Runtime::IDynamicObject* object = Find(id);
        if (object == nullptr)
            return nullptr;
        return dynamic_cast<AppEngine::CSkinCollectionBase*>(
            Runtime::GetInterfaceOf<DataModel::IConstCollection>(*object));
    }

    DataModel::Objects::TICaptureParam* Param(const char* id) const
    {
        return AppEngine::GetParam(model.GetObjects(), id, false);
    }

    std::string Text(const DataModel::Objects::TIConstCaptureParam& param) const
    {
        const std::unique_ptr<char[]> text(param.GetValueAsText());
        return text != nullptr ? text.get() : "";
    }

    CRecordingLog log;
    AppEngine::CSkinParser parser{log};
    AppEngine::CSkinModel model{nullptr, nullptr};
    std::unique_ptr<AppEngine::CSkinModelFactory> factory =
        std::make_unique<AppEngine::CSkinModelFactory>(&log, &parser, &model);

private:
    std::vector<std::string> m_files;
};

} // namespace Tessik::Testing
