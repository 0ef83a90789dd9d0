// The script type "XmlNode" (kind, name or text, attributes, child nodes) and the functions that parse and
// print such trees with tinyxml2.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

namespace Tessik::AngelScriptEngine {

void RegisterXmlScriptAPI(AngelScript::asIScriptEngine* engine);

} // namespace Tessik::AngelScriptEngine
