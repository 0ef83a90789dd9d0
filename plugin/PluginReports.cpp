/*
 * Holds the newest error and warning texts in a bounded queue until TakeUnshown moves them out;
 * one mutex guards both.
 */
#include "plugin/PluginReports.h"

#include <utility>

namespace Tessik::Audio::Plugin {

void CPluginReports::LogMessage(int type, const char* text, int)
{
    if (text == nullptr || (type != Error && type != Warning))
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // The oldest text makes room, so the queue never exceeds kKept.
    if (m_unshown.size() == kKept)
        m_unshown.pop_front();
    m_unshown.emplace_back(text);
}

std::vector<std::string> CPluginReports::TakeUnshown()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::string> taken(std::make_move_iterator(m_unshown.begin()),
                                   std::make_move_iterator(m_unshown.end()));
    // Moving leaves emptied strings behind, which must not be handed out again.
    m_unshown.clear();
    return taken;
}

} // namespace Tessik::Audio::Plugin
