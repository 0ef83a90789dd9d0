// The script type "file" of the script library's add-on, registered with the same declarations, whose open
// refuses anything but a regular file: a FIFO or a device would block the script's thread.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

namespace Tessik::AngelScriptEngine {

void RegisterGuardedScriptFile(AngelScript::asIScriptEngine* engine);

} // namespace Tessik::AngelScriptEngine
