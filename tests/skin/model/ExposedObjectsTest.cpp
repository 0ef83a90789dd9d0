/*
 * Checks that objects listed for exposure in a parsed skin can be found among the model's
 * secondary objects, and that an unlisted one cannot.
 */
#include "skin/model/ModelObjectFixture.h"

namespace Tessik::AppEngine::Testing {
namespace {

using ExposedObjectsTest = ModelObjectFixture;

TEST_F(ExposedObjectsTest, ListedObjectsReachScriptsWithOrWithoutAPrePass)
{
    for (bool prePass : {false, true}) {
        // A fresh model for each pass keeps objects of the first from satisfying the second.
        CLoadedModel target(log, timers, invoker);
        ASSERT_TRUE(Parse(target,
                          R"(<EXPOSED_OBJECTS object_ids="gain;dsp.*"/><PARAM id="gain"/><PARAM id="dsp.x"/>)"
                          R"(<PARAM id="hidden"/>)",
                          prePass));
        ISkinModel& model = target.model;
        EXPECT_NE(model.GetSecondaryObjects().GetObject("gain"), nullptr) << prePass;
        EXPECT_NE(model.GetSecondaryObjects().GetObject("dsp.x"), nullptr) << prePass;
        EXPECT_EQ(model.GetSecondaryObjects().GetObject("hidden"), nullptr) << prePass;
        // The pattern dsp.* also makes its bare prefix count as exposed.
        EXPECT_TRUE(model.GetExposedIdentifiers().IsExposed("dsp")) << prePass;
    }
}

} // namespace
} // namespace Tessik::AppEngine::Testing
