// The fixed-function OpenGL 1.1 and GLU entry points the OpenGL widgets call, as one table: the system's by
// default, a recording one in tests, so geometry can be checked without a context.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

namespace Tessik::GUI::OpenGL {

struct GlFunctions
{
    decltype(&::glGetString) GetString = &::glGetString;
    decltype(&::glViewport) Viewport = &::glViewport;
    decltype(&::glMatrixMode) MatrixMode = &::glMatrixMode;
    decltype(&::glLoadIdentity) LoadIdentity = &::glLoadIdentity;
    decltype(&::glOrtho) Ortho = &::glOrtho;
    decltype(&::gluPerspective) Perspective = &::gluPerspective;
    decltype(&::glHint) Hint = &::glHint;
    decltype(&::glClearDepth) ClearDepth = &::glClearDepth;
    decltype(&::glEnable) Enable = &::glEnable;
    decltype(&::glDisable) Disable = &::glDisable;
    decltype(&::glDepthFunc) DepthFunc = &::glDepthFunc;
    decltype(&::glClearColor) ClearColor = &::glClearColor;
    decltype(&::glBlendFunc) BlendFunc = &::glBlendFunc;
    decltype(&::glShadeModel) ShadeModel = &::glShadeModel;
    decltype(&::glClear) Clear = &::glClear;
    decltype(&::glPushMatrix) PushMatrix = &::glPushMatrix;
    decltype(&::glPopMatrix) PopMatrix = &::glPopMatrix;
    decltype(&::glTranslatef) Translatef = &::glTranslatef;
    decltype(&::glMultMatrixf) MultMatrixf = &::glMultMatrixf;
    decltype(&::glScalef) Scalef = &::glScalef;
    decltype(&::glRotatef) Rotatef = &::glRotatef;
    decltype(&::glGetFloatv) GetFloatv = &::glGetFloatv;
    decltype(&::glGetIntegerv) GetIntegerv = &::glGetIntegerv;
    decltype(&::glGetDoublev) GetDoublev = &::glGetDoublev;
    decltype(&::gluProject) Project = &::gluProject;
    decltype(&::gluUnProject) UnProject = &::gluUnProject;
    decltype(&::glPolygonMode) PolygonMode = &::glPolygonMode;
    decltype(&::glBegin) Begin = &::glBegin;
    decltype(&::glEnd) End = &::glEnd;
    decltype(&::glColor4d) Color4d = &::glColor4d;
    decltype(&::glColor4f) Color4f = &::glColor4f;
    decltype(&::glVertex3d) Vertex3d = &::glVertex3d;
    decltype(&::glVertex3f) Vertex3f = &::glVertex3f;
    decltype(&::glVertex2i) Vertex2i = &::glVertex2i;
    decltype(&::glTexCoord2d) TexCoord2d = &::glTexCoord2d;
    decltype(&::glGenTextures) GenTextures = &::glGenTextures;
    decltype(&::glDeleteTextures) DeleteTextures = &::glDeleteTextures;
    decltype(&::glBindTexture) BindTexture = &::glBindTexture;
    decltype(&::glTexParameteri) TexParameteri = &::glTexParameteri;
    decltype(&::glTexEnvi) TexEnvi = &::glTexEnvi;
    decltype(&::glTexImage2D) TexImage2D = &::glTexImage2D;
    decltype(&::glTexSubImage2D) TexSubImage2D = &::glTexSubImage2D;
    decltype(&::glPixelStorei) PixelStorei = &::glPixelStorei;
    // The vector forms scripts reach with an array.
    decltype(&::glLightfv) Lightfv = &::glLightfv;
    decltype(&::glLightiv) Lightiv = &::glLightiv;
    decltype(&::glMaterialfv) Materialfv = &::glMaterialfv;
    decltype(&::glMaterialiv) Materialiv = &::glMaterialiv;
};

// The table every OpenGL widget calls through; the system's until one is set.
const GlFunctions& Gl();
// Null gives the system's back. Tests only; the table must outlive its use.
void SetGlFunctions(const GlFunctions* table);

} // namespace Tessik::GUI::OpenGL
