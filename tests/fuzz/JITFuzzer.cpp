// Random arithmetic scripts run by the byte-code interpreter and by the JIT compiler's machine code (with and
// without a line callback, so that suspend points both leave and stay): the results, the exception and its
// text and line must be the same.
#include "scripting/ASJITCompiler.h"

#include <angelscript.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace AngelScript;
using Tessik::AngelScriptEngine::CASJITCompiler;

// The input read as a stream of choices; past its end every choice is 0.
class CChoices
{
public:
    // Keeps only the pointer, so the input must outlive this object.
    CChoices(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    // Uses one byte per choice, reduced to 0..count-1: a byte of 200 with 18 constants gives 200 %
    // 18 = 2, which is "-1". The position advances past the end too, where the value is 0. A count
    // of 0 would divide by zero and is answered with 0.
    unsigned Next(unsigned count)
    {
        const unsigned value = m_at < m_size ? m_data[m_at] : 0;
        ++m_at;
        return count == 0 ? 0 : value % count;
    }
    bool More() const { return m_at < m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

struct CVariable
{
    const char* name;
    const char* type;
};

// Locals of every numeric type; the globals of the same names with a "g" are where the results go.
const CVariable kVariables[] = {
    {"i0", "int"},    {"i1", "int"},    {"i2", "int"},    {"u0", "uint"},  {"u1", "uint"},
    {"l0", "int64"},  {"l1", "int64"},  {"q0", "uint64"}, {"f0", "float"}, {"f1", "float"},
    {"d0", "double"}, {"d1", "double"}, {"s0", "int16"},  {"b0", "int8"},  {"w0", "uint8"},
};
// The table's order matters beyond this count: Script declares the globals in it, Run reads them
// by index, and Report turns that index back into a name.
constexpr unsigned kVariableCount = sizeof kVariables / sizeof kVariables[0];

// Contains the limits of the 32-bit types and the largest int64, so that sums overflow and
// conversions wrap, and 0 so that divisors can be zero.
const char* const kConstants[] = {"0",
                                  "1",
                                  "-1",
                                  "2",
                                  "7",
                                  "-3",
                                  "255",
                                  "65536",
                                  "0.5",
                                  "-2.25",
                                  "1e9",
                                  "2147483647",
                                  "-2147483648",
                                  "4294967295",
                                  "3.0f",
                                  "1e-3",
                                  "9223372036854775807",
                                  "100"};
// Not every operator fits every pair of operand types; a script that the compiler rejects is
// dropped in LLVMFuzzerTestOneInput.
const char* const kBinary[] = {"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", ">>>"};
const char* const kCompare[] = {"<", "<=", ">", ">=", "==", "!="};

// Writes a script by recursive descent, each decision being one choice from the input. It keeps a
// reference to the choices, which must outlive it. The recursion ends even when the input runs
// out: choice 0 makes a statement a plain assignment and an expression a variable.
class CGenerator
{
public:
    explicit CGenerator(CChoices& choices) : m_c(choices) {}

    std::string Script()
    {
        std::string text;
        for (const CVariable& v : kVariables)
            text += std::string(v.type) + " g" + v.name + ";\n";
        text += "void run() {\n";
        // Each local starts as a constant converted to its own type, such as "int i0 = int(-1);".
        // The first 15 input bytes therefore set the starting values, and statements begin with
        // the byte after them.
        for (unsigned i = 0; i < kVariableCount; ++i)
            text += std::string(kVariables[i].type) + " " + kVariables[i].name + " = " + kVariables[i].type + "(" +
                    kConstants[m_c.Next(std::size(kConstants))] + ");\n";
        // At most 24 statements at the top level. A statement under way may read past the end of
        // the input and is then completed with zeros.
        for (int n = 0; n < 24 && m_c.More(); ++n)
            text += Statement(0);
        // An exception leaves run() before these copies, so the globals then show only what the
        // statements wrote to them directly.
        for (const CVariable& v : kVariables)
            text += std::string("g") + v.name + " = " + v.name + ";\n";
        return text + "}\n";
    }

private:
    // Now and then the global of the same name, so that globals are computed with too.
    std::string Variable()
    {
        // Draws two choices, the name first. When the input has run out both are 0 and the result
        // is "gi0", a global.
        const char* name = kVariables[m_c.Next(kVariableCount)].name;
        return m_c.Next(6) == 0 ? std::string("g") + name : std::string(name);
    }

    std::string Expression(int depth)
    {
        // Below depth 3 only the two leaves remain, a variable or a constant, which bounds the
        // size of the tree. Binary operators hold two of the seven kinds and so come up more
        // often.
        const unsigned kind = depth > 3 ? m_c.Next(2) : m_c.Next(7);
        switch (kind) {
        case 0:
            return Variable();
        case 1:
            return kConstants[m_c.Next(std::size(kConstants))];
        case 2:
        case 3:
            return "(" + Expression(depth + 1) + " " + kBinary[m_c.Next(std::size(kBinary))] + " " +
                   Expression(depth + 1) + ")";
        case 4:
            return std::string(kVariables[m_c.Next(kVariableCount)].type) + "(" + Expression(depth + 1) + ")";
        case 5:
            return "(" + Condition(depth + 1) + " ? " + Expression(depth + 1) + " : " + Expression(depth + 1) + ")";
        default:
            // The operand is a variable and never a constant, since "-" in front of "-1" would
            // spell a decrement.
            return std::string(m_c.Next(2) == 0 ? "-" : "~") + Variable();
        }
    }

    std::string Condition(int depth)
    {
        std::string text = "(" + Expression(depth + 1) + " " + kCompare[m_c.Next(std::size(kCompare))] + " " +
                           Expression(depth + 1) + ")";
        // Each further comparison goes two levels deeper, so a condition that starts at depth 0
        // joins at most three comparisons, at depths 0, 2 and 4.
        if (depth < 4 && m_c.More() && m_c.Next(4) == 0)
            text = "(" + text + (m_c.Next(2) == 0 ? " && " : " || ") + Condition(depth + 2) + ")";
        return m_c.Next(5) == 0 ? "!" + text : text;
    }

    std::string Statement(int depth)
    {
        // Kinds 0 to 3 share the default branch, so half the values give an assignment. Beyond
        // depth 2 nothing else is possible, which stops the nesting of blocks.
        const unsigned kind = depth > 2 ? 0 : m_c.Next(8);
        // Every statement takes a number, whether it is a loop or not, so nested loops never share
        // a counter. Variable() cannot produce these names, so no body can change its counter and
        // every loop ends.
        const std::string counter = "k" + std::to_string(m_loops++);
        switch (kind) {
        case 4:
            return "if " + Condition(0) + " {\n" + Block(depth) + "} else {\n" + Block(depth) + "}\n";
        case 5:
            // The limit is written as a number from 0 to 11, so a body may also never run.
            return "for (int " + counter + " = 0; " + counter + " < " + std::to_string(m_c.Next(12)) + "; " + counter +
                   "++) {\n" + Block(depth) + (m_c.Next(3) == 0 ? "if " + Condition(0) + " break;\n" : "") + "}\n";
        case 6:
            // The counter falls inside the condition, so "continue" cannot skip it and the loop
            // makes at most 8 passes. The outer braces keep the counter local.
            return "{ int " + counter + " = " + std::to_string(m_c.Next(9)) + "; while (" + counter + "-- > 0) {\n" +
                   Block(depth) + (m_c.Next(3) == 0 ? "if " + Condition(0) + " continue;\n" : "") + "} }\n";
        case 7:
            return Variable() + (m_c.Next(2) == 0 ? "++" : "--") + ";\n";
        default: {
            static const char* const assignments[] = {" = ", " += ", " -= ", " *= ", " /= ", " %= ", " ^= ", " <<= "};
            return Variable() + assignments[m_c.Next(std::size(assignments))] + Expression(0) + ";\n";
        }
        }
    }

    // Yields one to three statements, each a level deeper than the one that owns the block.
    std::string Block(int depth)
    {
        std::string text;
        const unsigned count = 1 + m_c.Next(3);
        for (unsigned i = 0; i < count; ++i)
            text += Statement(depth + 1);
        return text;
    }

    CChoices& m_c;
    int m_loops = 0;
};

// What the runs are compared by. A script that does not build leaves the defaults and no values.
struct COutcome
{
    bool built = false;
    int result = 0;
    std::string exception;
    int line = 0;
    // Raw bits, one entry per global. Comparing bits tells 0.0 from -0.0 and lets equal NaN
    // patterns match, which comparing floating-point values would not.
    std::vector<std::uint64_t> values;
};

// Random scripts often fail to compile, and their messages would flood the log.
void IgnoreMessage(const asSMessageInfo*, void*)
{
}
// Does nothing on purpose: having a callback set is what changes the path taken at suspend points.
void OnLine(asIScriptContext*, void*)
{
}

struct CRunner
{
    // All runners get the same build settings, so that a difference in results comes from how the
    // code is run. The properties must be set before a module is built, because they shape its
    // byte code; without the JIT instructions the compiled code would have no entry points.
    explicit CRunner(bool jit, bool lineCallback)
    {
        engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
        engine->SetMessageCallback(asFUNCTION(IgnoreMessage), nullptr, asCALL_CDECL);
        engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, 1);
        engine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, 1);
        if (jit) {
            engine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, 1);
            engine->SetJITCompiler(&compiler);
        }
        context = engine->CreateContext();
        if (lineCallback)
            context->SetLineCallback(asFUNCTION(OnLine), nullptr, asCALL_CDECL);
    }
    // The context belongs to the engine's world and is released before the engine is shut down.
    ~CRunner()
    {
        context->Release();
        engine->ShutDownAndRelease();
    }

    // Builds, runs and discards the script, leaving the runner ready for the next one. The caller
    // must look at built first, since the other fields mean nothing without it.
    COutcome Run(const std::string& script)
    {
        COutcome outcome;
        // Always a new module, so globals from the previous input cannot leak into this one.
        asIScriptModule* module = engine->GetModule("fuzz", asGM_ALWAYS_CREATE);
        if (module->AddScriptSection("fuzz", script.c_str(), script.size()) < 0 || module->Build() < 0) {
            module->Discard();
            return outcome;
        }
        outcome.built = true;
        context->Prepare(module->GetFunctionByName("run"));
        outcome.result = context->Execute();
        if (outcome.result == asEXECUTION_EXCEPTION) {
            outcome.exception = context->GetExceptionString();
            outcome.line = context->GetExceptionLineNumber();
        }
        // Frees the context from the function before its module is discarded.
        context->Unprepare();
        for (asUINT i = 0; i < module->GetGlobalVarCount(); ++i) {
            int typeId = 0;
            module->GetGlobalVar(i, nullptr, nullptr, &typeId);
            std::uint64_t bits = 0;
            // Copies only as many bytes as the type has into a zeroed word: an int8 fills one byte
            // and the other seven stay 0, so no stray memory enters the comparison.
            std::memcpy(&bits, module->GetAddressOfGlobalVar(i), engine->GetSizeOfPrimitiveType(typeId));
            outcome.values.push_back(bits);
        }
        module->Discard();
        return outcome;
    }

    // As a member it is destroyed only after the destructor's body has shut down the engine, which
    // holds a pointer to it.
    CASJITCompiler compiler{0};
    asIScriptEngine* engine = nullptr;
    asIScriptContext* context = nullptr;
};

// Does not return: the abort is what makes the fuzzer record the input.
void Report(const std::string& script, const COutcome& expected, const COutcome& got, const char* how)
{
    std::fprintf(stderr, "JIT (%s) differs from the interpreter on:\n%s\n", how, script.c_str());
    std::fprintf(stderr, "interpreted: result %d, exception '%s' line %d\n", expected.result,
                 expected.exception.c_str(), expected.line);
    std::fprintf(stderr, "JIT:         result %d, exception '%s' line %d\n", got.result, got.exception.c_str(),
                 got.line);
    // Both sizes bound the loop because a run that did not build has no values at all.
    for (std::size_t i = 0; i < expected.values.size() && i < got.values.size(); ++i) {
        if (expected.values[i] != got.values[i])
            std::fprintf(stderr, "  g%s: %llx vs %llx\n", kVariables[i].name,
                         static_cast<unsigned long long>(expected.values[i]),
                         static_cast<unsigned long long>(got.values[i]));
    }
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The engines are created on the first input and kept, as setting them up for each input would
    // be slow. No result depends on earlier inputs as long as Run discards its module.
    static CRunner interpreted(false, false);
    static CRunner machine(true, false);
    static CRunner suspending(true, true);
    CChoices choices(data, size);
    const std::string script = CGenerator(choices).Script();
    const COutcome expected = interpreted.Run(script);
    if (!expected.built)
        return 0;
    // The interpreter has accepted the script by now, so a failure to build with the JIT counts as
    // a difference too.
    for (CRunner* runner : {&machine, &suspending}) {
        const COutcome got = runner->Run(script);
        if (!got.built || got.result != expected.result || got.exception != expected.exception ||
            got.line != expected.line || got.values != expected.values)
            Report(script, expected, got, runner == &machine ? "no line callback" : "line callback");
    }
    return 0;
}
