// The script engine's JIT compiler for x86-64: turns the numeric part of a script function's byte code into
// machine code and hands everything else back to the library's virtual machine.
#pragma once

#include <angelscript.h>

#include <cstddef>
#include <map>
#include <mutex>
#include <vector>

namespace Tessik::AngelScriptEngine {

// At each JIT entry of the byte code the machine code runs the instructions it knows (arithmetic, comparisons,
// conversions and copies of stack variables, constants, globals of primitive types, jumps) and returns to the
// virtual machine at the first one it does not know, at a suspend point while the context processes suspends
// (its line callback and budget stay in force), and before a division the machine would fault on, so that the
// virtual machine raises every script exception itself. Code pages are never writable and executable at once.
class CASJITCompiler : public AngelScript::asIJITCompiler
{
public:
    // Entries followed by only a few known instructions are left to the virtual machine: entering and leaving
    // the machine code would cost more than it saves.
    static constexpr unsigned kSkipShortStretches = 1;
    // Functions of more byte-code words than this run interpreted.
    static constexpr AngelScript::asUINT kMaxFunctionLength = 1u << 18;

    explicit CASJITCompiler(unsigned flags) : m_flags(flags) {}
    CASJITCompiler(const CASJITCompiler&) = delete;
    CASJITCompiler& operator=(const CASJITCompiler&) = delete;
    ~CASJITCompiler() override;

    // asERROR ("not compiled": the function runs interpreted) when no entry of the function is worth it.
    int CompileFunction(AngelScript::asIScriptFunction* function, AngelScript::asJITFunction* output) override;
    void ReleaseJITFunction(AngelScript::asJITFunction function) override;

    // Functions whose machine code is alive.
    std::size_t CompiledCount() const;
    // Where their machine code starts.
    std::vector<const void*> CodeAddresses() const;

private:
    struct CPages
    {
        void* address;
        std::size_t size;
    };
    unsigned m_flags;
    mutable std::mutex m_mutex;
    std::map<void*, CPages> m_functions;
};

} // namespace Tessik::AngelScriptEngine
