// Text measuring loads fontconfig's configuration, which keeps a block of that first load unreachable until
// the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
