// The script OpenGL API without a context: what is registered, the constants' values, and the checks that
// keep OpenGL from reading past a script's array (the vector calls go to a recording table).
#include "ScriptFixture.h"

#include "graphics/GlFunctions.h"
#include "scripting/ASProxies.h"
#include "scripting/ScriptOpenGL.h"

#include <angelscript.h>

#include <string>
#include <vector>

using Tessik::AngelScriptEngine::CASEngine;

namespace {

// The fixture makes the OpenGL registration available under its name but does not require it. Each
// test calls RequireAPI itself, so that it can first take counts, switch the calling convention or
// install its own function table. Constants are then looked up through the engine's interface,
// while calls are made by script texts run through Evaluate.
class ScriptOpenGLTest : public Tessik::AngelScriptEngine::Test::ScriptTest
{
protected:
    void SetUp() override
    {
        // The registration is set on the class, not on one engine, so it would outlast this
        // fixture if TearDown did not clear it.
        CASEngine::SetAPIRegistration("OpenGL", &Tessik::AppEngineAngelScript::RegisterOpenGLScriptAPI);
        ScriptTest::SetUp();
    }
    void TearDown() override { CASEngine::SetAPIRegistration("OpenGL", nullptr); }

    AngelScript::asIScriptEngine& Engine() { return *engine.GetEngine(); }

    // The value of a registered constant, or -1 when there is none.
    long long Constant(const char* name)
    {
        // A missing name gives a negative index, which ends the condition before the second
        // lookup. Returning -1 for it cannot be confused with a value: constants are unsigned
        // 32-bit numbers widened to long long, so 0xFFFFFFFF comes back as 4294967295.
        const int index = Engine().GetGlobalPropertyIndexByName(name);
        void* address = nullptr;
        int typeId = 0;
        bool isConst = false;
        if (index < 0 ||
            Engine().GetGlobalPropertyByIndex(index, nullptr, nullptr, &typeId, &isConst, nullptr, &address) < 0)
            return -1;
        EXPECT_TRUE(isConst) << name;
        EXPECT_EQ(typeId, AngelScript::asTYPEID_UINT32) << name;
        // The engine hands out an untyped address; reading it as GLenum relies on the type id
        // checked just above.
        return *static_cast<const GLenum*>(address);
    }
};

TEST_F(ScriptOpenGLTest, RegistersTheTypedefsConstantsAndFunctionsOnce)
{
    // The engine may already hold entries of its own, so only the differences from these counts
    // are compared. They are taken before the first request, and the second request must add
    // nothing to them.
    const AngelScript::asUINT typedefs = Engine().GetTypedefCount();
    const AngelScript::asUINT properties = Engine().GetGlobalPropertyCount();
    const AngelScript::asUINT functions = Engine().GetGlobalFunctionCount();
    ASSERT_TRUE(engine.RequireAPI("OpenGL"));
    ASSERT_TRUE(engine.RequireAPI("OpenGL"));
    EXPECT_EQ(Engine().GetTypedefCount() - typedefs, 14u);
    EXPECT_EQ(Engine().GetGlobalPropertyCount() - properties, 572u);
    EXPECT_EQ(Engine().GetGlobalFunctionCount() - functions, 183u + 4u);

    struct Case
    {
        const char* name;
        long long value;
    };
    const Case constants[] = {
        {"GL_VERSION_1_1", 1},
        {"GL_ACCUM", 0x0100},
        {"GL_FALSE", 0},
        {"GL_TRUE", 1},
        {"GL_CURRENT_BIT", 0x1},
        {"GL_COLOR_BUFFER_BIT", 0x4000},
        {"GL_SCISSOR_BIT", 0x80000},
        {"GL_ALL_ATTRIB_BITS", 0x000FFFFF},
        {"GL_CLIENT_VERTEX_ARRAY_BIT", 0x2},
        {"GL_CLIENT_ALL_ATTRIB_BITS", 0xFFFFFFFF},
        {"GL_TRIANGLES", 4},
        {"GL_LIGHT7", 0x4007},
        {"GL_QUADRATIC_ATTENUATION", 0x1209},
        {"GL_COLOR_INDEXES", 0x1603},
        {"GL_EXTENSIONS", 0x1F03},
        {"GL_POLYGON_OFFSET_FACTOR", 0x8038},
        {"GL_R3_G3_B2", 0x2A10},
        {"GL_TEXTURE_BINDING_2D", 0x8069},
        {"GL_T4F_C4F_N3F_V4F", 0x2A2D},
        {"GL_EXT_paletted_texture", 1},
        {"GL_VERTEX_ARRAY_COUNT_EXT", 0x807D},
        {"GL_EDGE_FLAG_ARRAY_POINTER_EXT", 0x8093},
        {"GL_BGRA_EXT", 0x80E1},
        {"GL_COLOR_INDEX16_EXT", 0x80E7},
        {"GL_LOGIC_OP", 0x0BF1},
        {"GL_TEXTURE_COMPONENTS", 0x1003},
        // Later versions' names and the vendors' are not there.
        {"GL_TEXTURE_3D", -1},
        {"GL_MULTISAMPLE", -1},
        {"GL_COLOR_TABLE_EXT", -1},
        {"GL_DOUBLE_EXT", -1},
    };
    for (const Case& c : constants)
        EXPECT_EQ(Constant(c.name), c.value) << c.name;

    // The lookup matches the whole signature, so a wrong return or parameter type gives null just
    // as a missing function does.
    const char* declarations[] = {"void glAccum(GLenum, GLfloat)",
                                  "void glEnd()",
                                  "GLuint glGenLists(GLsizei)",
                                  "GLboolean glIsTexture(GLuint)",
                                  "GLint glRenderMode(GLenum)",
                                  "void glColor4ub(GLubyte, GLubyte, GLubyte, GLubyte)",
                                  "void glEnableClientState(GLenum)",
                                  "void glLineStipple(GLint, GLushort)",
                                  "void glViewport(GLint, GLint, GLsizei, GLsizei)",
                                  "void glMaterialiv(GLenum, GLenum, const array<GLint>&)"};
    for (const char* declaration : declarations)
        EXPECT_NE(Engine().GetGlobalFunctionByDecl(declaration), nullptr) << declaration;
    AngelScript::asIScriptFunction* accum = Engine().GetGlobalFunctionByDecl("void glAccum(GLenum, GLfloat)");
    ASSERT_NE(accum, nullptr);
    // The typedefs are aliases: GLenum and GLfloat show up as uint and float. The third argument
    // asks for the parameter names, which checks that they were registered too.
    EXPECT_STREQ(accum->GetDeclaration(true, false, true), "void glAccum(uint op, float value)");
}

TEST_F(ScriptOpenGLTest, ScriptsUseTheConstantsAsTheirTypesAllow)
{
    ASSERT_TRUE(engine.RequireAPI("OpenGL"));
    // No context is current: OpenGL ignores the calls and reports no error.
    EXPECT_EQ(Evaluate("glPushAttrib(GL_ALL_ATTRIB_BITS); glPopAttrib();"
                       "return glGetError() == GL_NO_ERROR ? 'none' : 'error';"),
              "none");
    // The two bits are 0x4000 and 0x100, so the mask is 16384 + 256 = 16640.
    EXPECT_EQ(Evaluate("GLbitfield mask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT; return '' + mask;"), "16640");
    // The first text writes to a constant, and the last passes a single number where an array is
    // expected. Evaluate gives "<failed>" for an error in compiling and for one in running alike.
    const char* refused[] = {"GL_LIGHTING = 1; return '';", "glGetString(GL_VENDOR); return '';",
                             "glLightfv(GL_LIGHT0, GL_POSITION, GL_LIGHT1); return '';"};
    for (const char* text : refused)
        EXPECT_EQ(Evaluate(text), "<failed>") << text;
}

TEST_F(ScriptOpenGLTest, WithoutNativeCallsOnlyTheTypesAndConstantsAreThere)
{
    // The setting matters while the API is being registered, so it is switched on around
    // RequireAPI only. The old value is put back before the scripts run, and the functions still
    // have to be absent.
    const bool previous = Tessik::AppEngineAngelScript::ForceGenericRegistration(true);
    ASSERT_TRUE(engine.RequireAPI("OpenGL"));
    Tessik::AppEngineAngelScript::ForceGenericRegistration(previous);
    // GL_LIGHT0 is 0x4000, printed as 16384.
    EXPECT_EQ(Evaluate("GLenum light = GL_LIGHT0; return '' + light;"), "16384");
    EXPECT_EQ(Evaluate("glEnable(GL_LIGHT0); return '';"), "<failed>");
    EXPECT_EQ(Evaluate("glLightfv(GL_LIGHT0, GL_POSITION, array<GLfloat> = {0, 0, 1, 0}); return '';"), "<failed>");
}

// What the last vector call passed: the values OpenGL reads for its parameter name, never more.
struct VectorCall
{
    // Stays empty until a call arrives, which is how a refused call is recognised.
    std::string function;
    GLenum target = 0, pname = 0;
    // Doubles hold GLint and GLfloat values exactly, so one record serves both kinds of call.
    std::vector<double> values;
    // The recording lambdas capture nothing, so the record and the read count have to be reachable
    // without an object.
    static VectorCall& Last()
    {
        static VectorCall call;
        return call;
    }
    // The number of values the next call is expected to read. The test sets it before running the
    // script, because the pointer that arrives carries no length.
    static std::size_t& Reads()
    {
        static std::size_t reads = 0;
        return reads;
    }
    template <class T>
    static void Record(const char* function, GLenum target, GLenum pname, const T* values)
    {
        // Copies exactly Reads() elements from the bare pointer, so the array behind it must hold
        // at least that many.
        Last() = {function, target, pname, std::vector<double>(values, values + Reads())};
    }
};

TEST_F(ScriptOpenGLTest, VectorCallsPassOnlyArraysThatHoldWhatOpenGLReads)
{
    using Tessik::GUI::OpenGL::GlFunctions;
    GlFunctions recording;
    // Each entry records its own name, so a script function wired to the wrong entry shows up in
    // the comparison.
    recording.Lightfv = [](GLenum l, GLenum p, const GLfloat* v) { VectorCall::Record("glLightfv", l, p, v); };
    recording.Lightiv = [](GLenum l, GLenum p, const GLint* v) { VectorCall::Record("glLightiv", l, p, v); };
    recording.Materialfv = [](GLenum f, GLenum p, const GLfloat* v) { VectorCall::Record("glMaterialfv", f, p, v); };
    recording.Materialiv = [](GLenum f, GLenum p, const GLint* v) { VectorCall::Record("glMaterialiv", f, p, v); };
    Tessik::GUI::OpenGL::SetGlFunctions(&recording);
    // Declared after the table, so it is destroyed first: the pointer to the local table is
    // withdrawn before the table goes, also when an assertion leaves the test early.
    struct Restore
    {
        ~Restore() { Tessik::GUI::OpenGL::SetGlFunctions(nullptr); }
    } restore;
    ASSERT_TRUE(engine.RequireAPI("OpenGL"));

    struct Case
    {
        const char* call;
        std::size_t reads; // 0: refused
        GLenum target, pname;
        std::vector<double> values;
    };
    // Longer arrays are accepted and the surplus is ignored: GL_DIFFUSE with five values passes on
    // 1, 0.5, 0.25, 1 and the 9 is not compared. Shorter ones are refused, as with three values
    // for GL_AMBIENT or an empty array for a parameter of one value.
    const Case cases[] = {
        {"glLightfv(GL_LIGHT0, GL_POSITION, array<GLfloat> = {1, 2, 3, 0})", 4, GL_LIGHT0, GL_POSITION, {1, 2, 3, 0}},
        {"glLightfv(GL_LIGHT2, GL_DIFFUSE, array<GLfloat> = {1, 0.5, 0.25, 1, 9})",
         4,
         GL_LIGHT2,
         GL_DIFFUSE,
         {1, 0.5, 0.25, 1}},
        {"glLightfv(GL_LIGHT0, GL_AMBIENT, array<GLfloat> = {1, 1, 1})", 0, 0, 0, {}},
        {"glLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, array<GLfloat> = {45})", 1, GL_LIGHT0, GL_SPOT_CUTOFF, {45}},
        {"glLightfv(GL_LIGHT0, GL_LINEAR_ATTENUATION, array<GLfloat>())", 0, 0, 0, {}},
        {"glLightiv(GL_LIGHT1, GL_SPOT_DIRECTION, array<GLint> = {0, 0, -1})",
         3,
         GL_LIGHT1,
         GL_SPOT_DIRECTION,
         {0, 0, -1}},
        {"glLightiv(GL_LIGHT1, GL_SPOT_DIRECTION, array<GLint> = {0, 0})", 0, 0, 0, {}},
        {"glMaterialfv(GL_FRONT, GL_SHININESS, array<GLfloat> = {32})", 1, GL_FRONT, GL_SHININESS, {32}},
        {"glMaterialfv(GL_FRONT, GL_SHININESS, array<GLfloat>())", 0, 0, 0, {}},
        {"glMaterialfv(GL_BACK, GL_EMISSION, array<GLfloat> = {0, 0, 0})", 0, 0, 0, {}},
        {"glMaterialiv(GL_FRONT_AND_BACK, GL_COLOR_INDEXES, array<GLint> = {1, 2, 3})",
         3,
         GL_FRONT_AND_BACK,
         GL_COLOR_INDEXES,
         {1, 2, 3}},
        // A name OpenGL rejects reads nothing, but it is held to the longest vector.
        {"glMaterialiv(GL_FRONT, GL_TEXTURE_2D, array<GLint> = {1, 2, 3})", 0, 0, 0, {}},
        {"glMaterialiv(GL_FRONT, GL_TEXTURE_2D, array<GLint> = {1, 2, 3, 4})",
         4,
         GL_FRONT,
         GL_TEXTURE_2D,
         {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // Record, count and log are shared by all cases. Without clearing them, a call or an
        // exception left from the case before could satisfy the checks of this one.
        VectorCall::Last() = {};
        VectorCall::Reads() = c.reads;
        log.entries.clear();
        const std::string text = std::string(c.call) + "; return 'called';";
        const std::string result = Evaluate(text.c_str());
        // The script has to stop with an exception before the table is reached, so the record must
        // still be empty. There are no values to compare then.
        if (c.reads == 0) {
            EXPECT_EQ(result, "<failed>") << c.call;
            EXPECT_NE(log.Joined().find("Exception: Index out of bounds"), std::string::npos) << log.Joined();
            EXPECT_EQ(VectorCall::Last().function, "") << c.call;
            continue;
        }
        EXPECT_EQ(result, "called") << c.call << log.Joined();
        // The expected name is the text before the first parenthesis, such as "glLightfv".
        EXPECT_EQ(VectorCall::Last().function, text.substr(0, text.find('('))) << c.call;
        EXPECT_EQ(VectorCall::Last().target, c.target) << c.call;
        EXPECT_EQ(VectorCall::Last().pname, c.pname) << c.call;
        EXPECT_EQ(VectorCall::Last().values, c.values) << c.call;
    }
}

} // namespace
