#include "scripting/ScriptOpenGL.h"

#include "graphics/GlFunctions.h"
#include "scripting/ASProxies.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <GL/gl.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace Tessik::AppEngineAngelScript {

using namespace AngelScript;

namespace {

#include "scripting/ScriptOpenGLTables.inc"

// Each listed function must be the library's own, with the declared signature.
#define TS_GL_FUNCTION(result, name, parameters)                                                                       \
    static_assert(std::is_same_v<decltype(&::name), result(*) parameters>, #name);
TS_GL_FUNCTIONS
#undef TS_GL_FUNCTION

struct CFunction
{
    const char* declaration;
    asSFuncPtr pointer;
};

#define TS_GL_FUNCTION(result, name, parameters) {#result " " #name " " #parameters " ", asFUNCTION(::name)},
const CFunction kFunctions[] = {TS_GL_FUNCTIONS};
#undef TS_GL_FUNCTION

struct CConstant
{
    std::string declaration;
    GLenum value;
};

// The constants' declarations and values, built once; scripts read the values where they lie.
std::vector<CConstant>& Constants()
{
    static std::vector<CConstant> constants = [] {
        std::vector<CConstant> list;
        std::istringstream lines(kOpenGLConstants);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string word;
            if (!(words >> word))
                continue;
            const bool bits = word[0] == '*';
            unsigned long value = std::strtoul(word.c_str() + (bits ? 1 : 0), nullptr, 0);
            while (words >> word) {
                list.push_back({std::string(bits ? "const GLbitfield GL_" : "const GLenum GL_") + word,
                                static_cast<GLenum>(value)});
                value = bits ? value << 1 : value + 1;
            }
        }
        return list;
    }();
    return constants;
}

// How many values OpenGL reads for a light or material parameter; 4 for a name it rejects, which is more
// than it would read.
asUINT ValuesRead(GLenum pname)
{
    switch (pname) {
    case GL_SPOT_EXPONENT:
    case GL_SPOT_CUTOFF:
    case GL_CONSTANT_ATTENUATION:
    case GL_LINEAR_ATTENUATION:
    case GL_QUADRATIC_ATTENUATION:
    case GL_SHININESS:
        return 1;
    case GL_SPOT_DIRECTION:
    case GL_COLOR_INDEXES:
        return 3;
    default:
        return 4;
    }
}

// Calls a vector form with the array's first element when the array holds what OpenGL will read; otherwise
// the script gets the array's own exception and OpenGL is not called.
template <class T, auto call>
void VectorCall(GLenum target, GLenum pname, const CScriptArray& values)
{
    if (values.GetSize() < ValuesRead(pname)) {
        RaiseScriptException("Index out of bounds");
        return;
    }
    (GUI::OpenGL::Gl().*call)(target, pname, static_cast<const T*>(values.At(0)));
}

using GUI::OpenGL::GlFunctions;

const CFunction kVectorFunctions[] = {
    {"void glLightfv(GLenum light, GLenum pname, const array<GLfloat>& ) ",
     asFUNCTION((VectorCall<GLfloat, &GlFunctions::Lightfv>))},
    {"void glLightiv(GLenum light, GLenum pname, const array<GLint>& ) ",
     asFUNCTION((VectorCall<GLint, &GlFunctions::Lightiv>))},
    {"void glMaterialfv(GLenum light, GLenum pname, const array<GLfloat>& ) ",
     asFUNCTION((VectorCall<GLfloat, &GlFunctions::Materialfv>))},
    {"void glMaterialiv(GLenum light, GLenum pname, const array<GLint>& ) ",
     asFUNCTION((VectorCall<GLint, &GlFunctions::Materialiv>))},
};

} // namespace

void RegisterOpenGLScriptAPI(asIScriptEngine* engine)
{
    static const char* const kTypedefs[][2] = {{"GLenum", "uint"},     {"GLboolean", "uint8"}, {"GLbitfield", "uint"},
                                               {"GLbyte", "int8"},     {"GLshort", "int16"},   {"GLint", "int"},
                                               {"GLsizei", "int"},     {"GLubyte", "uint8"},   {"GLushort", "uint16"},
                                               {"GLuint", "uint"},     {"GLfloat", "float"},   {"GLclampf", "float"},
                                               {"GLdouble", "double"}, {"GLclampd", "double"}};
    for (const auto& entry : kTypedefs)
        engine->RegisterTypedef(entry[0], entry[1]);
    for (CConstant& constant : Constants())
        engine->RegisterGlobalProperty(constant.declaration.c_str(), &constant.value);
    // Direct calls of the library's functions need the native calling convention.
    if (UseGenericConvention())
        return;
    for (const CFunction& function : kFunctions)
        engine->RegisterGlobalFunction(function.declaration, function.pointer, asCALL_CDECL);
    for (const CFunction& function : kVectorFunctions)
        engine->RegisterGlobalFunction(function.declaration, function.pointer, asCALL_CDECL);
}

} // namespace Tessik::AppEngineAngelScript
