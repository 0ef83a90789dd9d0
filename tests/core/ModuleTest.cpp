/*
 * Builds module objects from handles and from addresses inside a module, then compares the handle,
 * path and file name they report. The executable's path, read from the system, is the reference,
 * and the C++ runtime and two copied libraries supply other modules. A null handle or address
 * leads to the executable here, while a handle that belongs to no module gives empty strings.
 */
#include "core/Module.h"

#include <gtest/gtest.h>

#include <climits>
#include <exception>
#include <string>
#include <unistd.h>

using Tessik::System::CModule;
using Tessik::System::HMODULE;

TEST(ModuleTest, ExecutableAndLibraryModulesDiffer)
{
    char exe[PATH_MAX + 1] = {};
    // readlink writes no terminating zero, so the zeroed buffer is one byte longer than the limit
    // passed here.
    ASSERT_GT(readlink("/proc/self/exe", exe, PATH_MAX), 0);
    const CModule executable;
    const CModule byNullHandle(static_cast<HMODULE>(nullptr));
    EXPECT_STREQ(executable.GetFilePath(), exe);
    EXPECT_EQ(byNullHandle.GetHandle(), executable.GetHandle());
    EXPECT_NE(executable.GetHandle(), nullptr);

    // Linked statically into this test, the framework's own module is the executable here.
    const CModule own(static_cast<const void*>(nullptr));
    EXPECT_STREQ(own.GetFilePath(), exe);

    // A shared library is another module, with its own handle and path.
    const CModule library(reinterpret_cast<const void*>(&std::terminate));
    EXPECT_NE(library.GetHandle(), executable.GetHandle());
    EXPECT_NE(std::string(library.GetFileName()).find("libstdc++"), std::string::npos) << library.GetFilePath();
    const CModule again(library.GetHandle());
    EXPECT_STREQ(again.GetFilePath(), library.GetFilePath());
    // The subtraction needs both pointers in one buffer: for "/usr/lib/libstdc++.so.6" the last
    // slash is at 8, so the name starts at 9.
    EXPECT_EQ(std::string(library.GetFilePath()).rfind('/') + 1,
              static_cast<std::size_t>(library.GetFileName() - library.GetFilePath()));
}

TEST(ModuleTest, UnknownHandleHasNoPath)
{
    int local = 0;
    const CModule stack(reinterpret_cast<HMODULE>(&local));
    EXPECT_STREQ(stack.GetFilePath(), "");
    EXPECT_STREQ(stack.GetFileName(), "");
}

#include <dlfcn.h>
#include <fstream>

TEST(ModuleTest, TwoCopiesOfALibraryAreTwoModules)
{
    // Two files with the same library, as two plug-in copies in one host.
    const std::string stem = "/tmp/tessik_module_copy_" + std::to_string(getpid());
    const std::string copies[2] = {stem + "_a.so", stem + "_b.so"};
    void* handles[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        std::ifstream in("/lib/x86_64-linux-gnu/libz.so.1", std::ios::binary);
        ASSERT_TRUE(in.good());
        // The temporary stream closes at the end of this statement, so the copy is written out
        // before dlopen maps it.
        std::ofstream(copies[i], std::ios::binary) << in.rdbuf();
        handles[i] = dlopen(copies[i].c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handles[i], nullptr) << dlerror();
    }
    const CModule a(dlsym(handles[0], "zlibVersion"));
    const CModule b(dlsym(handles[1], "zlibVersion"));
    EXPECT_NE(a.GetHandle(), b.GetHandle());
    EXPECT_STREQ(a.GetFilePath(), copies[0].c_str());
    // Dropping the five characters of "/tmp/" leaves the bare file name.
    EXPECT_EQ(std::string(b.GetFileName()), copies[1].substr(5));
    for (int i = 0; i < 2; ++i) {
        dlclose(handles[i]);
        std::remove(copies[i].c_str());
    }
}
