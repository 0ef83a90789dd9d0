// The plug-in's one log of what it refused on its own: a preset that a MIDI program change or a preset step
// named, a restored value outside its range or no number. An open editor shows the user those it has not shown
// yet, as it shows a preset it could not load; nothing goes to the host's standard error output.
#pragma once

#include "core/MessageLog.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace Tessik::Audio::Plugin {

class CPluginReports : public virtual Core::IMessageLog
{
public:
    // Errors and warnings are kept for the editor; any thread but the audio thread (it locks and allocates).
    void LogMessage(int type, const char* text, int level) override;
    // The reports not yet shown, oldest first; the editor takes them when it idles.
    std::vector<std::string> TakeUnshown();

    // Without an editor nobody takes them: only the latest are kept.
    static constexpr std::size_t kKept = 8;

private:
    std::mutex m_lock;
    std::deque<std::string> m_unshown;
};

} // namespace Tessik::Audio::Plugin
