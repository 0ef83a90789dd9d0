// The core script API registered natively and with the generic calling convention (the form of libraries
// built for maximum portability) behaves alike, call for call.
#include "ScriptFixture.h"

#include "scripting/ASProxies.h"

#include <string>
#include <vector>

namespace Tessik::AngelScriptEngine::Test {
namespace {

// One script body and the string it must return; the body uses single quotes, which are swapped
// before it is evaluated.
struct CCoreCase
{
    const char* text;
    const char* result;
};

// The cases cover return values, out parameters, handles and overloads, where the two conventions
// pass data differently. rand includes both bounds, so rand(5, 5) is 5. system collects standard
// output and standard error together, giving "abcd" and exit code 0. Failures come back as null or
// false: a syntax error, a division by zero, or code such as "int q;" that yields no value to
// eval.
const CCoreCase kCoreCases[] = {
    {"print('hello'); return '';", ""},
    {"return '' + rand(5, 5) + ',' + rand(-2, -2);", "5,-2"},
    {"for (int i = 0; i < 100; ++i) { double r = rand(); if (r < 0 || r > 1) return 'out'; } return 'in';", "in"},
    {"return '' + system('exit 3');", "3"},
    {"string text; int r = system('printf ab; printf cd >&2', text); return text + r;", "abcd0"},
    {"return '' + exec('int x = 1 + 1;') + exec('int y = ;');", "truefalse"},
    {"bytecode@ b = compile('int z = 3;'); return '' + (b !is null) + exec(b);", "truetrue"},
    {"return '' + (compile('int z = ;') is null);", "true"},
    {"bytecode@ b = compile('int q;'); bytecode@ c = b; @b = null; return '' + exec(c) + (eval(c) is null);",
     "truetrue"},
    {"any@ a = eval('1 + 2'); int64 v = 0; a.retrieve(v); return '' + v;", "3"},
    {"any@ a = eval('return any(6 * 7);'); int64 v = 0; a.retrieve(v); return '' + v;", "42"},
    {"bytecode@ b = compileEval('2 * 4;'); any@ a = eval(b); int64 v = 0; a.retrieve(v); return '' + v;", "8"},
    {"return '' + (eval('1 / 0') is null) + (compileEval('1 +') is null);", "truetrue"},
};

std::vector<std::string> RunCoreCases(bool generic)
{
    // The switch is read while the engine registers its API, so it is set before Create and put
    // back right after, ahead of the early return, to leave other engines unaffected.
    const bool previous = AppEngineAngelScript::ForceGenericRegistration(generic);
    CRecordingLog log;
    CASEngine engine;
    const bool created = engine.Create(&log, true, true);
    AppEngineAngelScript::ForceGenericRegistration(previous);
    std::vector<std::string> answers;
    if (!created) {
        // A fatal assertion would need a void function, so the failure is added by hand and an
        // empty list returned.
        ADD_FAILURE() << log.Joined();
        return answers;
    }
    for (const CCoreCase& c : kCoreCases) {
        // Each case starts with an empty log, so its answer carries only its own messages.
        log.entries.clear();
        char* result = nullptr;
        // A failed evaluation gets a text of its own, since an empty string is a valid answer.
        std::string answer = engine.EvaluateToString(SwapQuotes(c.text).c_str(), result, &log) ? result : "<failed>";
        delete[] result;
        // What the call logged, with the answer: print's text and the failing evaluations' messages.
        answers.push_back(answer + " | " + log.Joined());
        EXPECT_EQ(answer, c.result) << c.text << (generic ? " (generic)" : " (native)") << "\n" << log.Joined();
    }
    return answers;
}

TEST(CoreScriptAPI, TheGenericCallingConventionBehavesAsTheNativeOne)
{
    const std::vector<std::string> native = RunCoreCases(false);
    EXPECT_EQ(RunCoreCases(true), native);
    // Two failed creations would give two equal, empty lists, so equality alone is not enough.
    ASSERT_FALSE(native.empty());
    // The first case returns an empty string and prints, which shows that the compared answers
    // really include logged text.
    EXPECT_EQ(native.front(), " | hello\n");
}

} // namespace
} // namespace Tessik::AngelScriptEngine::Test
