// A recording OpenGL function table (no context needed): geometry by glBegin block, the calls that set
// state, and the queries answered from fixed values.
#pragma once

#include "graphics/GlFunctions.h"

#include <array>
#include <string>
#include <vector>

namespace GlTest {

// The vertices between one glBegin and the next, kept as doubles whichever glVertex call gave
// them.
struct Block
{
    GLenum mode = 0;
    std::vector<std::array<double, 3>> vertices;
};

// One shared instance, because the table's functions capture nothing and reach their data through
// Get. ScopedRecording replaces its contents with defaults at the start of a test.
struct Recording
{
    std::vector<Block> blocks;
    std::vector<std::string> calls;
    // Modes in call order; the face argument is dropped.
    std::vector<GLenum> polygonModes;
    // Holds the last gluPerspective arguments: fovy, aspect, near, far; earlier ones are
    // overwritten.
    std::array<double, 4> perspective{};
    int pushes = 0, pops = 0;
    const char* extensions = "GL_ARB_multisample GL_ARB_texture_non_power_of_two";
    std::array<GLint, 4> viewport{0, 0, 200, 100};
    // Both matrices are all zeros until a test fills them in, which is singular and not the
    // identity.
    std::array<GLdouble, 16> projection{};
    std::array<GLfloat, 16> modelView{};
    static Recording& Get()
    {
        static Recording recording;
        return recording;
    }
    // Adds up over every block of the mode: two GL_QUADS blocks of 4 vertices give 8.
    int Vertices(GLenum mode) const
    {
        int count = 0;
        for (const Block& block : blocks)
            count += block.mode == mode ? static_cast<int>(block.vertices.size()) : 0;
        return count;
    }
    // Matches the whole name, and only the calls that push a string can be found: End, Clear,
    // DeleteTextures and Rotatef.
    int Count(const std::string& call) const
    {
        int count = 0;
        for (const std::string& c : calls)
            count += c == call;
        return count;
    }
};

// A vertex goes to the latest block. Before the first Begin it is dropped; after an End it still
// joins the last block, as End closes nothing.
inline void Vertex(double x, double y, double z)
{
    auto& blocks = Recording::Get().blocks;
    if (!blocks.empty())
        blocks.back().vertices.push_back({x, y, z});
}

// Built on the first call and kept for the life of the program, so the pointer installed by
// ScopedRecording stays valid.
inline const Tessik::GUI::OpenGL::GlFunctions& RecordingTable()
{
    static const Tessik::GUI::OpenGL::GlFunctions table = [] {
        Tessik::GUI::OpenGL::GlFunctions gl;
        gl.GetString = [](GLenum name) -> const GLubyte* {
            // Any name other than these three, GL_EXTENSIONS included, gets the extension string.
            const char* text = name == GL_VENDOR     ? "Test vendor"
                               : name == GL_RENDERER ? "Test renderer"
                               : name == GL_VERSION  ? "1.1 test"
                                                     : Recording::Get().extensions;
            return reinterpret_cast<const GLubyte*>(text);
        };
        gl.Begin = [](GLenum mode) { Recording::Get().blocks.push_back({mode, {}}); };
        gl.End = [] { Recording::Get().calls.push_back("End"); };
        gl.Vertex3d = [](GLdouble x, GLdouble y, GLdouble z) { Vertex(x, y, z); };
        gl.Vertex3f = [](GLfloat x, GLfloat y, GLfloat z) { Vertex(x, y, z); };
        gl.Vertex2i = [](GLint x, GLint y) { Vertex(x, y, 0); };
        gl.PolygonMode = [](GLenum, GLenum mode) { Recording::Get().polygonModes.push_back(mode); };
        gl.Perspective = [](GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
            Recording::Get().perspective = {fovy, aspect, zNear, zFar};
        };
        // Counted apart, so a test can see an unmatched push or pop.
        gl.PushMatrix = [] { ++Recording::Get().pushes; };
        gl.PopMatrix = [] { ++Recording::Get().pops; };
        gl.Clear = [](GLbitfield) { Recording::Get().calls.push_back("Clear"); };
        // The queried name is ignored: every integer query writes the four viewport values, so the
        // caller's array needs room for four. The two matrix queries write sixteen in the same
        // way.
        gl.GetIntegerv = [](GLenum, GLint* values) {
            std::copy(Recording::Get().viewport.begin(), Recording::Get().viewport.end(), values);
        };
        gl.GetDoublev = [](GLenum, GLdouble* values) {
            std::copy(Recording::Get().projection.begin(), Recording::Get().projection.end(), values);
        };
        gl.GetFloatv = [](GLenum, GLfloat* values) {
            std::copy(Recording::Get().modelView.begin(), Recording::Get().modelView.end(), values);
        };
        // Writes one name, 7, whatever the count; names after the first stay unset.
        gl.GenTextures = [](GLsizei, GLuint* names) { names[0] = 7; };
        gl.DeleteTextures = [](GLsizei, const GLuint*) { Recording::Get().calls.push_back("DeleteTextures"); };
        // State setters: recorded by nothing, called for nothing.
        gl.Viewport = [](GLint, GLint, GLsizei, GLsizei) {};
        gl.MatrixMode = [](GLenum) {};
        gl.LoadIdentity = [] {};
        gl.Ortho = [](GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {};
        gl.Hint = [](GLenum, GLenum) {};
        gl.ClearDepth = [](GLclampd) {};
        gl.Enable = [](GLenum) {};
        gl.Disable = [](GLenum) {};
        gl.DepthFunc = [](GLenum) {};
        gl.ClearColor = [](GLclampf, GLclampf, GLclampf, GLclampf) {};
        gl.BlendFunc = [](GLenum, GLenum) {};
        gl.ShadeModel = [](GLenum) {};
        gl.Translatef = [](GLfloat, GLfloat, GLfloat) {};
        gl.MultMatrixf = [](const GLfloat*) {};
        gl.Scalef = [](GLfloat, GLfloat, GLfloat) {};
        gl.Rotatef = [](GLfloat, GLfloat, GLfloat, GLfloat) { Recording::Get().calls.push_back("Rotatef"); };
        gl.Color4d = [](GLdouble, GLdouble, GLdouble, GLdouble) {};
        gl.Color4f = [](GLfloat, GLfloat, GLfloat, GLfloat) {};
        gl.TexCoord2d = [](GLdouble, GLdouble) {};
        gl.BindTexture = [](GLenum, GLuint) {};
        gl.TexParameteri = [](GLenum, GLenum, GLint) {};
        gl.TexEnvi = [](GLenum, GLenum, GLint) {};
        gl.TexImage2D = [](GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const GLvoid*) {};
        gl.TexSubImage2D = [](GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const GLvoid*) {};
        gl.PixelStorei = [](GLenum, GLint) {};
        // gluProject and gluUnProject are arithmetic only: the real ones serve.
        return gl;
    }();
    return table;
}

// Installs the table and a fresh recording for one test.
class ScopedRecording
{
public:
    ScopedRecording()
    {
        // Clears what an earlier test recorded and the fixed values it changed.
        Recording::Get() = Recording();
        Tessik::GUI::OpenGL::SetGlFunctions(&RecordingTable());
    }
    // Only the table is taken out; the recording stays until the next ScopedRecording.
    ~ScopedRecording() { Tessik::GUI::OpenGL::SetGlFunctions(nullptr); }
    // A copy would take the table out when it dies, while the first object still needs it.
    ScopedRecording(const ScopedRecording&) = delete;
    ScopedRecording& operator=(const ScopedRecording&) = delete;
    Recording& operator*() const { return Recording::Get(); }
    Recording* operator->() const { return &Recording::Get(); }
};

} // namespace GlTest
