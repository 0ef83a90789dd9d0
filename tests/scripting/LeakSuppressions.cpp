// Text measuring loads fontconfig's configuration, which keeps a block of that first load unreachable until
// the process ends. Xlib and Mesa (the x11 tests) keep allocations of their first use for the life of the
// process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libGLX\nleak:libGL.so\nleak:libgallium\n"
           "leak:mesa\nleak:dri\nleak:libLLVM\n";
}
