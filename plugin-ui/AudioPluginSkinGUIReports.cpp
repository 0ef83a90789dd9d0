/*
 * Takes the core's message boxes through one process-wide provider, which writes each to stderr
 * and then either adds it to the list of the hold open on the calling thread or shows it at once.
 * A hold is just a thread-local pointer, set and put back by CReportHold, so a report raised on
 * another thread is not caught by it. What a list has gathered stays there until ShowAll merges it
 * into a single box. The message log at the end works separately: it keeps a loader's lines with
 * their types and prints them as one text.
 */
#include "plugin-ui/AudioPluginSkinGUIReports.h"

#include "gui/PlatformShims.h"
#include "platform/win/MessageBox.h"

#include <cstdio>

namespace Tessik::Audio::Plugin {

namespace {

// The list that takes this thread's reports, or null to show them at once. It is borrowed, so the
// list has to outlive the CReportHold that set it.
thread_local CHeldReports* t_hold = nullptr;

int Display(CHeldReports::EKind kind, void* owner, const char* text, const char* caption)
{
    Core::IMessageBoxProvider& boxes = GUI::GetPlatformMessageBoxes();
    switch (kind) {
    case CHeldReports::EKind::Error:
        return boxes.ShowErrorMessageBox(owner, text, caption);
    case CHeldReports::EKind::Warning:
        return boxes.ShowWarningMessageBox(owner, text, caption);
    case CHeldReports::EKind::Information:
        // Information leaves the switch and meets the return below, which also gives a result for
        // a value outside the enumeration.
        break;
    }
    return boxes.ShowInformationMessageBox(owner, text, caption);
}

class CPluginReportBoxes final : public Core::IMessageBoxProvider
{
public:
    int ShowErrorMessageBox(void* owner, const char* text, const char* caption) override
    {
        return Report(CHeldReports::EKind::Error, owner, text, caption);
    }
    int ShowWarningMessageBox(void* owner, const char* text, const char* caption) override
    {
        return Report(CHeldReports::EKind::Warning, owner, text, caption);
    }
    int ShowInformationMessageBox(void* owner, const char* text, const char* caption) override
    {
        return Report(CHeldReports::EKind::Information, owner, text, caption);
    }

private:
    static int Report(CHeldReports::EKind kind, void* owner, const char* text, const char* caption)
    {
        // Null has to be replaced before the printing below, since passing it for %s is undefined.
        text = text != nullptr ? text : "";
        caption = caption != nullptr ? caption : "";
        std::fprintf(stderr, "%s: %s\n", caption, text);
        if (t_hold != nullptr) {
            t_hold->Add(kind, text, caption);
            // Nobody has answered yet, so the caller goes on as if OK had been pressed. The owner
            // is dropped here, as ShowAll is given its own.
            return Win::IDOK;
        }
        return Display(kind, owner, text, caption);
    }
};

} // namespace

void CHeldReports::Add(EKind kind, const char* text, const char* caption)
{
    m_reports.push_back({kind, text != nullptr ? text : "", caption != nullptr ? caption : ""});
}

void CHeldReports::ShowAll(void* owner)
{
    std::vector<CReport> reports;
    // The list is emptied before the box is asked for, so a report added from then on starts a new
    // list and none is shown twice.
    reports.swap(m_reports);
    if (reports.empty())
        return;
    // One box for everything a load reported, under the first report's caption and the gravest icon.
    std::string text;
    // The icon can only become graver: for a warning, an error and another warning it goes to
    // warning, then to error, and stays there.
    Win::UINT icon = Win::MB_ICONINFORMATION;
    for (const CReport& report : reports) {
        if (!text.empty())
            text += "\n\n";
        text += report.text;
        if (report.kind == EKind::Error)
            icon = Win::MB_ICONERROR;
        else if (report.kind == EKind::Warning && icon != Win::MB_ICONERROR)
            icon = Win::MB_ICONWARNING;
    }
    // The host's idle shows it and returns: the box answers itself whenever the user gets to it.
    Win::GetMessageBoxProvider()->ShowModelessMessageBox(static_cast<Win::HWND>(owner), text.c_str(),
                                                         reports.front().caption.c_str(), Win::MB_OK | icon);
}

CReportHold::CReportHold(CHeldReports& reports) : m_previous(t_hold)
{
    // Holds work as a stack through m_previous, so they must end in reverse order and on the
    // thread that opened them.
    t_hold = &reports;
}

CReportHold::~CReportHold()
{
    t_hold = m_previous;
}

Core::IMessageBoxProvider& GetPluginReportBoxes()
{
    static CPluginReportBoxes boxes;
    return boxes;
}

void CLoggedMessageLog::LogMessage(int type, const char* text, int level)
{
    // The base class keeps the count that LogErrors asks for, while m_lines keeps the texts with
    // their types. Both are filled and cleared together, or the two would disagree.
    CMemMessageLog::LogMessage(type, text, level);
    m_lines.emplace_back(type, text != nullptr ? text : "");
}

void CLoggedMessageLog::Clear()
{
    CMemMessageLog::Clear();
    m_lines.clear();
}

void CLoggedMessageLog::LogErrors(const char* path) const
{
    if (GetMessagesCount(Core::IMessageLog::Error) == 0)
        return;
    // For the path "a", one error "x" and one warning "y" the text is "There were errors while
    // loading a:", then "- error: x" and "- warning: y" on lines of their own.
    std::string report = "There were errors while loading ";
    report += path != nullptr && path[0] != '\0' ? path : "the TUIML file";
    report += ':';
    for (const auto& [type, text] : m_lines) {
        if (type == Core::IMessageLog::Error)
            report += "\n- error: " + text;
        else if (type == Core::IMessageLog::Warning)
            report += "\n- warning: " + text;
    }
    std::fprintf(stderr, "%s\n", report.c_str());
}

} // namespace Tessik::Audio::Plugin
