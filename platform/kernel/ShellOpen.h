// Opening documents, folders and links with the desktop's handler, or a named application, by an
// argument vector: no shell ever reads the path.
#pragma once

#include <string>
#include <vector>

namespace Tessik::Platform {

// Without an application (null or empty) the path is opened with xdg-open. With one, the application
// is started with the path as its only argument (none when the path is empty). With reveal, the folder
// that holds the path is opened instead. True when the program was started.
bool ShellOpen(const char* path, const char* application, bool reveal);

// The argument vector ShellOpen starts (empty when there is nothing to open).
std::vector<std::string> ShellOpenArguments(const char* path, const char* application, bool reveal);

} // namespace Tessik::Platform
