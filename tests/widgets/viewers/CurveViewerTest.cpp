// The curve and surface bindings: positions through the axes' mappings and their defaults without a model
// object, the merged events in their counts and order, and the model's captures passed on.
#include "widgets/viewers/CurveViewer.h"

#include "math/Constants.h"
#include "tests/datamodel/Listeners.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Tessik;
using DataModel::Controls::CCurveViewer;
using DataModel::Controls::CSurfaceViewer;
using DataModel::Objects::CCaptureCurve;
using DataModel::Objects::CCaptureSurface;
using DataModel::Objects::CParamInfo;

namespace {

// Changed 'c', axes changed 'a', zoom changed 'z', begin 'b', end 'e'.
template <class V>
struct ViewerLog
{
    // Each listener appends one letter to the shared text, so the string records both how often
    // the events came and in which order. The callbacks hold this, so the log must stay where it
    // was built.
    explicit ViewerLog(V& viewer)
        : changed(viewer.GetChangedEvent(), [this] { text += 'c'; }),
          axes(viewer.GetAxesChangedEvent(), [this] { text += 'a'; }),
          zoom(viewer.GetZoomChangedEvent(), [this] { text += 'z'; }),
          begin(viewer.GetBeginCaptureEvent(), [this] { text += 'b'; }),
          end(viewer.GetEndCaptureEvent(), [this] { text += 'e'; })
    {
    }
    // Declared before the listeners: members are destroyed in reverse order, so the callbacks are
    // gone before the string they write to.
    std::string text;
    Tests::CScopedListener changed, axes, zoom, begin, end;
};

} // namespace

TEST(CurveViewerTest, PositionsFollowTheAxesOrTheirDefaults)
{
    CCaptureCurve curve; // y = x
    curve.GetWritableInfo().SetXInfo(CParamInfo(2, 0, 10, 0));
    curve.GetWritableInfo().SetYInfo(CParamInfo(2, -10, 10, 5));
    CCurveViewer viewer;
    for (double x : {0.0, 0.5, 1.0})
        EXPECT_DOUBLE_EQ(viewer.GetYPositionAt(x, false), 0) << x; // no Y source: its default position

    viewer.Connect(&curve);
    // An X position becomes a value on 0 to 10, goes through y = x and comes back as a position on
    // -10 to 10: 0.5 gives 5, then (5 + 10) / 20 = 0.75. Unclamped, 1.5 gives 15, then 25 / 20 =
    // 1.25; clamped, it stops at 1.
    const struct
    {
        double x;
        bool clamp;
        double y;
    } cases[] = {{0, true, 0.5}, {0.5, true, 0.75}, {1, true, 1}, {1.5, false, 1.25}, {1.5, true, 1}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(viewer.GetYPositionAt(c.x, c.clamp), c.y) << c.x;

    viewer.Disconnect();
    EXPECT_EQ(viewer.GetCurve(), nullptr);
    // Through the curve's 0 to 10 this would be 7; 0 shows that the axis no longer uses the
    // curve's info.
    EXPECT_DOUBLE_EQ(viewer.GetXAxisConfig().PositionToValue(0.7), 0);

    CCaptureSurface surface(new Math::CConstantBinaryFunction(2));
    surface.GetWritableInfo().SetZInfo(CParamInfo(2, 0, 4, 0));
    CSurfaceViewer surfaceViewer;
    EXPECT_DOUBLE_EQ(surfaceViewer.GetZPositionAt(0.3, 0.3, true), 0);
    surfaceViewer.Connect(&surface);
    // The function is 2 everywhere, and 2 on 0 to 4 is position 0.5 whatever the two inputs are.
    EXPECT_DOUBLE_EQ(surfaceViewer.GetZPositionAt(0.3, 0.9, true), 0.5);
}

TEST(CurveViewerTest, EventsArriveInTheirCountsAndOrder)
{
    CCaptureCurve curve;
    curve.GetWritableInfo().SetXInfo(CParamInfo(2, 0, 10, 0));
    curve.GetWritableInfo().SetYInfo(CParamInfo(2, 0, 1, 0));
    CCurveViewer viewer;
    ViewerLog log(viewer);

    // The steps share one viewer and build on each other, so their order matters. Connecting gives
    // an "ac" for each of the two axes, then a last changed from the viewer itself: ac, ac, c.
    // Setting the orientation it already has is silent.
    const struct
    {
        const char* step;
        std::function<void()> action;
        const char* events;
    } steps[] = {
        {"connect", [&] { viewer.Connect(&curve); }, "acacc"},
        {"value", [&] { curve.SetValue(Math::CConstantFunction(0.5)); }, "c"},
        {"zoom", [&] { viewer.GetXAxisConfig().SetZoom(2); }, "zac"},
        {"same orientation", [&] { viewer.SetVertical(false); }, ""},
        {"vertical", [&] { viewer.SetVertical(true); }, "ac"},
        {"capture", [&] { curve.BeginCapture(); }, "b"},
        {"release", [&] { curve.EndCapture(); }, "e"},
        {"disconnect", [&] { viewer.Disconnect(); }, ""},
        {"after", [&] { curve.SetValue(Math::CConstantFunction(0.2)); }, ""},
    };
    for (const auto& s : steps) {
        log.text.clear();
        s.action();
        EXPECT_EQ(log.text, s.events) << s.step;
    }
    EXPECT_TRUE(viewer.IsVertical());

    // A surface fires no final changed of its own on connection.
    CCaptureSurface surface;
    CSurfaceViewer surfaceViewer;
    ViewerLog surfaceLog(surfaceViewer);
    surfaceViewer.Connect(&surface);
    // An axis's pair ends in a single c, so one more changed after it would show up as cc.
    EXPECT_EQ(surfaceLog.text.find("cc"), std::string::npos) << surfaceLog.text;
    surfaceLog.text.clear();
    surface.BeginCapture();
    EXPECT_TRUE(surfaceViewer.IsCaptured());
    surface.EndCapture();
    EXPECT_EQ(surfaceLog.text, "be");
}
