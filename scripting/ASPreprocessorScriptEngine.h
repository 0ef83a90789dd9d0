// The skin preprocessor's script engine ("build_time_script_include", VARIABLE "script") on the script layer.
#pragma once

namespace Tessik::AngelScriptEngine {

// Makes it the process-wide preprocessor factory, unless another one is in place already. The program calls it
// once at its start, before the first skin is parsed.
void InstallPreprocessorScriptEngine();

} // namespace Tessik::AngelScriptEngine
