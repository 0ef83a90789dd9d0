// The script API "Ts::GUI": modifier keys and mouse buttons as they are at the moment of the call, the
// pointer's screen position, and mouse cursors that scripts load (system cursors by "system::" names, others
// through the resources manager) and make current.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

namespace Tessik::AppEngineAngelScript {

void RegisterGUIScriptAPI(AngelScript::asIScriptEngine* engine);

// The system cursor index of a "system::" name, or -1 for a name outside the table (compared exactly).
int FindSystemCursorName(const char* name);

} // namespace Tessik::AppEngineAngelScript
