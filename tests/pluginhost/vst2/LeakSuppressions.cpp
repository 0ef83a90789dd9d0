// Debian's plug-in modules keep aligned blocks of their own that are never freed; once the tests unload the
// modules, the leak check sees them only as frames of an unknown module. Nothing of ours uses memalign.
// Fontconfig keeps what a hosted editor's first font lookup made for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:__interceptor_memalign\nleak:libfontconfig.so\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
