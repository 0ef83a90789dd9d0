/*
 * Holds deferred commands in four queues that own them from the moment they are added; running a
 * queue executes it front to back and then destroys its commands.
 */
#include "skin/model/SkinModelBuildQueues.h"

namespace Tessik::AppEngine {

void CSkinModelBuildQueues::AddPreLinkCommand(ReturnCommand* command)
{
    if (command != nullptr)
        m_preLink.emplace_back(command);
}

void CSkinModelBuildQueues::AddCollectionCountCommand(Core::ICommand* command)
{
    if (command != nullptr)
        m_collectionCount.emplace_back(command);
}

void CSkinModelBuildQueues::AddLinkCommand(ReturnCommand* command)
{
    if (command != nullptr)
        m_link.emplace_back(command);
}

void CSkinModelBuildQueues::AddPostBuildCommand(ReturnCommand* command)
{
    if (command != nullptr)
        m_postBuild.emplace_back(command);
}

void CSkinModelBuildQueues::RunCollectionCountCommands(bool execute)
{
    if (execute)
        for (auto& command : m_collectionCount)
            command->Execute();
    m_collectionCount.clear();
}

void CSkinModelBuildQueues::Clear()
{
    m_preLink.clear();
    m_collectionCount.clear();
    m_link.clear();
}

bool CSkinModelBuildQueues::Run(std::vector<std::unique_ptr<ReturnCommand>>& queue)
{
    bool result = true;
    // The bitwise AND does not short-circuit, so later commands still run after one fails. A
    // command must not add to the queue being run, since growth would invalidate this loop.
    for (auto& command : queue)
        result &= command->Execute();
    queue.clear();
    return result;
}

} // namespace Tessik::AppEngine
