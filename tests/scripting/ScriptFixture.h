// An engine wrapper with a recording log, and helpers that run script text through it.
#pragma once

#include "core/MessageLog.h"
#include "scripting/ASEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tessik::AngelScriptEngine::Test {

class CRecordingLog : public Core::IMessageLog
{
public:
    struct Entry
    {
        int type;
        std::string text;
    };
    void LogMessage(int type, const char* text, int) override { entries.push_back({type, text}); }
    std::string Joined() const
    {
        std::string all;
        for (const Entry& e : entries)
            all += e.text + "\n";
        return all;
    }
    std::vector<Entry> entries;
};

// Single-quoted texts are characters to the engine; the tests write script strings in single quotes for
// readability inside C++ strings, and the helpers swap the two kinds of quote.
inline std::string SwapQuotes(std::string text)
{
    for (char& c : text)
        c = c == '\'' ? '"' : c == '"' ? '\'' : c;
    return text;
}

class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(engine.Create(&log, true, false)) << log.Joined(); }

    // The text as the body of a function returning string.
    std::string Evaluate(const char* text)
    {
        char* result = nullptr;
        if (!engine.EvaluateToString(SwapQuotes(text).c_str(), result, &log))
            return "<failed>";
        std::string value(result);
        delete[] result;
        return value;
    }

    // Loads and builds a module of one section.
    bool Build(const char* text)
    {
        return engine.LoadScriptText("test", SwapQuotes(text).c_str(), &log, 0) && engine.BuildModule(&log);
    }

    CRecordingLog log;
    CASEngine engine;
};

} // namespace Tessik::AngelScriptEngine::Test
