// The work the element handlers leave for the build, in the order the build runs it: pre-link commands (dynamic
// collections), collection counts, links, then post-build commands. The queues own their commands.
#pragma once

#include "core/Command.h"

#include <memory>
#include <vector>

namespace Tessik::AppEngine {

class CSkinModelBuildQueues
{
public:
    using ReturnCommand = Core::TIReturnCommand<bool>;

    CSkinModelBuildQueues() = default;
    CSkinModelBuildQueues(const CSkinModelBuildQueues&) = delete;
    CSkinModelBuildQueues& operator=(const CSkinModelBuildQueues&) = delete;

    // A null command is ignored.
    void AddPreLinkCommand(ReturnCommand* command);
    void AddCollectionCountCommand(Core::ICommand* command);
    void AddLinkCommand(ReturnCommand* command);
    void AddPostBuildCommand(ReturnCommand* command);

    // Each runs its queue in order and empties it; the result is the AND of the commands'.
    bool RunPreLinkCommands() { return Run(m_preLink); }
    bool RunLinkCommands() { return Run(m_link); }
    bool RunPostBuildCommands() { return Run(m_postBuild); }
    // The counts are set only when execute is true; the queue is emptied either way.
    void RunCollectionCountCommands(bool execute);

    // Empties every queue but the post-build one, which outlives a reset until the build or the factory ends.
    void Clear();
    void ClearPostBuildCommands() { m_postBuild.clear(); }

private:
    static bool Run(std::vector<std::unique_ptr<ReturnCommand>>& queue);

    std::vector<std::unique_ptr<ReturnCommand>> m_preLink;
    std::vector<std::unique_ptr<Core::ICommand>> m_collectionCount;
    std::vector<std::unique_ptr<ReturnCommand>> m_link;
    std::vector<std::unique_ptr<ReturnCommand>> m_postBuild;
};

} // namespace Tessik::AppEngine
