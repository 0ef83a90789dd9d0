// The script type "StopWatch": the framework's precise stopwatch for timing script code.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

namespace Tessik::AngelScriptEngine {

void RegisterStopWatchScriptAPI(AngelScript::asIScriptEngine* engine);

} // namespace Tessik::AngelScriptEngine
