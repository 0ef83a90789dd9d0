// The in-memory message log that skin and model loading write into, and the loading report that turns its
// messages into a message box or a log file.
#pragma once

#include "core/CharString.h"
#include "core/MessageLog.h"

#include <cstdio>
#include <vector>

namespace Tessik::CoreUtilities {

class CMemMessageLog : public virtual Core::IMessageLog
{
public:
    CMemMessageLog() = default;

    // Every record holds the log's maximum level, not the level it was logged with.
    void LogMessage(int type, const char* text, int level) override;
    virtual void RemoveMessages(int type);
    virtual void Clear();
    virtual int GetMessagesCount(int type) const;
    virtual int GetMessagesCount() const;

    // Shows the errors (or the warnings, or the information) through the installed message boxes, at most 100
    // lines; logs "Skin loading successful" when there was no error and no warning to show.
    void ShowLoadingReport(void* parentWindow, bool showWarnings, bool showInformation, const char* skinPath);
    // The same report as lines of a text file, without a line limit.
    void WriteLoadingReport(const char* logFilePath, bool showWarnings, bool showInformation, const char* skinPath);
    // Every message, in the order logged, into the other log.
    void CopyTo(Core::IMessageLog& log) const;

private:
    struct Record
    {
        int type;
        Core::CCharString text;
        int level;
    };

    bool Has(int type) const { return GetMessagesCount(type) > 0; }

    int m_maxLevel = -1;
    std::vector<Record> m_records;
};

// Writes each message as a line of a text file; type and level do not change the line.
class CFileMessageLog : public virtual Core::IMessageLog
{
public:
    explicit CFileMessageLog(const char* path);
    CFileMessageLog(const CFileMessageLog&) = delete;
    CFileMessageLog& operator=(const CFileMessageLog&) = delete;
    ~CFileMessageLog() override;

    void LogMessage(int type, const char* text, int level) override;
    bool IsOpen() const { return m_file != nullptr; }

private:
    Core::CCharString m_path;
    std::FILE* m_file = nullptr;
};

} // namespace Tessik::CoreUtilities
