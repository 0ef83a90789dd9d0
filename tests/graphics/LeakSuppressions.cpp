// fontconfig keeps its first configuration unreachable for the life of the process, and the window
// layer's fonts keep their faces cached: neither is ours to free at exit. Xlib and Mesa (the x11 tests)
// keep allocations of their first use for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libfreetype.so\nleak:libX11.so\nleak:libxcb.so\nleak:libGLX\nleak:libGL.so\n"
           "leak:libgallium\nleak:mesa\nleak:dri\nleak:libLLVM\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
