#include "platform/kernel/ShellOpen.h"

#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Tessik::Platform {

namespace {

// An argument that starts with "-" would be read as an option.
std::string AsArgument(const std::string& path)
{
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

// Starts the program detached: an intermediate child spawns it and exits at once, so no zombie is
// left in the host process and nothing of ours has to outlive the call.
bool SpawnDetached(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        setsid();
        pid_t program = 0;
        const int error = posix_spawnp(&program, argv[0], nullptr, nullptr, argv.data(), environ);
        _exit(error == 0 ? 0 : 127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::vector<std::string> ShellOpenArguments(const char* path, const char* application, bool reveal)
{
    std::string target = path ? path : "";
    if (reveal) {
        const std::size_t slash = target.find_last_of('/');
        target =
            slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : target.substr(0, slash));
        return {"xdg-open", AsArgument(target)};
    }
    if (application && *application) {
        std::vector<std::string> arguments{application};
        if (!target.empty())
            arguments.push_back(AsArgument(target));
        return arguments;
    }
    if (target.empty())
        return {};
    return {"xdg-open", AsArgument(target)};
}

bool ShellOpen(const char* path, const char* application, bool reveal)
{
    const std::vector<std::string> arguments = ShellOpenArguments(path, application, reveal);
    return !arguments.empty() && SpawnDetached(arguments);
}

} // namespace Tessik::Platform
