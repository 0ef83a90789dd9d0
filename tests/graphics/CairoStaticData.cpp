// cairo and fontconfig keep font caches for the life of the process; the tests drop them at the end so the
// leak checker sees only our own allocations. The library never does this: a host may share libcairo.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {

class CCairoStaticData : public ::testing::Environment
{
public:
    void TearDown() override
    {
        cairo_debug_reset_static_data();
        FcFini();
    }
};

const ::testing::Environment* const g_cairoStaticData = ::testing::AddGlobalTestEnvironment(new CCairoStaticData);

} // namespace
