// Xlib, its input method and Mesa keep allocations of their first use for the life of the process;
// LeakSanitizer would report them at exit of every test that opens a display.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libX11.so\nleak:libxcb.so\nleak:libGLX\nleak:libGL.so\nleak:libgallium\nleak:mesa\nleak:dri\n"
           "leak:libfontconfig.so\nleak:libLLVM\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
