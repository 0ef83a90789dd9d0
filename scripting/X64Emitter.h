// A small x86-64 machine-code emitter for the script JIT: the few instruction forms it needs, memory operands
// as [base + disp32], and labels with 32-bit jumps patched when the code is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace Tessik::AngelScriptEngine {

class CX64Emitter
{
public:
    enum Reg : std::uint8_t
    {
        RAX = 0,
        RCX = 1,
        RDX = 2,
        RBX = 3,
        RSP = 4,
        RBP = 5,
        RSI = 6,
        RDI = 7,
        R14 = 14
    };
    // The condition field of jcc and setcc.
    enum Cond : std::uint8_t
    {
        kB = 0x2,
        kAE = 0x3,
        kE = 0x4,
        kNE = 0x5,
        kBE = 0x6,
        kA = 0x7,
        kS = 0x8,
        kNS = 0x9,
        kP = 0xa,
        kNP = 0xb,
        kL = 0xc,
        kGE = 0xd,
        kLE = 0xe,
        kG = 0xf
    };

    using Label = std::size_t;

    const std::vector<std::uint8_t>& Code() const { return m_code; }
    std::size_t Size() const { return m_code.size(); }

    void Byte(std::uint8_t b) { m_code.push_back(b); }
    void Bytes(std::initializer_list<std::uint8_t> bytes) { m_code.insert(m_code.end(), bytes); }
    void Dword(std::uint32_t v);
    void Qword(std::uint64_t v);
    void PatchDword(std::size_t at, std::uint32_t v);

    // prefix (0, 0x66, 0xf2 or 0xf3) [REX] opcode ModRM(reg, [base + disp32]).
    void Mem(std::uint8_t prefix, bool wide, std::initializer_list<std::uint8_t> opcode, int reg, int base,
             std::int32_t disp);
    // The same with a register operand (ModRM mod 11).
    void RegReg(std::uint8_t prefix, bool wide, std::initializer_list<std::uint8_t> opcode, int reg, int rm);

    void MovImm64(int reg, std::uint64_t value);
    void Push(int reg);
    void Pop(int reg);
    void Ret() { Byte(0xc3); }

    Label NewLabel();
    void Bind(Label label);
    void Jmp(Label label);
    void Jcc(Cond cond, Label label);
    void SetCC(Cond cond, int reg8) { RegReg(0, false, {0x0f, static_cast<std::uint8_t>(0x90 + cond)}, 0, reg8); }
    // Resolves every jump; false when a label was used but never bound.
    bool Finish();
    // Offset of a bound label.
    std::size_t Offset(Label label) const { return m_labels[label]; }

private:
    static constexpr std::size_t kUnbound = ~std::size_t(0);
    struct Fixup
    {
        std::size_t at; // the rel32 field; the jump ends 4 bytes later
        Label label;
    };
    std::vector<std::uint8_t> m_code;
    std::vector<std::size_t> m_labels;
    std::vector<Fixup> m_fixups;
};

} // namespace Tessik::AngelScriptEngine
