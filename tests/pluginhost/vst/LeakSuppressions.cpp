// Fontconfig keeps what a hosted editor's first font lookup made for the life of the process; once the
// module is unloaded, the leak check sees only fontconfig's frames.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
