// A skin parser with a recording log and handlers that write every element they see into a trace.
#pragma once

#include "core/MessageLog.h"
#include "skin/parser/SkinParser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Tessik::AppEngine::Testing {

struct CLoggedMessage
{
    int type;
    std::string text;
};

class CRecordingLog : public Core::IMessageLog
{
public:
    void LogMessage(int type, const char* text, int) override
    {
        messages.push_back({type, text != nullptr ? text : ""});
    }
    // The texts of one type, in order.
    std::vector<std::string> Texts(int type) const;
    bool Contains(int type, const std::string& text) const;
    // Errors and warnings, in order.
    std::vector<std::string> Problems() const;

    std::vector<CLoggedMessage> messages;
};

// "<TAG a=1 b=2>" with the attributes sorted by name.
std::string Describe(const char* tag, const Containers::IConstNamedAttributes& attributes);

ElementStartCommand* NewStartCommand(std::function<bool(const Containers::IConstNamedAttributes&)> f);
ElementEndCommand* NewEndCommand(std::function<bool()> f);

// Absolute path of a file under tests/skin/parser/data/parser.
std::string DataPath(const std::string& relative);

class SkinParserFixture : public ::testing::Test
{
protected:
    SkinParserFixture() : parser(log) {}

    // Registers start and end handlers that trace the tag; the start returns the given result.
    void Trace(const char* tag, bool startResult = true);
    void Trace(std::initializer_list<const char*> tags);
    bool Parse(const std::string& document) { return parser.ParseString(document.c_str()); }

    CRecordingLog log;
    CSkinParser parser;
    std::vector<std::string> trace;
};

} // namespace Tessik::AppEngine::Testing
