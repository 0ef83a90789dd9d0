/*
 * Swaps the message log and turns a refused insertion into an error in that log, while the inner
 * dictionary alone decides what is refused.
 */
#include "core/AppObjectsDictionary.h"

#include <string>

namespace Tessik::AppEngine {

Core::IMessageLog* CAppObjectsDictionary::SetMessageLog(Core::IMessageLog* log)
{
    Core::IMessageLog* previous = m_log;
    m_log = log;
    return previous;
}

bool CAppObjectsDictionary::AddObject(const char* id, Runtime::IDynamicObject* object, bool owned)
{
    if (m_inner.AddObject(id, object, owned))
        return true;
    if (m_log != nullptr) {
        std::string text("'");
        // A null id is shown as '', since appending a null char pointer to a std::string is
        // undefined.
        text += id != nullptr ? id : "";
        text += "' : this object identifier already exists, use another identifier.";
        m_log->LogMessage(Core::IMessageLog::Error, text.c_str(), 0);
    }
    return false;
}

} // namespace Tessik::AppEngine
