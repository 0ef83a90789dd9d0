// The user's known folders on Linux: documents from the XDG user directories (else ~/Documents),
// application data from $XDG_CONFIG_HOME (else ~/.config), and the system's program folder.
#pragma once

#include <string>

namespace Tessik::Platform {

std::string HomeFolder();
std::string DocumentsFolder();
std::string AppDataFolder();
// Where system-wide programs and their plug-in folders live.
std::string ProgramFilesFolder();
std::string TempFolder();

} // namespace Tessik::Platform
