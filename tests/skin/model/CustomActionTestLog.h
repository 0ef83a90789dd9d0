// A message log that keeps what it was given, for the tests of this folder that check messages.
#pragma once

#include "core/MessageLog.h"

#include <string>
#include <vector>

namespace Tessik::Testing {

struct CRecordingLog : Core::IMessageLog
{
    struct Entry
    {
        int type;
        std::string text;
    };

    void LogMessage(int type, const char* text, int) override { entries.push_back({type, text ? text : ""}); }

    std::vector<Entry> entries;
};

} // namespace Tessik::Testing
