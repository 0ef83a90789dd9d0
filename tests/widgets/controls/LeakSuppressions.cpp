// fontconfig keeps one allocation of its first configuration load unreachable for the life of the
// process; the window layer loads it when widgets paint or measure text.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
