/*
 * Collects messages in memory and, after a load, turns them into a message box or a text file.
 * LogMessage drops messages by level, and both reports walk the stored records in the order they
 * were logged. Both choose their kind alike: errors first, then warnings if these are to be shown,
 * otherwise success, which they log as a record before reading the list. The box goes through one
 * process-wide provider; the file goes through a CFileMessageLog that lives for the one call.
 */
#include "core/MemMessageLog.h"

#include "core/MessageBoxProvider.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace Tessik::Core {

namespace {
std::atomic<IMessageBoxProvider*> g_messageBoxes{nullptr};
}

IMessageBoxProvider* SetMessageBoxProvider(IMessageBoxProvider* provider)
{
    // Hands back the previous provider, so a caller can put it back later; the pointer is swapped
    // and nothing is deleted.
    return g_messageBoxes.exchange(provider);
}

IMessageBoxProvider* GetMessageBoxProvider()
{
    return g_messageBoxes.load();
}

} // namespace Tessik::Core

namespace Tessik::CoreUtilities {

namespace {

constexpr int MaxReportLines = 100;
constexpr const char* SuccessText = "Skin loading successful";

bool LevelAccepted(int level, int maxLevel)
{
    // Compared as unsigned, a negative level becomes huge: -1 is refused under a maximum of 3,
    // while a maximum of -1 accepts every level.
    return static_cast<std::uint32_t>(level) <= static_cast<std::uint32_t>(maxLevel);
}

// The file name of the skin: the last non-empty component of the path (the whole path when it has no
// separator); a component without a separator before it is never taken from a path that has one.
Core::CCharString SkinName(const char* path)
{
    Core::CCharString name;
    if (path == nullptr)
        return name;
    const char* last = std::strrchr(path, '/');
    if (last == nullptr) {
        name.Assign(path);
        return name;
    }
    if (last[1] != 0) {
        name.Assign(last + 1);
        return name;
    }
    const char* end = last; // skip the trailing separators
    // For "/skins/blue//", end stops just after "blue" and start then walks back to its "b",
    // giving "blue".
    while (end > path && end[-1] == '/')
        --end;
    const char* start = end;
    while (start > path && start[-1] != '/')
        --start;
    // A start that reached the beginning of the path has no separator before it, so "blue/" and
    // "///" both give an empty name and Heading uses its fallback.
    if (start > path && start < end)
        name.Append(start, static_cast<int>(end - start));
    return name;
}

Core::CCharString Heading(const char* what, const char* skinPath, const char* fallback)
{
    Core::CCharString text(what);
    const Core::CCharString name = SkinName(skinPath);
    text.Append(name.IsEmpty() ? fallback : name.GetCString());
    text.Append(":");
    return text;
}

} // namespace

void CMemMessageLog::LogMessage(int type, const char* text, int level)
{
    if (!LevelAccepted(level, m_maxLevel))
        return;
    m_records.push_back(Record{type, Core::CCharString(text), m_maxLevel});
}

void CMemMessageLog::RemoveMessages(int type)
{
    // remove_if keeps the remaining records in their logged order, which the reports rely on.
    m_records.erase(
        std::remove_if(m_records.begin(), m_records.end(), [type](const Record& r) { return r.type == type; }),
        m_records.end());
}

void CMemMessageLog::Clear()
{
    m_records.clear();
}

int CMemMessageLog::GetMessagesCount(int type) const
{
    return static_cast<int>(std::count_if(m_records.begin(), m_records.end(), [&](const Record& r) {
        return r.type == type && LevelAccepted(r.level, m_maxLevel);
    }));
}

int CMemMessageLog::GetMessagesCount() const
{
    return static_cast<int>(std::count_if(m_records.begin(), m_records.end(),
                                          [&](const Record& r) { return LevelAccepted(r.level, m_maxLevel); }));
}

void CMemMessageLog::CopyTo(Core::IMessageLog& log) const
{
    for (const Record& record : m_records)
        log.LogMessage(record.type, record.text.GetCString(), record.level);
}

// Warnings that are present but not to be shown count as success here. The success record stays in
// the log even when no box appears.
void CMemMessageLog::ShowLoadingReport(void* parentWindow, bool showWarnings, bool showInformation,
                                       const char* skinPath)
{
    enum Box
    {
        ErrorBox,
        WarningBox,
        InformationBox
    };
    Box box;
    Core::CCharString text;
    // Prefixes per type; a null prefix leaves the type out of the report.
    const char* prefixes[3] = {nullptr, nullptr, nullptr};
    if (Has(Error)) {
        box = ErrorBox;
        text = Heading("There were errors while loading ", skinPath, "the skin");
        prefixes[Error] = "error: ";
        prefixes[Warning] = showWarnings ? "warning: " : nullptr;
        prefixes[Information] = showInformation ? "info: " : nullptr;
    } else if (Has(Warning) && showWarnings) {
        box = WarningBox;
        text = Heading("There were warnings while loading ", skinPath, "the skin");
        prefixes[Warning] = "warning: ";
        prefixes[Information] = showInformation ? "info: " : nullptr;
    } else {
        // Level 0 passes any maximum, and logging before the loop below puts this line into the
        // information box too.
        LogMessage(Information, SuccessText, 0);
        if (!showInformation)
            return;
        box = InformationBox;
        text = Heading("Information logged while loading ", skinPath, "the skin");
        // Empty rather than null: the type is shown, only without a label.
        prefixes[Information] = "";
    }

    int lines = 0;
    std::size_t i = 0;
    // Only printed lines count toward the limit; records of a type left out are skipped free of
    // charge.
    for (; i < m_records.size() && lines < MaxReportLines; ++i) {
        const Record& record = m_records[i];
        // The range test comes first because the type is used as an index into the three prefixes.
        if (record.type < 0 || record.type > Information || prefixes[record.type] == nullptr)
            continue;
        text.Append("\n- ");
        text.Append(prefixes[record.type]);
        text.Append(record.text);
        ++lines;
    }
    // Records remain only if the limit ended the loop: exactly 100 shown records leave i equal to
    // the size and add no notice.
    if (i < m_records.size())
        text.Append("\nToo many messages emitted, stopping now.");

    Core::IMessageBoxProvider* boxes = Core::GetMessageBoxProvider();
    if (boxes == nullptr)
        return;
    switch (box) {
    case ErrorBox:
        boxes->ShowErrorMessageBox(parentWindow, text.GetCString(), "TUIML Loading Error");
        break;
    case WarningBox:
        boxes->ShowWarningMessageBox(parentWindow, text.GetCString(), "TUIML Warning");
        break;
    case InformationBox:
        boxes->ShowInformationMessageBox(parentWindow, text.GetCString(), "TUIML Info");
        break;
    }
}

// Unlike the box, the file has no line limit and no type prefixes.
void CMemMessageLog::WriteLoadingReport(const char* logFilePath, bool showWarnings, bool showInformation,
                                        const char* skinPath)
{
    // Opening comes before the choice of report, so an earlier file is emptied even when nothing
    // gets written.
    CFileMessageLog file(logFilePath);
    auto writeRecords = [&](auto shown) {
        for (const Record& record : m_records)
            if (shown(record.type))
                file.LogMessage(record.type, record.text.GetCString(), 0);
    };
    if (Has(Error)) {
        file.LogMessage(Error, Heading("There were errors while loading ", skinPath, "the TUIML file").GetCString(), 0);
        // With errors, every record is written whatever the two flags say; the warning branch
        // likewise writes information without asking showInformation.
        writeRecords([](int) { return true; });
    } else if (Has(Warning) && showWarnings) {
        file.LogMessage(Warning, Heading("There were warnings while loading ", skinPath, "the skin").GetCString(), 0);
        writeRecords([](int type) { return type == Warning || type == Information; });
    } else {
        LogMessage(Information, SuccessText, 0);
        if (showInformation)
            writeRecords([](int type) { return type == Information; });
    }
}

// Mode "w" discards earlier content. If opening fails, m_file is null and LogMessage drops its
// messages silently.
CFileMessageLog::CFileMessageLog(const char* path) : m_path(path)
{
    if (path != nullptr)
        m_file = std::fopen(path, "w");
}

CFileMessageLog::~CFileMessageLog()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

// Type and level are ignored, so filtering is up to the caller. A null text writes an empty line,
// as "%s" must not be given null.
void CFileMessageLog::LogMessage(int, const char* text, int)
{
    if (m_file != nullptr)
        std::fprintf(m_file, "%s\n", text != nullptr ? text : "");
}

} // namespace Tessik::CoreUtilities
