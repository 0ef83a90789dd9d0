/*
 * Appends x86-64 instructions byte by byte to a growing buffer. Jumps are written with a zero
 * displacement and recorded as fixups, so a label may be bound before or after the jumps that use
 * it. Finish then patches them, and the code is ready to run only once it has returned true.
 */
#include "scripting/X64Emitter.h"

namespace Tessik::AngelScriptEngine {

// Lowest byte first, as x86 expects: 0x12345678 becomes 78 56 34 12.
void CX64Emitter::Dword(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        Byte(static_cast<std::uint8_t>(v >> (8 * i)));
}

void CX64Emitter::Qword(std::uint64_t v)
{
    Dword(static_cast<std::uint32_t>(v));
    Dword(static_cast<std::uint32_t>(v >> 32));
}

void CX64Emitter::PatchDword(std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_code[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void CX64Emitter::Mem(std::uint8_t prefix, bool wide, std::initializer_list<std::uint8_t> opcode, int reg, int base,
                      std::int32_t disp)
{
    if (prefix != 0)
        Byte(prefix);
    // REX carries the 64-bit flag (8) and the fourth bit of reg (4) and base (1), since ModRM has
    // room for three bits each. It must sit directly before the opcode, hence after the prefix.
    const std::uint8_t rex = 0x40 | (wide ? 8 : 0) | ((reg & 8) != 0 ? 4 : 0) | ((base & 8) != 0 ? 1 : 0);
    if (rex != 0x40)
        Byte(rex);
    Bytes(opcode);
    // Mode 10 means a 32-bit displacement follows: reg RCX with base RBP gives 0x80 | 1 << 3 | 5 =
    // 0x8d.
    Byte(static_cast<std::uint8_t>(0x80 | ((reg & 7) << 3) | (base & 7)));
    // rsp and r12 as a base need a SIB byte.
    if ((base & 7) == RSP)
        Byte(0x24);
    Dword(static_cast<std::uint32_t>(disp));
}

void CX64Emitter::RegReg(std::uint8_t prefix, bool wide, std::initializer_list<std::uint8_t> opcode, int reg, int rm)
{
    if (prefix != 0)
        Byte(prefix);
    const std::uint8_t rex = 0x40 | (wide ? 8 : 0) | ((reg & 8) != 0 ? 4 : 0) | ((rm & 8) != 0 ? 1 : 0);
    if (rex != 0x40)
        Byte(rex);
    Bytes(opcode);
    Byte(static_cast<std::uint8_t>(0xc0 | ((reg & 7) << 3) | (rm & 7)));
}

void CX64Emitter::MovImm64(int reg, std::uint64_t value)
{
    Byte(static_cast<std::uint8_t>(0x48 | ((reg & 8) != 0 ? 1 : 0)));
    Byte(static_cast<std::uint8_t>(0xb8 + (reg & 7)));
    Qword(value);
}

void CX64Emitter::Push(int reg)
{
    if ((reg & 8) != 0)
        Byte(0x41);
    Byte(static_cast<std::uint8_t>(0x50 + (reg & 7)));
}

void CX64Emitter::Pop(int reg)
{
    if ((reg & 8) != 0)
        Byte(0x41);
    Byte(static_cast<std::uint8_t>(0x58 + (reg & 7)));
}

CX64Emitter::Label CX64Emitter::NewLabel()
{
    m_labels.push_back(kUnbound);
    return m_labels.size() - 1;
}

void CX64Emitter::Bind(Label label)
{
    m_labels[label] = m_code.size();
}

void CX64Emitter::Jmp(Label label)
{
    Byte(0xe9);
    m_fixups.push_back({m_code.size(), label});
    Dword(0);
}

void CX64Emitter::Jcc(Cond cond, Label label)
{
    Byte(0x0f);
    Byte(static_cast<std::uint8_t>(0x80 + cond));
    m_fixups.push_back({m_code.size(), label});
    Dword(0);
}

bool CX64Emitter::Finish()
{
    for (const Fixup& fixup : m_fixups) {
        const std::size_t target = m_labels[fixup.label];
        if (target == kUnbound)
            return false;
        // The displacement counts from the end of the jump: a Jmp at offset 0 has its field at 1,
        // so a target at 10 gives 10 - 5 = 5.
        const auto rel = static_cast<std::int64_t>(target) - static_cast<std::int64_t>(fixup.at + 4);
        PatchDword(fixup.at, static_cast<std::uint32_t>(static_cast<std::int32_t>(rel)));
    }
    m_fixups.clear();
    return true;
}

} // namespace Tessik::AngelScriptEngine
