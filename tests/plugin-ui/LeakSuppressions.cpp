// The skin widgets measure text, which loads fontconfig's configuration; fontconfig keeps a block of that
// first load unreachable until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
