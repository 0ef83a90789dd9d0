/*
 * Passes the connected string's text, read when the command runs, to the given opener or to the
 * system shell; a null text is opened as an empty one.
 */
#include "skin/model/FunctionInvokeAction.h"

#include "core/FileSystem.h"

#include <utility>

namespace Tessik::AppEngine {

COpenUrlFunctionWrapperCommand::COpenUrlFunctionWrapperCommand(Opener opener) : m_opener(std::move(opener))
{
    if (!m_opener)
        m_opener = [](const char* path, const char* application) { return System::ShellOpen(path, application); };
}

void COpenUrlFunctionWrapperCommand::Execute()
{
    if (m_string == nullptr)
        return;
    const char* text = m_string->GetValue();
    m_opener(text != nullptr ? text : "", nullptr);
}

} // namespace Tessik::AppEngine
