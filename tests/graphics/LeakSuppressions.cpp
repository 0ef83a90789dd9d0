// fontconfig keeps its first configuration unreachable for the life of the process, and the window
// layer's fonts keep their faces cached: neither is ours to free at exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libfreetype.so\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
