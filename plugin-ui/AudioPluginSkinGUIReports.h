// The plug-in's reports (its message boxes): each one is logged on stderr, and those shown while a hold is open
// on the thread wait in the hold's list, so that a host's call never waits for a user; the editor shows them once
// the host idles it.
#pragma once

#include "core/MemMessageLog.h"
#include "core/MessageBoxProvider.h"

#include <string>
#include <vector>

namespace Tessik::Audio::Plugin {

class CHeldReports
{
public:
    enum class EKind
    {
        Error,
        Warning,
        Information
    };
    void Add(EKind kind, const char* text, const char* caption);
    bool IsEmpty() const { return m_reports.empty(); }
    // One box of the window layer that does not wait for the user, over owner (may be null), with the reports
    // in the order they came; the list empties.
    void ShowAll(void* owner);
    void Clear() { m_reports.clear(); }

private:
    struct CReport
    {
        EKind kind;
        std::string text;
        std::string caption;
    };
    std::vector<CReport> m_reports;
};

// While it lives, the plug-in's boxes shown on this thread go into the list instead; holds nest.
class CReportHold
{
public:
    explicit CReportHold(CHeldReports& reports);
    CReportHold(const CReportHold&) = delete;
    CReportHold& operator=(const CReportHold&) = delete;
    ~CReportHold();

private:
    CHeldReports* m_previous;
};

// The boxes the plug-in's user interface installs for the core's reports: logged, then held or shown.
Core::IMessageBoxProvider& GetPluginReportBoxes();

// A loader's message log whose errors and warnings can be written to the plug-in's log (stderr) as the loading
// report would show them: for loads that have no window to report over.
class CLoggedMessageLog : public CoreUtilities::CMemMessageLog
{
public:
    void LogMessage(int type, const char* text, int level) override;
    void Clear() override;
    // "There were errors while loading <path>:" and a line per error and warning; nothing without an error.
    void LogErrors(const char* path) const;

private:
    std::vector<std::pair<int, std::string>> m_lines;
};

} // namespace Tessik::Audio::Plugin
