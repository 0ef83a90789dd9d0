// The script API "OpenGL": OpenGL 1.1's types, its constants and its functions that take no pointer, for the
// render scripts of the 3-D script objects, which draw while their OpenGL view paints.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

namespace Tessik::AppEngineAngelScript {

// Calls go to whatever rendering context is current on the calling thread.
void RegisterOpenGLScriptAPI(AngelScript::asIScriptEngine* engine);

} // namespace Tessik::AppEngineAngelScript
