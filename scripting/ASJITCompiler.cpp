/*
 * Turns the arithmetic, compares, branches and memory accesses of an AngelScript function's byte
 * code into x86-64 machine code that the VM enters at its JitEntry instructions. CompileFunction
 * decodes the byte code, picks the entries worth an id, has a CTranslator emit the code, copies it
 * to executable pages and only then writes the ids into the byte code. The machine code works on
 * the VM's registers and stack frame in memory; at an instruction it can't run, it stores that
 * instruction's address as the program pointer and returns, and the VM goes on from there.
 * Finished pages are recorded in m_functions under m_mutex until ReleaseJITFunction or the
 * destructor unmaps them.
 */
#include "scripting/ASJITCompiler.h"

#include "scripting/X64Emitter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace Tessik::AngelScriptEngine {

using namespace AngelScript;

namespace {

using E = CX64Emitter;

// Registers of the machine code: the VM's registers and its frame pointer, both callee-saved.
constexpr int kRegs = E::RBX;
constexpr int kFrame = E::R14;
// The machine code reaches the VM's registers as displacements from rbx, so these constants must
// follow the layout of asSVMRegisters that the VM itself uses.
constexpr auto kProgram = static_cast<std::int32_t>(offsetof(asSVMRegisters, programPointer));
constexpr auto kFramePointer = static_cast<std::int32_t>(offsetof(asSVMRegisters, stackFramePointer));
constexpr auto kValue = static_cast<std::int32_t>(offsetof(asSVMRegisters, valueRegister));
constexpr auto kSuspend = static_cast<std::int32_t>(offsetof(asSVMRegisters, doProcessSuspend));
constexpr int kXmm0 = 0;
constexpr int kXmm1 = 1;
constexpr int kXmm2 = 2;

// Known instructions an entry must be followed by to be worth entering.
constexpr int kMinStretch = 4;

// bc points into the function's own byte code, not into a copy: its address is what an exit hands
// back to the VM, and the entry ids are written through it.
struct CInstruction
{
    asDWORD* bc;
    asEBCInstr op;
    std::size_t position; // in dwords from the start of the byte code
};

// The opcode is in the lowest byte of the first dword and this argument in the upper half. Arg1
// and Arg2 are the lower and upper halves of the second dword, all read as signed 16-bit values.
short Arg0(const asDWORD* bc)
{
    return reinterpret_cast<const short*>(bc)[1];
}
short Arg1(const asDWORD* bc)
{
    return reinterpret_cast<const short*>(bc)[2];
}
short Arg2(const asDWORD* bc)
{
    return reinterpret_cast<const short*>(bc)[3];
}
std::uint64_t QwordArg(const asDWORD* bc)
{
    std::uint64_t value;
    // Copied as bytes because bc + 1 is aligned to a dword, which isn't enough for a plain 64-bit
    // read.
    std::memcpy(&value, bc + 1, sizeof value);
    return value;
}
// A variable's offset is counted in dwords below the frame pointer.
std::int32_t Var(short offset)
{
    // Offset 3 gives -12, twelve bytes below r14; a negative offset such as -2 gives +8, above it.
    return -4 * static_cast<std::int32_t>(offset);
}

// CompileFunction ends a stretch at these, because the instruction that runs after a jump need not
// be the next one in the byte code.
bool IsJump(asEBCInstr op)
{
    switch (op) {
    case asBC_JMP:
    case asBC_JZ:
    case asBC_JNZ:
    case asBC_JS:
    case asBC_JNS:
    case asBC_JP:
    case asBC_JNP:
    case asBC_JLowZ:
    case asBC_JLowNZ:
        return true;
    default:
        return false;
    }
}

// Emits the machine code of one function. No value is kept in a machine register from one byte
// code instruction to the next: each sequence loads its operands from the frame or the VM's
// registers and stores its result there. That is why the code can be entered at an entry, reached
// by a jump, or left between any two instructions without saving or restoring anything. New
// sequences must keep to this.
class CTranslator
{
public:
    CTranslator(const std::vector<CInstruction>& code, const std::vector<int>& indexOfPosition)
        : m_code(code), m_indexOfPosition(indexOfPosition)
    {
    }

    // False when the byte code is not what this translator understands (a jump into the middle of an
    // instruction): nothing is compiled then.
    bool Translate(const std::vector<std::size_t>& entries, std::vector<std::uint8_t>& out);
    // Has to agree with what Emit can translate. CompileFunction chooses entries by this list, so
    // an instruction listed here but refused by Emit would give ids to entries that leave again
    // with little or nothing done.
    static bool Known(asEBCInstr op);

private:
    // Returns false, with nothing emitted, for an instruction it has no sequence for; Translate
    // then emits an exit in its place. A bad jump target is reported through m_ok instead, while
    // the result stays true.
    bool Emit(const CInstruction& in);
    // Gives a label whose stub, emitted by Translate after the main code, leaves with bc as the
    // program pointer. The VM then runs that instruction from its start, so a sequence must jump
    // here before it has changed any variable or VM register.
    E::Label ExitAt(const asDWORD* bc)
    {
        const E::Label label = m_e.NewLabel();
        m_exits.push_back({label, bc});
        return label;
    }
    E::Label Target(const CInstruction& in, bool& ok)
    {
        // Jumps are two dwords long and their offset counts from the instruction after them: at
        // position 10 with offset -5 the target is 10 + 2 - 5 = 7. The sum is done in 64 bits so
        // that it can't wrap before the range check.
        const std::int64_t target = static_cast<std::int64_t>(in.position) + 2 + static_cast<int>(in.bc[1]);
        if (target < 0 || target >= static_cast<std::int64_t>(m_indexOfPosition.size()) ||
            m_indexOfPosition[static_cast<std::size_t>(target)] < 0) {
            // A position outside the function, or one that holds -1 because no instruction starts
            // there. The 0 returned is a mere placeholder: Translate gives up on the whole
            // function when it sees the flag.
            ok = false;
            return 0;
        }
        return m_labels[static_cast<std::size_t>(m_indexOfPosition[static_cast<std::size_t>(target)])];
    }

    // A load that isn't wide writes a 32-bit register, which clears the upper half of the 64-bit
    // one. The unsigned conversions in Emit depend on that.
    void Load(bool wide, int reg, short var) { m_e.Mem(0, wide, {0x8b}, reg, kFrame, Var(var)); }
    void Store(bool wide, short var, int reg) { m_e.Mem(0, wide, {0x89}, reg, kFrame, Var(var)); }
    // The immediate has to come directly after the bytes from Mem. It is 32 bits even when wide,
    // and the processor sign-extends it to the quadword.
    void StoreImm32(bool wide, int base, std::int32_t disp, std::uint32_t value)
    {
        m_e.Mem(0, wide, {0xc7}, 0, base, disp);
        m_e.Dword(value);
    }
    // dest = b op c for integers.
    void IntBinary(bool wide, std::initializer_list<std::uint8_t> opcode, const asDWORD* bc)
    {
        // The result is built in rax and stored last, so the destination may be the same variable
        // as either operand.
        Load(wide, E::RAX, Arg1(bc));
        m_e.Mem(0, wide, opcode, E::RAX, kFrame, Var(Arg2(bc)));
        Store(wide, Arg0(bc), E::RAX);
    }
    // kind is the ModRM extension: 4 shifts left, 5 right with zeros, 7 right with the sign. The
    // count is a 32-bit variable for both widths and must be in cl. The processor uses its low 5
    // bits, or 6 when wide, so a 32-bit shift by 33 shifts by 1.
    void Shift(bool wide, int kind, const asDWORD* bc)
    {
        Load(wide, E::RAX, Arg1(bc));
        Load(false, E::RCX, Arg2(bc));
        m_e.RegReg(0, wide, {0xd3}, kind, E::RAX);
        Store(wide, Arg0(bc), E::RAX);
    }
    // The prefix picks the type, 0xf3 for float and 0xf2 for double. Opcodes 0x10 and 0x11 are the
    // scalar load and store, which need no alignment of the variable.
    void FloatBinary(std::uint8_t prefix, std::uint8_t opcode, const asDWORD* bc)
    {
        m_e.Mem(prefix, false, {0x0f, 0x10}, kXmm0, kFrame, Var(Arg1(bc)));
        m_e.Mem(prefix, false, {0x0f, opcode}, kXmm0, kFrame, Var(Arg2(bc)));
        m_e.Mem(prefix, false, {0x0f, 0x11}, kXmm0, kFrame, Var(Arg0(bc)));
    }
    void FloatImmediate(std::uint8_t opcode, const asDWORD* bc)
    {
        m_e.Mem(0xf3, false, {0x0f, 0x10}, kXmm0, kFrame, Var(Arg1(bc)));
        // SSE arithmetic takes no immediate, so the float's bit pattern goes through eax into
        // xmm1.
        m_e.Byte(0xb8); // mov eax, imm32
        m_e.Dword(bc[2]);
        m_e.RegReg(0x66, false, {0x0f, 0x6e}, kXmm1, E::RAX); // movd xmm1, eax
        m_e.RegReg(0xf3, false, {0x0f, opcode}, kXmm0, kXmm1);
        m_e.Mem(0xf3, false, {0x0f, 0x11}, kXmm0, kFrame, Var(Arg0(bc)));
    }
    // The value register's low dword becomes 1, 0 or -1 from the flags of an integer compare.
    void CompareResult(E::Cond greater, E::Cond less)
    {
        // Both conditions are taken before the subtraction below overwrites the flags. For 3
        // compared with 5, greater is 0 and less is 1, so 0 - 1 stores -1; for equal values both
        // are 0.
        m_e.SetCC(greater, E::RAX);
        m_e.SetCC(less, E::RCX);
        m_e.RegReg(0, false, {0x0f, 0xb6}, E::RAX, E::RAX);
        m_e.RegReg(0, false, {0x0f, 0xb6}, E::RCX, E::RCX);
        m_e.RegReg(0, false, {0x2b}, E::RAX, E::RCX);
        m_e.Mem(0, false, {0x89}, E::RAX, kRegs, kValue);
    }
    // The same after ucomiss/ucomisd: equal 0, less -1, greater or unordered 1, as the VM decides.
    void FloatCompareResult()
    {
        const E::Label one = m_e.NewLabel(), zero = m_e.NewLabel(), minus = m_e.NewLabel(), done = m_e.NewLabel();
        // Parity has to be tested first: an unordered compare, with a NaN on either side, also
        // sets the zero and carry flags and would otherwise pass for equal or less. Greater sets
        // none of the three and falls through to the 1.
        m_e.Jcc(E::kP, one);
        m_e.Jcc(E::kE, zero);
        m_e.Jcc(E::kB, minus);
        m_e.Bind(one);
        StoreImm32(false, kRegs, kValue, 1);
        m_e.Jmp(done);
        m_e.Bind(zero);
        StoreImm32(false, kRegs, kValue, 0);
        m_e.Jmp(done);
        m_e.Bind(minus);
        StoreImm32(false, kRegs, kValue, 0xffffffffu);
        m_e.Bind(done);
    }
    // Set the value register to 0 or 1 (the whole quadword) from a test of its low dword.
    void TestValue(E::Cond cond)
    {
        // Opcode 0x83 with extension 7 is a compare with a sign-extended byte, the 0 that follows.
        // The same form is used for the conditional jumps.
        m_e.Mem(0, false, {0x83}, 7, kRegs, kValue);
        m_e.Byte(0);
        m_e.SetCC(cond, E::RAX);
        // setcc writes just al. Widening it to eax also clears the upper half of rax, so the
        // quadword stored next is exactly 0 or 1.
        m_e.RegReg(0, false, {0x0f, 0xb6}, E::RAX, E::RAX);
        m_e.Mem(0, true, {0x89}, E::RAX, kRegs, kValue);
    }
    void SignedDivide(bool wide, bool remainder, const asDWORD* bc);
    void UnsignedDivide(bool wide, bool remainder, const asDWORD* bc);
    void FloatDivide(bool isDouble, const asDWORD* bc);
    void UnsignedToFloat(bool toDouble, short from, short to);

    // Both tables are held by reference and must outlive the translator; in CompileFunction they
    // are locals declared before it.
    const std::vector<CInstruction>& m_code;
    const std::vector<int>& m_indexOfPosition;
    E m_e;
    // One label for each instruction, at the same index as in m_code, so a jump can name a target
    // that hasn't been emitted yet.
    std::vector<E::Label> m_labels;
    struct CExit
    {
        E::Label label;
        const asDWORD* bc;
    };
    std::vector<CExit> m_exits;
    bool m_ok = true;
};

// idiv traps on a zero divisor and on a quotient that doesn't fit, so both cases go to the VM
// before the division. With divisor -1 and dividend -2147483648 the quotient would be 2147483648,
// one more than an int holds. The remainder comes from the same idiv and needs the same checks.
void CTranslator::SignedDivide(bool wide, bool remainder, const asDWORD* bc)
{
    const E::Label exit = ExitAt(bc), divide = m_e.NewLabel();
    Load(wide, E::RCX, Arg2(bc));
    m_e.RegReg(0, wide, {0x85}, E::RCX, E::RCX);
    m_e.Jcc(E::kE, exit);
    // Compares the divisor with -1: the byte 0xff is sign-extended to the operand's width. Any
    // other divisor skips the overflow test.
    m_e.RegReg(0, wide, {0x83}, 7, E::RCX);
    m_e.Byte(0xff);
    m_e.Jcc(E::kNE, divide);
    // The smallest value divided by -1 overflows: the VM raises it.
    if (wide) {
        // A compare takes no 64-bit immediate, so the smallest value goes through rax. The
        // dividend is loaded into rax after the divide label, so nothing is lost.
        m_e.MovImm64(E::RAX, 0x8000000000000000ull);
        m_e.Mem(0, true, {0x39}, E::RAX, kFrame, Var(Arg1(bc)));
    } else {
        m_e.Mem(0, false, {0x81}, 7, kFrame, Var(Arg1(bc)));
        m_e.Dword(0x80000000u);
    }
    m_e.Jcc(E::kE, exit);
    m_e.Bind(divide);
    Load(wide, E::RAX, Arg1(bc));
    // The 0x48 prefix makes the next byte cqo instead of cdq. Either one spreads the dividend's
    // sign into edx or rdx, the upper half of what idiv divides; the quotient then ends in rax and
    // the remainder in rdx.
    if (wide)
        m_e.Byte(0x48);
    m_e.Byte(0x99); // cdq / cqo
    m_e.RegReg(0, wide, {0xf7}, 7, E::RCX);
    Store(wide, Arg0(bc), remainder ? E::RDX : E::RAX);
}

void CTranslator::UnsignedDivide(bool wide, bool remainder, const asDWORD* bc)
{
    Load(wide, E::RCX, Arg2(bc));
    m_e.RegReg(0, wide, {0x85}, E::RCX, E::RCX);
    m_e.Jcc(E::kE, ExitAt(bc));
    Load(wide, E::RAX, Arg1(bc));
    // div takes rdx as the upper half of the dividend, and a leftover value there would give a
    // wrong quotient or a trap. Clearing edx clears all of rdx, so one form serves both widths.
    m_e.RegReg(0, false, {0x31}, E::RDX, E::RDX);
    m_e.RegReg(0, wide, {0xf7}, 6, E::RCX);
    Store(wide, Arg0(bc), remainder ? E::RDX : E::RAX);
}

// A divisor equal to zero, which includes -0.0, is left to the VM; all others are divided here.
void CTranslator::FloatDivide(bool isDouble, const asDWORD* bc)
{
    const std::uint8_t prefix = isDouble ? 0xf2 : 0xf3;
    const E::Label divide = m_e.NewLabel();
    m_e.Mem(prefix, false, {0x0f, 0x10}, kXmm1, kFrame, Var(Arg2(bc)));
    m_e.RegReg(0, false, {0x0f, 0x57}, kXmm2, kXmm2);
    m_e.RegReg(isDouble ? 0x66 : 0, false, {0x0f, 0x2e}, kXmm1, kXmm2);
    // A NaN divisor sets the zero flag as well, so without this branch it would be taken for zero.
    // It goes on to the division and yields NaN.
    m_e.Jcc(E::kP, divide);
    m_e.Jcc(E::kE, ExitAt(bc));
    m_e.Bind(divide);
    m_e.Mem(prefix, false, {0x0f, 0x10}, kXmm0, kFrame, Var(Arg1(bc)));
    m_e.RegReg(prefix, false, {0x0f, 0x5e}, kXmm0, kXmm1);
    m_e.Mem(prefix, false, {0x0f, 0x11}, kXmm0, kFrame, Var(Arg0(bc)));
}

// Halves a value with its top bit set (keeping the lowest bit for the rounding), converts and doubles it, as
// the compiler converts an unsigned 64-bit integer.
void CTranslator::UnsignedToFloat(bool toDouble, short from, short to)
{
    const std::uint8_t prefix = toDouble ? 0xf2 : 0xf3;
    const E::Label big = m_e.NewLabel(), done = m_e.NewLabel();
    Load(true, E::RAX, from);
    m_e.RegReg(0, true, {0x85}, E::RAX, E::RAX);
    // With the top bit clear the value fits a signed 64-bit integer, and the signed conversion
    // gives the right result.
    m_e.Jcc(E::kS, big);
    m_e.RegReg(prefix, true, {0x0f, 0x2a}, kXmm0, E::RAX);
    m_e.Jmp(done);
    m_e.Bind(big);
    // The shift drops the lowest bit, and the or puts it back into the half. For 2^63 + 1 the half
    // is 2^62 with its lowest bit set; it converts to 2^62, and adding that to itself gives 2^63,
    // the nearest value. Without the kept bit, a value just above the midpoint between two results
    // could look like an exact tie and round the wrong way.
    m_e.RegReg(0, true, {0x89}, E::RAX, E::RCX);
    m_e.RegReg(0, true, {0xd1}, 5, E::RCX);
    m_e.RegReg(0, false, {0x83}, 4, E::RAX);
    m_e.Byte(1);
    m_e.RegReg(0, true, {0x09}, E::RAX, E::RCX);
    m_e.RegReg(prefix, true, {0x0f, 0x2a}, kXmm0, E::RCX);
    m_e.RegReg(prefix, false, {0x0f, 0x58}, kXmm0, kXmm0);
    m_e.Bind(done);
    m_e.Mem(prefix, false, {0x0f, 0x11}, kXmm0, kFrame, Var(to));
}

bool CTranslator::Known(asEBCInstr op)
{
    switch (op) {
    case asBC_JitEntry:
    case asBC_SUSPEND:
    case asBC_JMP:
    case asBC_JZ:
    case asBC_JNZ:
    case asBC_JS:
    case asBC_JNS:
    case asBC_JP:
    case asBC_JNP:
    case asBC_JLowZ:
    case asBC_JLowNZ:
    case asBC_TZ:
    case asBC_TNZ:
    case asBC_TS:
    case asBC_TNS:
    case asBC_TP:
    case asBC_TNP:
    case asBC_ClrHi:
    case asBC_NOT:
    case asBC_NEGi:
    case asBC_NEGi64:
    case asBC_NEGf:
    case asBC_NEGd:
    case asBC_IncVi:
    case asBC_DecVi:
    case asBC_BNOT:
    case asBC_BNOT64:
    case asBC_ADDi:
    case asBC_SUBi:
    case asBC_MULi:
    case asBC_BAND:
    case asBC_BOR:
    case asBC_BXOR:
    case asBC_ADDi64:
    case asBC_SUBi64:
    case asBC_MULi64:
    case asBC_BAND64:
    case asBC_BOR64:
    case asBC_BXOR64:
    case asBC_BSLL:
    case asBC_BSRL:
    case asBC_BSRA:
    case asBC_BSLL64:
    case asBC_BSRL64:
    case asBC_BSRA64:
    case asBC_DIVi:
    case asBC_MODi:
    case asBC_DIVi64:
    case asBC_MODi64:
    case asBC_DIVu:
    case asBC_MODu:
    case asBC_DIVu64:
    case asBC_MODu64:
    case asBC_ADDIi:
    case asBC_SUBIi:
    case asBC_MULIi:
    case asBC_CMPi:
    case asBC_CMPu:
    case asBC_CMPi64:
    case asBC_CMPu64:
    case asBC_CMPIi:
    case asBC_CMPIu:
    case asBC_CMPf:
    case asBC_CMPd:
    case asBC_CMPIf:
    case asBC_ADDf:
    case asBC_SUBf:
    case asBC_MULf:
    case asBC_DIVf:
    case asBC_ADDd:
    case asBC_SUBd:
    case asBC_MULd:
    case asBC_DIVd:
    case asBC_ADDIf:
    case asBC_SUBIf:
    case asBC_MULIf:
    case asBC_iTOf:
    case asBC_fTOi:
    case asBC_fTOu:
    case asBC_uTOf:
    case asBC_sbTOi:
    case asBC_swTOi:
    case asBC_ubTOi:
    case asBC_uwTOi:
    case asBC_iTOb:
    case asBC_iTOw:
    case asBC_dTOi:
    case asBC_dTOu:
    case asBC_dTOf:
    case asBC_iTOd:
    case asBC_uTOd:
    case asBC_fTOd:
    case asBC_i64TOi:
    case asBC_uTOi64:
    case asBC_iTOi64:
    case asBC_fTOi64:
    case asBC_fTOu64:
    case asBC_dTOi64:
    case asBC_dTOu64:
    case asBC_i64TOf:
    case asBC_i64TOd:
    case asBC_u64TOf:
    case asBC_u64TOd:
    case asBC_CpyVtoV4:
    case asBC_CpyVtoV8:
    case asBC_CpyVtoR4:
    case asBC_CpyVtoR8:
    case asBC_CpyRtoV4:
    case asBC_CpyRtoV8:
    case asBC_SetV1:
    case asBC_SetV2:
    case asBC_SetV4:
    case asBC_SetV8:
    case asBC_ClrVPtr:
    case asBC_CpyGtoV4:
    case asBC_CpyVtoG4:
    case asBC_SetG4:
    case asBC_LdGRdR4:
    case asBC_LDG:
    case asBC_LDV:
    case asBC_RDR1:
    case asBC_RDR2:
    case asBC_RDR4:
    case asBC_RDR8:
    case asBC_WRTV1:
    case asBC_WRTV2:
    case asBC_WRTV4:
    case asBC_WRTV8:
    case asBC_INCi8:
    case asBC_INCi16:
    case asBC_INCi:
    case asBC_INCi64:
    case asBC_DECi8:
    case asBC_DECi16:
    case asBC_DECi:
    case asBC_DECi64:
    case asBC_INCf:
    case asBC_DECf:
    case asBC_INCd:
    case asBC_DECd:
        return true;
    default:
        return false;
    }
}

// Three-operand arithmetic: dest = first op second (or an immediate). For integers the opcode is one or two
// bytes, for shifts its ModRM extension; for floats the SSE prefix and opcode.
struct COp
{
    enum Kind : std::uint8_t
    {
        kInteger,
        kShift,
        kFloat,
        kFloatImmediate
    };
    asEBCInstr op;
    Kind kind;
    bool wide;
    std::uint8_t a;
    std::uint8_t b;
};

// The integer opcodes have the register as destination and first operand, so 0x2b gives first -
// second. Wrapping addition, subtraction and multiplication have the same low bits for signed and
// unsigned operands.
constexpr COp kOps[] = {
    {asBC_ADDi, COp::kInteger, false, 0x03, 0},
    {asBC_SUBi, COp::kInteger, false, 0x2b, 0},
    {asBC_MULi, COp::kInteger, false, 0x0f, 0xaf},
    {asBC_BAND, COp::kInteger, false, 0x23, 0},
    {asBC_BOR, COp::kInteger, false, 0x0b, 0},
    {asBC_BXOR, COp::kInteger, false, 0x33, 0},
    {asBC_ADDi64, COp::kInteger, true, 0x03, 0},
    {asBC_SUBi64, COp::kInteger, true, 0x2b, 0},
    {asBC_MULi64, COp::kInteger, true, 0x0f, 0xaf},
    {asBC_BAND64, COp::kInteger, true, 0x23, 0},
    {asBC_BOR64, COp::kInteger, true, 0x0b, 0},
    {asBC_BXOR64, COp::kInteger, true, 0x33, 0},
    {asBC_BSLL, COp::kShift, false, 4, 0},
    {asBC_BSRL, COp::kShift, false, 5, 0},
    {asBC_BSRA, COp::kShift, false, 7, 0},
    {asBC_BSLL64, COp::kShift, true, 4, 0},
    {asBC_BSRL64, COp::kShift, true, 5, 0},
    {asBC_BSRA64, COp::kShift, true, 7, 0},
    {asBC_ADDf, COp::kFloat, false, 0xf3, 0x58},
    {asBC_SUBf, COp::kFloat, false, 0xf3, 0x5c},
    {asBC_MULf, COp::kFloat, false, 0xf3, 0x59},
    {asBC_ADDd, COp::kFloat, false, 0xf2, 0x58},
    {asBC_SUBd, COp::kFloat, false, 0xf2, 0x5c},
    {asBC_MULd, COp::kFloat, false, 0xf2, 0x59},
    {asBC_ADDIf, COp::kFloatImmediate, false, 0xf3, 0x58},
    {asBC_SUBIf, COp::kFloatImmediate, false, 0xf3, 0x5c},
    {asBC_MULIf, COp::kFloatImmediate, false, 0xf3, 0x59},
};

// The conversions that are one SSE instruction from a variable, then a store: prefix, 64-bit operand,
// opcode, whether the source is the second argument, and how the result is stored.
struct CConversion
{
    asEBCInstr op;
    std::uint8_t prefix;
    bool wide;
    std::uint8_t opcode;
    // False where source and result have the same size: such a conversion works in place on its
    // single variable. iTOf reads Arg0, while iTOd, which goes from 4 to 8 bytes, reads Arg1 and
    // writes Arg0.
    bool fromSecond;
    std::uint8_t storePrefix; // 0: an integer store from eax/rax
    bool storeWide;
};

// Opcode 0x2a converts from an integer, 0x5a between float and double, and 0x2c to an integer,
// cutting off the fraction: -2.7 becomes -2. The conversions of uint and uint64 to floating point
// need more than one instruction and are in Emit's switch.
constexpr CConversion kConversions[] = {
    {asBC_iTOf, 0xf3, false, 0x2a, false, 0xf3, false}, {asBC_fTOi, 0xf3, false, 0x2c, false, 0, false},
    {asBC_fTOu, 0xf3, false, 0x2c, false, 0, false},    {asBC_dTOi, 0xf2, false, 0x2c, true, 0, false},
    {asBC_dTOu, 0xf2, false, 0x2c, true, 0, false},     {asBC_dTOf, 0xf2, false, 0x5a, true, 0xf3, false},
    {asBC_iTOd, 0xf2, false, 0x2a, true, 0xf2, false},  {asBC_fTOd, 0xf3, false, 0x5a, true, 0xf2, false},
    {asBC_fTOi64, 0xf3, true, 0x2c, true, 0, true},     {asBC_fTOu64, 0xf3, true, 0x2c, true, 0, true},
    {asBC_dTOi64, 0xf2, true, 0x2c, false, 0, true},    {asBC_dTOu64, 0xf2, true, 0x2c, false, 0, true},
    {asBC_i64TOf, 0xf3, true, 0x2a, true, 0xf3, false}, {asBC_i64TOd, 0xf2, true, 0x2a, false, 0xf2, false},
};

// Looks for the instruction in the two tables first, then in the switch, which holds the sequences
// that don't fit a table row.
bool CTranslator::Emit(const CInstruction& in)
{
    const asDWORD* bc = in.bc;
    for (const COp& o : kOps) {
        if (o.op != in.op)
            continue;
        if (o.kind == COp::kInteger && o.b != 0)
            IntBinary(o.wide, {o.a, o.b}, bc);
        else if (o.kind == COp::kInteger)
            IntBinary(o.wide, {o.a}, bc);
        else if (o.kind == COp::kShift)
            Shift(o.wide, o.a, bc);
        else if (o.kind == COp::kFloat)
            FloatBinary(o.a, o.b, bc);
        else
            FloatImmediate(o.b, bc);
        return true;
    }
    for (const CConversion& c : kConversions) {
        if (c.op != in.op)
            continue;
        // A conversion to an integer leaves its result in a general register, one to floating
        // point in an xmm register.
        const int reg = c.storePrefix != 0 ? kXmm0 : E::RAX;
        m_e.Mem(c.prefix, c.wide, {0x0f, c.opcode}, reg, kFrame, Var(c.fromSecond ? Arg1(bc) : Arg0(bc)));
        if (c.storePrefix != 0)
            m_e.Mem(c.storePrefix, false, {0x0f, 0x11}, kXmm0, kFrame, Var(Arg0(bc)));
        else
            Store(c.storeWide, Arg0(bc), E::RAX);
        return true;
    }
    switch (in.op) {
    // No code is needed. The entry's label falls on the next instruction's code, and machine code
    // that is already running passes over further entries without going back to the VM.
    case asBC_JitEntry:
        return true;
    case asBC_SUSPEND:
        // The context's line callback, suspend and abort are the VM's: leave whenever it asks for them.
        m_e.Mem(0, false, {0x80}, 7, kRegs, kSuspend);
        m_e.Byte(0);
        // The exit names the SUSPEND itself, not the instruction after it, so the VM runs it and
        // does whatever was asked for.
        m_e.Jcc(E::kNE, ExitAt(bc));
        return true;
    case asBC_JMP:
        m_e.Jmp(Target(in, m_ok));
        return true;
    case asBC_JZ:
    case asBC_JNZ:
    case asBC_JS:
    case asBC_JNS:
    case asBC_JP:
    case asBC_JNP: {
        m_e.Mem(0, false, {0x83}, 7, kRegs, kValue);
        m_e.Byte(0);
        // Indexed by the distance from asBC_JZ, so the order must match the enum: zero, not zero,
        // negative, not negative, positive, not positive. asBC_JNS is at distance 3 and takes kGE.
        static constexpr E::Cond conds[] = {E::kE, E::kNE, E::kL, E::kGE, E::kG, E::kLE};
        m_e.Jcc(conds[in.op - asBC_JZ], Target(in, m_ok));
        return true;
    }
    case asBC_JLowZ:
    case asBC_JLowNZ:
        // These test just the lowest byte of the value register, so its other bytes may hold
        // anything.
        m_e.Mem(0, false, {0x80}, 7, kRegs, kValue);
        m_e.Byte(0);
        m_e.Jcc(in.op == asBC_JLowZ ? E::kE : E::kNE, Target(in, m_ok));
        return true;
    case asBC_TZ:
    case asBC_TNZ:
    case asBC_TS:
    case asBC_TNS:
    case asBC_TP:
    case asBC_TNP: {
        // Same order as for the jumps, counted from asBC_TZ.
        static constexpr E::Cond conds[] = {E::kE, E::kNE, E::kL, E::kGE, E::kG, E::kLE};
        TestValue(conds[in.op - asBC_TZ]);
        return true;
    }
    case asBC_ClrHi:
        // Keeps the low byte and clears the other three of the low dword: 0x12345601 becomes 0x01.
        m_e.Mem(0, false, {0x81}, 4, kRegs, kValue);
        m_e.Dword(0xff);
        return true;
    case asBC_NOT:
        // Tests one byte but stores a whole dword, so the upper bytes of the variable are cleared
        // too: 0 becomes 1, any other byte becomes 0.
        m_e.Mem(0, false, {0x80}, 7, kFrame, Var(Arg0(bc)));
        m_e.Byte(0);
        m_e.SetCC(E::kE, E::RAX);
        m_e.RegReg(0, false, {0x0f, 0xb6}, E::RAX, E::RAX);
        Store(false, Arg0(bc), E::RAX);
        return true;
    case asBC_NEGi:
    case asBC_NEGi64:
        m_e.Mem(0, in.op == asBC_NEGi64, {0xf7}, 3, kFrame, Var(Arg0(bc)));
        return true;
    case asBC_NEGf:
    case asBC_NEGd:
        // Flips the sign bit, as negation does.
        m_e.Mem(0, false, {0x81}, 6, kFrame, Var(Arg0(bc)) + (in.op == asBC_NEGd ? 4 : 0));
        m_e.Dword(0x80000000u);
        return true;
    case asBC_IncVi:
    case asBC_DecVi:
        m_e.Mem(0, false, {0xff}, in.op == asBC_IncVi ? 0 : 1, kFrame, Var(Arg0(bc)));
        return true;
    case asBC_BNOT:
    case asBC_BNOT64:
        m_e.Mem(0, in.op == asBC_BNOT64, {0xf7}, 2, kFrame, Var(Arg0(bc)));
        return true;
    case asBC_DIVi:
    case asBC_MODi:
        SignedDivide(false, in.op == asBC_MODi, bc);
        return true;
    case asBC_DIVi64:
    case asBC_MODi64:
        SignedDivide(true, in.op == asBC_MODi64, bc);
        return true;
    case asBC_DIVu:
    case asBC_MODu:
        UnsignedDivide(false, in.op == asBC_MODu, bc);
        return true;
    case asBC_DIVu64:
    case asBC_MODu64:
        UnsignedDivide(true, in.op == asBC_MODu64, bc);
        return true;
    case asBC_ADDIi:
    case asBC_SUBIi:
        Load(false, E::RAX, Arg1(bc));
        m_e.RegReg(0, false, {0x81}, in.op == asBC_ADDIi ? 0 : 5, E::RAX);
        m_e.Dword(bc[2]);
        Store(false, Arg0(bc), E::RAX);
        return true;
    case asBC_MULIi:
        Load(false, E::RAX, Arg1(bc));
        m_e.RegReg(0, false, {0x69}, E::RAX, E::RAX);
        m_e.Dword(bc[2]);
        Store(false, Arg0(bc), E::RAX);
        return true;
    case asBC_CMPi:
    case asBC_CMPu:
    case asBC_CMPi64:
    case asBC_CMPu64: {
        const bool wide = in.op == asBC_CMPi64 || in.op == asBC_CMPu64;
        const bool isSigned = in.op == asBC_CMPi || in.op == asBC_CMPi64;
        // The first variable is the left side, so "greater" means Arg0 > Arg1. Signed and unsigned
        // compares differ just in the conditions used to read the flags.
        Load(wide, E::RAX, Arg0(bc));
        m_e.Mem(0, wide, {0x3b}, E::RAX, kFrame, Var(Arg1(bc)));
        CompareResult(isSigned ? E::kG : E::kA, isSigned ? E::kL : E::kB);
        return true;
    }
    case asBC_CMPIi:
    case asBC_CMPIu:
        Load(false, E::RAX, Arg0(bc));
        m_e.RegReg(0, false, {0x81}, 7, E::RAX);
        // There is one variable here, so the immediate is the second dword, not the third as in
        // the three-operand forms.
        m_e.Dword(bc[1]);
        CompareResult(in.op == asBC_CMPIi ? E::kG : E::kA, in.op == asBC_CMPIi ? E::kL : E::kB);
        return true;
    case asBC_CMPf:
    case asBC_CMPd: {
        const bool isDouble = in.op == asBC_CMPd;
        // The load takes the scalar prefix, but the compare has its own: 0x66 for double and none
        // for float.
        m_e.Mem(isDouble ? 0xf2 : 0xf3, false, {0x0f, 0x10}, kXmm0, kFrame, Var(Arg0(bc)));
        m_e.Mem(isDouble ? 0x66 : 0, false, {0x0f, 0x2e}, kXmm0, kFrame, Var(Arg1(bc)));
        FloatCompareResult();
        return true;
    }
    case asBC_CMPIf:
        m_e.Mem(0xf3, false, {0x0f, 0x10}, kXmm0, kFrame, Var(Arg0(bc)));
        m_e.Byte(0xb8);
        m_e.Dword(bc[1]);
        m_e.RegReg(0x66, false, {0x0f, 0x6e}, kXmm1, E::RAX);
        m_e.RegReg(0, false, {0x0f, 0x2e}, kXmm0, kXmm1);
        FloatCompareResult();
        return true;
    case asBC_DIVf:
    case asBC_DIVd:
        FloatDivide(in.op == asBC_DIVd, bc);
        return true;
    case asBC_uTOf:
        Load(false, E::RAX, Arg0(bc));
        // The 32-bit load cleared the upper half of rax, so a signed 64-bit conversion sees the
        // unsigned value: 0xffffffff converts as 4294967295, not as -1.
        m_e.RegReg(0xf3, true, {0x0f, 0x2a}, kXmm0, E::RAX);
        m_e.Mem(0xf3, false, {0x0f, 0x11}, kXmm0, kFrame, Var(Arg0(bc)));
        return true;
    case asBC_uTOd:
        Load(false, E::RAX, Arg1(bc));
        m_e.RegReg(0xf2, true, {0x0f, 0x2a}, kXmm0, E::RAX);
        m_e.Mem(0xf2, false, {0x0f, 0x11}, kXmm0, kFrame, Var(Arg0(bc)));
        return true;
    case asBC_sbTOi:
    case asBC_swTOi:
    case asBC_ubTOi:
    case asBC_uwTOi:
    case asBC_iTOb:
    case asBC_iTOw: {
        // 0xb6 extends a byte with zeros, which fits ubTOi and also iTOb, since both keep the low
        // byte. 0xbe and 0xbf extend with the sign: the byte 0xff becomes -1 for sbTOi and 255 for
        // ubTOi. The full dword is written back in place.
        std::uint8_t opcode = 0xb6;
        if (in.op == asBC_sbTOi)
            opcode = 0xbe;
        else if (in.op == asBC_swTOi)
            opcode = 0xbf;
        else if (in.op == asBC_uwTOi || in.op == asBC_iTOw)
            opcode = 0xb7;
        m_e.Mem(0, false, {0x0f, opcode}, E::RAX, kFrame, Var(Arg0(bc)));
        Store(false, Arg0(bc), E::RAX);
        return true;
    }
    case asBC_i64TOi:
        // The low dword of a 64-bit variable is at its own address, so a 32-bit load is the
        // truncation.
        Load(false, E::RAX, Arg1(bc));
        Store(false, Arg0(bc), E::RAX);
        return true;
    case asBC_uTOi64:
        // The 32-bit load already extended the value with zeros, so the wide store writes a
        // correct 64-bit value. The signed case below needs movsxd instead.
        Load(false, E::RAX, Arg1(bc));
        Store(true, Arg0(bc), E::RAX);
        return true;
    case asBC_iTOi64:
        m_e.Mem(0, true, {0x63}, E::RAX, kFrame, Var(Arg1(bc)));
        Store(true, Arg0(bc), E::RAX);
        return true;
    case asBC_u64TOf:
        UnsignedToFloat(false, Arg1(bc), Arg0(bc));
        return true;
    case asBC_u64TOd:
        // Source and result are both 8 bytes and share one variable; for float above they are two.
        UnsignedToFloat(true, Arg0(bc), Arg0(bc));
        return true;
    case asBC_CpyVtoV4:
    case asBC_CpyVtoV8:
        Load(in.op == asBC_CpyVtoV8, E::RAX, Arg1(bc));
        Store(in.op == asBC_CpyVtoV8, Arg0(bc), E::RAX);
        return true;
    case asBC_CpyVtoR4:
    case asBC_CpyVtoR8:
        Load(in.op == asBC_CpyVtoR8, E::RAX, Arg0(bc));
        m_e.Mem(0, in.op == asBC_CpyVtoR8, {0x89}, E::RAX, kRegs, kValue);
        return true;
    case asBC_CpyRtoV4:
    case asBC_CpyRtoV8:
        m_e.Mem(0, in.op == asBC_CpyRtoV8, {0x8b}, E::RAX, kRegs, kValue);
        Store(in.op == asBC_CpyRtoV8, Arg0(bc), E::RAX);
        return true;
    case asBC_SetV1:
    case asBC_SetV2:
    case asBC_SetV4:
        // The whole dword is written for all three sizes, so the bytes above a 1- or 2-byte value
        // come from the instruction's argument.
        StoreImm32(false, kFrame, Var(Arg0(bc)), bc[1]);
        return true;
    case asBC_SetV8:
        m_e.MovImm64(E::RAX, QwordArg(bc));
        Store(true, Arg0(bc), E::RAX);
        return true;
    case asBC_ClrVPtr:
        StoreImm32(true, kFrame, Var(Arg0(bc)), 0);
        return true;
    case asBC_CpyGtoV4:
        // The global's address is part of the instruction and is built into the machine code as a
        // constant.
        m_e.MovImm64(E::RAX, QwordArg(bc));
        m_e.Mem(0, false, {0x8b}, E::RAX, E::RAX, 0);
        Store(false, Arg0(bc), E::RAX);
        return true;
    case asBC_CpyVtoG4:
        m_e.MovImm64(E::RCX, QwordArg(bc));
        Load(false, E::RAX, Arg0(bc));
        m_e.Mem(0, false, {0x89}, E::RAX, E::RCX, 0);
        return true;
    case asBC_SetG4:
        m_e.MovImm64(E::RCX, QwordArg(bc));
        // The value follows the two dwords of the address, hence the fourth dword.
        StoreImm32(false, E::RCX, 0, bc[3]);
        return true;
    case asBC_LdGRdR4:
        m_e.MovImm64(E::RAX, QwordArg(bc));
        // The address has to be saved in the value register before the next load overwrites rax
        // with the global's value. Later reads and writes through the value register use it.
        m_e.Mem(0, true, {0x89}, E::RAX, kRegs, kValue);
        m_e.Mem(0, false, {0x8b}, E::RAX, E::RAX, 0);
        Store(false, Arg0(bc), E::RAX);
        return true;
    // Reads and writes through the address in the value register (an array element, a global, a reference).
    case asBC_LDG:
        m_e.MovImm64(E::RAX, QwordArg(bc));
        m_e.Mem(0, true, {0x89}, E::RAX, kRegs, kValue);
        return true;
    case asBC_LDV:
        // lea computes the variable's address without reading it.
        m_e.Mem(0, true, {0x8d}, E::RAX, kFrame, Var(Arg0(bc)));
        m_e.Mem(0, true, {0x89}, E::RAX, kRegs, kValue);
        return true;
    case asBC_RDR1:
    case asBC_RDR2:
    case asBC_RDR4:
    case asBC_RDR8:
        m_e.Mem(0, true, {0x8b}, E::RAX, kRegs, kValue);
        // A 1- or 2-byte value is extended with zeros and stored as a full dword, so no old bytes
        // stay in the variable. In all forms the address in rax is replaced by the value it points
        // to.
        if (in.op == asBC_RDR1 || in.op == asBC_RDR2)
            m_e.Mem(0, false, {0x0f, static_cast<std::uint8_t>(in.op == asBC_RDR1 ? 0xb6 : 0xb7)}, E::RAX, E::RAX, 0);
        else
            m_e.Mem(0, in.op == asBC_RDR8, {0x8b}, E::RAX, E::RAX, 0);
        Store(in.op == asBC_RDR8, Arg0(bc), E::RAX);
        return true;
    case asBC_WRTV1:
    case asBC_WRTV2:
    case asBC_WRTV4:
    case asBC_WRTV8:
        m_e.Mem(0, true, {0x8b}, E::RCX, kRegs, kValue);
        Load(in.op == asBC_WRTV8, E::RAX, Arg0(bc));
        // Just the bytes of the target's size may be written, as its neighbours can be other data.
        // A byte store has its own opcode, and the 0x66 prefix narrows the dword form to a word.
        if (in.op == asBC_WRTV1)
            m_e.Mem(0, false, {0x88}, E::RAX, E::RCX, 0);
        else
            m_e.Mem(in.op == asBC_WRTV2 ? 0x66 : 0, in.op == asBC_WRTV8, {0x89}, E::RAX, E::RCX, 0);
        return true;
    case asBC_INCi8:
    case asBC_DECi8:
    case asBC_INCi16:
    case asBC_DECi16:
    case asBC_INCi:
    case asBC_DECi:
    case asBC_INCi64:
    case asBC_DECi64: {
        const bool increment =
            in.op == asBC_INCi8 || in.op == asBC_INCi16 || in.op == asBC_INCi || in.op == asBC_INCi64;
        m_e.Mem(0, true, {0x8b}, E::RAX, kRegs, kValue);
        // Extension 0 increments and 1 decrements, directly in memory. Bytes have their own
        // opcode; the prefix and the wide flag give 0xff the other sizes.
        if (in.op == asBC_INCi8 || in.op == asBC_DECi8)
            m_e.Mem(0, false, {0xfe}, increment ? 0 : 1, E::RAX, 0);
        else
            m_e.Mem(in.op == asBC_INCi16 || in.op == asBC_DECi16 ? 0x66 : 0,
                    in.op == asBC_INCi64 || in.op == asBC_DECi64, {0xff}, increment ? 0 : 1, E::RAX, 0);
        return true;
    }
    case asBC_INCf:
    case asBC_DECf:
    case asBC_INCd:
    case asBC_DECd: {
        const bool isDouble = in.op == asBC_INCd || in.op == asBC_DECd;
        const std::uint8_t prefix = isDouble ? 0xf2 : 0xf3;
        m_e.Mem(0, true, {0x8b}, E::RAX, kRegs, kValue);
        m_e.MovImm64(E::RCX, isDouble ? 0x3ff0000000000000ull : 0x3f800000ull); // 1.0
        m_e.RegReg(0x66, isDouble, {0x0f, 0x6e}, kXmm1, E::RCX);                // movd/movq xmm1, rcx
        m_e.Mem(prefix, false, {0x0f, 0x10}, kXmm0, E::RAX, 0);
        m_e.RegReg(prefix, false,
                   {0x0f, static_cast<std::uint8_t>(in.op == asBC_INCf || in.op == asBC_INCd ? 0x58 : 0x5c)}, kXmm0,
                   kXmm1);
        m_e.Mem(prefix, false, {0x0f, 0x11}, kXmm0, E::RAX, 0);
        return true;
    }
    default:
        return false;
    }
}

// Emits the prologue, all instructions in order, the exit stubs, the common way out and last the
// table of entries. m_exits and the emitter aren't reset here, so a translator is good for one
// call. out is set only on success.
bool CTranslator::Translate(const std::vector<std::size_t>& entries, std::vector<std::uint8_t>& out)
{
    m_labels.clear();
    for (std::size_t i = 0; i < m_code.size(); ++i)
        m_labels.push_back(m_e.NewLabel());
    const E::Label leave = m_e.NewLabel();

    // void f(asSVMRegisters* regs (rdi), asPWORD entry (rsi)): dispatch through a table of offsets.
    m_e.Push(E::RBX);
    // rbx and r14 belong to the caller and are restored at the way out. The other general
    // registers used are free for a callee to change, and as the code makes no calls, nothing else
    // has to be saved.
    m_e.Push(E::R14);
    m_e.RegReg(0, true, {0x89}, E::RDI, E::RBX);
    m_e.Mem(0, true, {0x8b}, kFrame, E::RDI, kFramePointer);
    m_e.Bytes({0x48, 0x8d, 0x05}); // lea rax, [rip + table]
    const std::size_t tableFixup = m_e.Size();
    // Placeholder for the distance to the table, which is known once all code has been emitted.
    m_e.Dword(0);
    // Ids count from 1, so id 1 reads the first dword of the table and id 3 the one at byte 3 * 4
    // - 4 = 8. An id of 0 would read before the table, so the function must not be called with it.
    m_e.Bytes({0x48, 0x63, 0x4c, 0xb0, 0xfc}); // movsxd rcx, [rax + rsi * 4 - 4]
    m_e.Bytes({0x48, 0x01, 0xc8});             // add rax, rcx
    m_e.Bytes({0xff, 0xe0});                   // jmp rax

    for (std::size_t i = 0; i < m_code.size(); ++i) {
        m_e.Bind(m_labels[i]);
        // An instruction without a sequence becomes an exit in its own place. The ones after it
        // are still translated, because a jump or an entry can lead to them.
        if (!Emit(m_code[i])) {
            m_e.MovImm64(E::RAX, reinterpret_cast<std::uint64_t>(m_code[i].bc));
            m_e.Jmp(leave);
        }
        if (!m_ok)
            return false;
    }
    // Byte code ends in RET, an exit: nothing falls through into the stubs below (ud2 if it ever did).
    m_e.Bytes({0x0f, 0x0b});
    for (const CExit& exit : m_exits) {
        m_e.Bind(exit.label);
        m_e.MovImm64(E::RAX, reinterpret_cast<std::uint64_t>(exit.bc));
        m_e.Jmp(leave);
    }
    m_e.Bind(leave);
    // All exits meet here with the address of the next byte code instruction in rax, and the VM
    // continues from the program pointer this stores.
    m_e.Mem(0, true, {0x89}, E::RAX, kRegs, kProgram);
    m_e.Pop(E::R14);
    m_e.Pop(E::RBX);
    m_e.Ret();
    // Aligns the table to its 4-byte entries.
    while (m_e.Size() % 4 != 0)
        m_e.Byte(0xcc);
    // Must come after all labels are bound and before the offsets are read for the table.
    if (!m_e.Finish())
        return false;

    const std::size_t table = m_e.Size();
    // The lea counts from the end of its own instruction, which is the end of the 4-byte field at
    // tableFixup.
    m_e.PatchDword(tableFixup, static_cast<std::uint32_t>(table - (tableFixup + 4)));
    for (std::size_t index : entries)
        m_e.Dword(static_cast<std::uint32_t>(static_cast<std::int32_t>(m_e.Offset(m_labels[index])) -
                                             static_cast<std::int32_t>(table)));
    out = m_e.Code();
    return true;
}

} // namespace

// Unmaps what hasn't been released. No machine code from this compiler may be running or be called
// afterwards, and no lock is taken here.
CASJITCompiler::~CASJITCompiler()
{
    for (auto& [function, pages] : m_functions)
        munmap(pages.address, pages.size);
}

// On every failure after the argument check, output is null and the byte code is unchanged, since
// the ids are written after the last step that can fail. Addresses in the byte code are built into
// the machine code, so the byte code must stay where it is for as long as the machine code is
// used.
int CASJITCompiler::CompileFunction(asIScriptFunction* function, asJITFunction* output)
{
    if (function == nullptr || output == nullptr)
        return asINVALID_ARG;
    *output = nullptr;
    asUINT length = 0;
    asDWORD* byteCode = function->GetByteCode(&length);
    if (byteCode == nullptr || length == 0)
        return asERROR;

    // Machine code for a longer function would save little next to its compile, which the host waits for.
    if (length > kMaxFunctionLength)
        return asERROR;

    std::vector<CInstruction> code;
    // Maps a dword position to an instruction's index; -1 marks the positions inside an
    // instruction, where a jump may not land.
    std::vector<int> indexOfPosition(length, -1);
    for (asUINT at = 0; at < length;) {
        const auto op = static_cast<asEBCInstr>(*reinterpret_cast<asBYTE*>(byteCode + at));
        // Checked before op is used as an index into asBCInfo.
        if (op >= asBC_MAXBYTECODE)
            return asERROR;
        const int size = asBCTypeSize[asBCInfo[op].type];
        // A size of zero would keep the loop from advancing, and one past the end would let later
        // reads of the arguments leave the byte code.
        if (size <= 0 || at + static_cast<asUINT>(size) > length)
            return asERROR;
        indexOfPosition[at] = static_cast<int>(code.size());
        code.push_back({byteCode + at, op, at});
        at += static_cast<asUINT>(size);
    }

    // An entry gets an id when the machine code makes progress from it; with the flag, only when the known
    // instructions that follow are enough to pay for the way in and out.
    const int minStretch = (m_flags & kSkipShortStretches) != 0 ? kMinStretch : 1;
    // One pass from the end: stretch[j] is the number of known instructions from j on (entries not counted) up
    // to the first unknown one, or to and including the first jump or suspend, capped at what is enough.
    std::vector<int> stretch(code.size() + 1, 0);
    for (std::size_t j = code.size(); j-- > 0;) {
        const asEBCInstr op = code[j].op;
        if (!CTranslator::Known(op))
            stretch[j] = 0;
        else if (op == asBC_JitEntry)
            stretch[j] = stretch[j + 1];
        else if (IsJump(op) || op == asBC_SUSPEND)
            stretch[j] = 1;
        else
            stretch[j] = std::min(minStretch, stretch[j + 1] + 1);
    }
    std::vector<std::size_t> entries;
    for (std::size_t i = 0; i < code.size(); ++i) {
        // With a minimum of 4, an entry followed by two additions and an unknown instruction
        // counts 2 and gets no id; one followed by three additions and a jump counts 4 and does.
        // Without the flag, a single known instruction is enough.
        if (code[i].op == asBC_JitEntry && stretch[i + 1] >= minStretch)
            entries.push_back(i);
    }
    if (entries.empty())
        return asERROR;

    std::vector<std::uint8_t> machineCode;
    CTranslator translator(code, indexOfPosition);
    if (!translator.Translate(entries, machineCode))
        return asERROR;

    const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with pages of 4096 bytes, 5000 bytes of code take 8192.
    const std::size_t size = (machineCode.size() + pageSize - 1) / pageSize * pageSize;
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return asERROR;
    std::memcpy(pages, machineCode.data(), machineCode.size());
    // The pages are writable while the code is copied in and executable afterwards, never both at
    // once.
    if (mprotect(pages, size, PROT_READ | PROT_EXEC) != 0) {
        munmap(pages, size);
        return asERROR;
    }
    // The VM passes an entry's argument to the machine code: ids count from 1, 0 stays "not an entry" (also
    // for the entries of an earlier compilation of the same function).
    for (const CInstruction& in : code) {
        // Clears all entries first, so those left out of the new table can't keep an id from
        // before. Such an id would index the new table wrongly or run past its end.
        if (in.op == asBC_JitEntry)
            std::memset(in.bc + 1, 0, sizeof(asPWORD));
    }
    for (std::size_t id = 0; id < entries.size(); ++id) {
        // The id is the index in entries plus one, the same order in which Translate wrote the
        // table.
        const asPWORD value = id + 1;
        std::memcpy(code[entries[id]].bc + 1, &value, sizeof value);
    }
    {
        // The lock covers the map alone; decoding and translating work on local data and run
        // without it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_functions[pages] = {pages, size};
    }
    *output = reinterpret_cast<asJITFunction>(pages);
    return asSUCCESS;
}

// An unknown or already released function is ignored. The caller must make sure that no thread is
// still running this code.
void CASJITCompiler::ReleaseJITFunction(asJITFunction function)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_functions.find(reinterpret_cast<void*>(function));
    if (found == m_functions.end())
        return;
    // Unmapping and erasing happen under one lock. Once unmapped, the same address can be given to
    // another thread's new code, and its record must not be added before this one is gone.
    munmap(found->second.address, found->second.size);
    m_functions.erase(found);
}

std::size_t CASJITCompiler::CompiledCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_functions.size();
}

// Returns a copy made under the lock; an address in it is valid only until its function is
// released.
std::vector<const void*> CASJITCompiler::CodeAddresses() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<const void*> addresses;
    for (const auto& [function, pages] : m_functions)
        addresses.push_back(function);
    return addresses;
}

} // namespace Tessik::AngelScriptEngine
