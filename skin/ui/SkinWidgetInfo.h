// What a skin's root element hands to the widget that hosts it (name, author, versions, how the loading report
// is shown), and the owner's step between the skin's pre-pass and its main pass. The skin widget and the
// sub-skin widget share it.
#pragma once

#include "core/CharString.h"
#include "core/MemMessageLog.h"
#include "skin/ui/SkinUI.h"

#include <functional>

namespace Tessik::AppEngine {

class CSkinWidgetInfo : public virtual ISkinWidget
{
public:
    // Runs with the skin's model once the pre-pass has filled its used identifiers and before the main pass
    // builds anything: what the owner publishes there is filtered by the identifiers the skin uses.
    using PreparedStep = std::function<void(ISkinModel& model)>;
    void SetPreparedStep(PreparedStep step) { m_preparedStep = std::move(step); }
    void OnSkinPrepared(ISkinModel& model) override
    {
        if (m_preparedStep)
            m_preparedStep(model);
    }

    // Never null.
    const char* GetAuthor() const { return m_author.GetCString(); }
    const char* GetComment() const { return m_comment.GetCString(); }
    const char* GetName() const { return m_name.GetCString(); }
    const char* GetLanguageVersion() const { return m_languageVersion.GetCString(); }
    const char* GetEngineVersion() const { return m_engineVersion.GetCString(); }
    bool GetShowInfo() const { return m_showInfo; }
    bool GetShowWarnings() const { return m_showWarnings; }
    bool GetShowMessages() const { return m_showMessages; }
    const char* GetLogFilePath() const { return m_logFilePath.GetCString(); }

    void SetAuthor(const char* text) override { m_author = text != nullptr ? text : ""; }
    void SetComment(const char* text) override { m_comment = text != nullptr ? text : ""; }
    void SetName(const char* text) override { m_name = text != nullptr ? text : ""; }
    void SetLanguageVersion(const char* text) override { m_languageVersion = text != nullptr ? text : ""; }
    void SetEngineVersion(const char* text) override { m_engineVersion = text != nullptr ? text : ""; }
    void SetShowInfo(bool show) override { m_showInfo = show; }
    void SetShowWarnings(bool show) override { m_showWarnings = show; }
    void SetShowMessages(bool show) override { m_showMessages = show; }
    void SetLogFilePath(const char* path) override { m_logFilePath = path != nullptr ? path : ""; }
    // The owner's log for every load's messages, in place of the message boxes whatever the skin asks of
    // them (a tool without a display); the skin's log file is still written. Null gives the boxes back.
    void SetReportLog(Core::IMessageLog* log) { m_reportLog = log; }

protected:
    // The log's loading report as the skin asked for it: shown over the owner window (may be null) and
    // written to the skin's log file.
    void ReportLoading(CoreUtilities::CMemMessageLog& log, void* owner, const char* name) const
    {
        if (m_reportLog != nullptr)
            log.CopyTo(*m_reportLog);
        else if (m_showMessages)
            log.ShowLoadingReport(owner, m_showWarnings, m_showInfo, name);
        if (!m_logFilePath.IsEmpty())
            log.WriteLoadingReport(m_logFilePath.GetCString(), m_showWarnings, m_showInfo, name);
    }

private:
    Core::CCharString m_author, m_name, m_comment, m_languageVersion, m_engineVersion, m_logFilePath;
    bool m_showWarnings = true;
    bool m_showInfo = false;
    bool m_showMessages = true;
    PreparedStep m_preparedStep;
    Core::IMessageLog* m_reportLog = nullptr;
};

} // namespace Tessik::AppEngine
