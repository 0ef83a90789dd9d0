// The value-to-position mapping on small descriptions: kinds, quantisation, clamping of counts, zoom and
// its refinement, reversal, log scale, and the order of the change events.
#include "widgets/ParamViewerConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Tessik;
using DataModel::Controls::CParamViewerConfig;
using DataModel::Objects::CParamInfo;

namespace {

// The numbers are passed to CParamInfo as its type, so they must keep matching the codes it
// understands.
enum Kind
{
    kBoolean = 0,
    kInteger = 1,
    kContinuous = 2,
    kTwoState = 3
};

// One row of the mapping table. The query receives a newly bound configuration, may change its
// settings first, and returns a double, so counts and positions share one comparison.
struct Case
{
    const char* name;
    int type;
    double min;
    double max;
    std::function<double(CParamViewerConfig&)> query;
    double expected;
};

// Counts each event of a configuration in the order they fire.
struct EventLog
{
    // The specific events and the general one feed a single list, which makes their relative order
    // visible. The listeners refer back to this object, so it must stay where it was built.
    explicit EventLog(CParamViewerConfig& config)
    {
        Add(config.GetReverseChangedEvent(), "reverse");
        Add(config.GetZoomChangedEvent(), "zoom");
        Add(config.GetZoomPositionChangedEvent(), "zoom position");
        Add(config.GetChangedEvent(), "changed");
        Add(config.GetParamRangeChangedEvent(), "range");
    }
    void Add(Core::IEventProvider& event, std::string name)
    {
        // Each listener has its own heap allocation, so the vector can grow without moving an
        // object that an event refers to.
        listeners.push_back(std::make_unique<Listener>(*this, std::move(name)));
        event.AddListener(*listeners.back());
    }
    struct Listener : Core::INotify
    {
        Listener(EventLog& l, std::string n) : log(l), name(std::move(n)) {}
        void Notify() override { log.fired.push_back(name); }
        EventLog& log;
        std::string name;
    };
    std::vector<std::unique_ptr<Listener>> listeners;
    std::vector<std::string> fired;
};

// Zoom 2 at zoom position 0.5.
CParamViewerConfig& Zoomed(CParamViewerConfig& config)
{
    // Zoom 2 shows half the range. The window starts at 0.5 * (1 - 1/2) = 0.25 and ends at 0.75,
    // and a value v maps to (v - 0.25) * 2. Value 0.1 therefore gives -0.3 before clamping.
    config.SetZoom(2);
    config.SetZoomPosition(0.5);
    return config;
}

// 11 positions refined by zoom 5 on base 2.
CParamViewerConfig& Refined(CParamViewerConfig& config)
{
    // The multiplier is the largest power of the base that does not exceed the zoom: 4 for base 2
    // and zoom 5. The 10 intervals become 40, giving 41 positions, and a fifth of them, 8
    // intervals or 9 positions, are visible.
    config.SetPositionsCount(11);
    config.SetZoomRefinesPositions(true);
    config.SetZoomPositionsBase(2);
    config.SetZoom(5);
    return config;
}

} // namespace

// Positions and values are checked in both directions, with the ends and the halfway points
// included because rounding and clamping show there.
TEST(ParamViewerConfigTest, EdgeValues)
{
    const std::vector<Case> cases = {
        {"boolean 0.3 shows at 0", kBoolean, 0, 1, [](auto& c) { return c.ValueToPosition(0.3, true); }, 0},
        {"boolean 0.6 shows at 1", kBoolean, 0, 1, [](auto& c) { return c.ValueToPosition(0.6, true); }, 1},
        {"boolean position 0.4 is 0", kBoolean, 0, 1, [](auto& c) { return c.PositionToValue(0.4); }, 0},
        {"boolean position 0.6 is 1", kBoolean, 0, 1, [](auto& c) { return c.PositionToValue(0.6); }, 1},
        {"boolean has 2 positions", kBoolean, 0, 1, [](auto& c) { return c.GetPositionsCount(); }, 2},
        {"two-state top is the maximum", kTwoState, -1, 1, [](auto& c) { return c.PositionToValue(1); }, 1},
        {"two-state bottom is the minimum", kTwoState, -1, 1, [](auto& c) { return c.PositionToValue(0); }, -1},
        {"two-state 1..3 low snaps to 1", kTwoState, 1, 3, [](auto& c) { return c.PositionToValue(0.25); }, 1},
        {"two-state 1..3 high snaps to 3", kTwoState, 1, 3, [](auto& c) { return c.PositionToValue(0.75); }, 3},
        {"integer has 11 positions", kInteger, 0, 10, [](auto& c) { return c.GetPositionsCount(); }, 11},
        {"integer 0.34 is 3", kInteger, 0, 10, [](auto& c) { return c.PositionToValue(0.34); }, 3},
        {"integer 5 positions, 0.25 rounds 2.5 up", kInteger, 0, 10,
         [](auto& c) {
             // Five positions on 0..10 are 2.5 apart, so most of them fall between integers and
             // the value is rounded after the position is mapped. That 2.5 becomes 3 rules out
             // rounding halves to the even number.
             c.SetPositionsCount(5);
             return c.PositionToValue(0.25);
         },
         3},
        {"integer 5 positions, 0.75 rounds 7.5 up", kInteger, 0, 10,
         [](auto& c) {
             c.SetPositionsCount(5);
             return c.PositionToValue(0.75);
         },
         8},
        {"integer count 20 stores 11", kInteger, 0, 10,
         [](auto& c) {
             // An integer range cannot have more positions than it has values, so the request is
             // capped at 10 - 0 + 1 = 11.
             c.SetPositionsCount(20);
             return c.GetPositionsCount();
         },
         11},
        {"integer count -7 stores the natural count", kInteger, 0, 10,
         [](auto& c) {
             // A negative count asks for the kind's own count. For an integer that is one position
             // per value, while a continuous parameter gets -1, meaning no grid.
             c.SetPositionsCount(-7);
             return c.GetPositionsCount();
         },
         11},
        {"continuous count 0 stores 1", kContinuous, 0, 1,
         [](auto& c) {
             // Zero is raised to 1, unlike a negative count, which removes the grid.
             c.SetPositionsCount(0);
             return c.GetPositionsCount();
         },
         1},
        {"one position shows everything at 0", kContinuous, 0, 1,
         [](auto& c) {
             // A single position leaves no interval to divide by, so every value is shown at 0.
             c.SetPositionsCount(0);
             return c.ValueToPosition(0.7, true);
         },
         0},
        {"continuous count -7 stores -1", kContinuous, 0, 1,
         [](auto& c) {
             // A grid of 5 is set first so that the negative count has something to undo. It is
             // stored as -1, whatever negative number was passed.
             c.SetPositionsCount(5);
             c.SetPositionsCount(-7);
             return c.GetPositionsCount();
         },
         -1},
        {"zoom 2 at 0.5: 0.25 at the start", kContinuous, 0, 1,
         [](auto& c) { return Zoomed(c).ValueToPosition(0.25, true); }, 0},
        {"zoom 2 at 0.5: 0.5 in the middle", kContinuous, 0, 1,
         [](auto& c) { return Zoomed(c).ValueToPosition(0.5, true); }, 0.5},
        {"zoom 2 at 0.5: 0.75 at the end", kContinuous, 0, 1,
         [](auto& c) { return Zoomed(c).ValueToPosition(0.75, true); }, 1},
        {"zoom 2 at 0.5: 0.1 unclamped", kContinuous, 0, 1,
         [](auto& c) { return Zoomed(c).ValueToPosition(0.1, false); }, -0.3},
        {"zoom 2 at 0.5: 0.1 clamped", kContinuous, 0, 1, [](auto& c) { return Zoomed(c).ValueToPosition(0.1, true); },
         0},
        {"zoom 2 at 0.5: position 1 back to 0.75", kContinuous, 0, 1,
         [](auto& c) { return Zoomed(c).PositionToValue(1); }, 0.75},
        {"zoom 0.5 stores 1", kContinuous, 0, 1,
         [](auto& c) {
             // Zoom cannot go below 1, where the whole range is already visible.
             c.SetZoom(0.5);
             return c.GetZoom();
         },
         1},
        {"refinement base 2 zoom 5: multiplier 4", kContinuous, 0, 1,
         [](auto& c) { return Refined(c).GetZoomMultiplier(); }, 4},
        {"refinement base 2 zoom 5: 41 positions", kContinuous, 0, 1,
         [](auto& c) { return Refined(c).GetEffectivePositionsCount(); }, 41},
        {"refinement base 2 zoom 5: 9 visible", kContinuous, 0, 1,
         [](auto& c) { return Refined(c).GetVisiblePositionsCount(); }, 9},
        {"refinement base 1 zoom 2.7: multiplier 2", kContinuous, 0, 1,
         [](auto& c) {
             // Base 1 has no growing powers to choose from, so the multiplier is the whole part of
             // the zoom: 2.7 gives 2.
             c.SetZoomRefinesPositions(true);
             c.SetZoom(2.7);
             return c.GetZoomMultiplier();
         },
         2},
        {"refinement capped at 3", kContinuous, 0, 1,
         [](auto& c) {
             c.SetZoomRefinesPositions(true);
             c.SetZoomPositionsBase(2);
             // Zoom 5 on base 2 alone gives 4. The cap cuts that to exactly 3 and does not fall
             // back to 2, the next lower power.
             c.SetMaxPositionsFactor(3);
             c.SetZoom(5);
             return c.GetZoomMultiplier();
         },
         3},
        {"reversed minimum at 1", kContinuous, 2, 4,
         [](auto& c) {
             // Reversal mirrors the position, 1 - (v - 2) / 2 on this range, so value 2 lands on 1
             // and value 4 on 0.
             c.SetReverse(true);
             return c.ValueToPosition(2, true);
         },
         1},
        {"reversed maximum at 0", kContinuous, 2, 4,
         [](auto& c) {
             c.SetReverse(true);
             return c.ValueToPosition(4, true);
         },
         0},
        {"reversed range starts at 0", kContinuous, 2, 4,
         [](auto& c) {
             // The range start does not follow the mirrored minimum: it stays at 0 although value
             // 2 itself now shows at 1.
             c.SetReverse(true);
             return c.GetRangeStartPosition(true);
         },
         0},
        {"reversed position 0.25 is 3.5", kContinuous, 2, 4,
         [](auto& c) {
             // The position is mirrored before it is mapped: 1 - 0.25 = 0.75, and 2 + 0.75 * 2 =
             // 3.5.
             c.SetReverse(true);
             return c.PositionToValue(0.25);
         },
         3.5},
        {"log 20..20000: 2000 at 2/3", kContinuous, 20, 20000,
         [](auto& c) {
             // From 20 to 20000 is three decades and 2000 lies two decades up, hence 2/3.
             c.SetLogScale(true);
             return c.ValueToPosition(2000, true);
         },
         2.0 / 3.0},
        {"log 20..20000: 2/3 is 2000", kContinuous, 20, 20000,
         [](auto& c) {
             c.SetLogScale(true);
             return c.PositionToValue(2.0 / 3.0);
         },
         2000},
        // A range across 0 has no logarithm: linear, never not-a-number.
        {"log across 0 stays linear", kContinuous, -10, 10,
         [](auto& c) {
             // The linear answer is (5 + 10) / 20 = 0.75.
             c.SetLogScale(true);
             return c.ValueToPosition(5, false);
         },
         0.75},
        {"log across 0 back to a value", kContinuous, -10, 10,
         [](auto& c) {
             c.SetLogScale(true);
             return c.PositionToValue(0.25);
         },
         -5},
        {"log from 0 stays linear", kContinuous, 0, 100,
         [](auto& c) {
             // A minimum of 0 has no finite logarithm either, so the middle of the range is 50, as
             // without the log scale.
             c.SetLogScale(true);
             return c.PositionToValue(0.5);
         },
         50},
        // Any curve's pair is inverse: a value comes back from its position.
        {"curve 0 round trip", kContinuous, 0, 1,
         [](auto& c) {
             // The test fixes no position for the curve itself, only that the two directions undo
             // each other. The position is left unclamped so that clamping cannot hide a mismatch.
             c.SetResponseCurve(0);
             return c.PositionToValue(c.ValueToPosition(0.3, false));
         },
         0.3},
        {"zero-width range shows at 0", kContinuous, 3, 3, [](auto& c) { return c.ValueToPosition(3, false); }, 0},
    };
    for (const Case& c : cases) {
        // The description is built before the configuration that points to it, and so outlives it.
        // A new pair for each case keeps one query's settings out of the next.
        CParamInfo info(c.type, c.min, c.max, c.min);
        CParamViewerConfig config(&info);
        const double actual = c.query(config);
        EXPECT_TRUE(std::isfinite(actual)) << c.name;
        EXPECT_NEAR(actual, c.expected, 1e-9) << c.name;
    }
}

// Without a description there is no range to map, so positions and values are answered with 0,
// even for a value as far out as 12. The count is -1, as for a continuous parameter without a
// grid.
TEST(ParamViewerConfigTest, UnboundAnswersZero)
{
    CParamViewerConfig config(nullptr);
    EXPECT_EQ(config.PositionToValue(0.7), 0);
    EXPECT_EQ(config.GetDefaultValuePosition(false), 0);
    EXPECT_EQ(config.GetRangeEndPosition(false), 0);
    EXPECT_EQ(config.ValueToPosition(12, false), 0);
    EXPECT_EQ(config.GetPositionsCount(), -1);
}

// A setter fires its specific event first and the general "changed" after it. The log is cleared
// between steps so that each comparison sees the events of its own step alone.
TEST(ParamViewerConfigTest, EventsFireInOrderAndOnlyOnChange)
{
    CParamInfo info(kContinuous, 0, 1, 0);
    CParamViewerConfig config(&info);
    EventLog log(config);
    using Fired = std::vector<std::string>;

    config.SetReverse(true);
    EXPECT_EQ(log.fired, (Fired{"reverse", "changed"}));
    log.fired.clear();
    config.SetReverse(true);
    EXPECT_TRUE(log.fired.empty());

    // The request differs from the stored zoom, so it notifies though the stored value stays 1.
    config.SetZoom(0.5);
    EXPECT_EQ(log.fired, (Fired{"zoom", "changed"}));
    EXPECT_EQ(config.GetZoom(), 1);
    log.fired.clear();
    config.SetZoomPosition(0.3);
    EXPECT_EQ(log.fired, (Fired{"zoom position", "changed"}));
    log.fired.clear();

    // The count has no event of its own, so a new count fires just "changed". Storing the same
    // count again fires nothing.
    config.SetPositionsCount(5);
    config.SetPositionsCount(5);
    EXPECT_EQ(log.fired, (Fired{"changed"}));
    log.fired.clear();

    // Binding reads the description first, then announces the range.
    CParamInfo other(kInteger, 0, 4, 0);
    config.SetParamInfo(&other);
    EXPECT_EQ(log.fired, (Fired{"changed", "range"}));
    log.fired.clear();
    // Unbinding is silent and keeps what was read from the last description: its range 0..4 and
    // its 5 positions.
    config.SetParamInfo(nullptr);
    EXPECT_TRUE(log.fired.empty());
    // Value 3 on 0..4 is 0.75, and reversed it is 0.25. The zoom position 0.3 set earlier plays no
    // part, because at zoom 1 the window starts at 0.3 * (1 - 1/1) = 0.
    EXPECT_EQ(config.GetPositionsCount(), 5);
    // The cached range of the last description, still reversed.
    EXPECT_NEAR(config.ValueToPosition(3, false), 0.25, 1e-12);

    // Changes of a description no longer bound reach nothing.
    other.SetMax(8);
    EXPECT_TRUE(log.fired.empty());
}

// Any of the description changes made here resets an integer's count to its natural one, even a
// new default that leaves the range alone. A continuous parameter has no natural count to return
// to, so its chosen grid of 5 survives.
TEST(ParamViewerConfigTest, DescriptionChangesRestoreDiscreteCountsOnly)
{
    CParamInfo integer(kInteger, 0, 10, 0);
    CParamViewerConfig discrete(&integer);
    discrete.SetPositionsCount(5);
    integer.SetDefault(3);
    EXPECT_EQ(discrete.GetPositionsCount(), 11);
    integer.SetMax(20);
    // The new maximum gives 20 - 0 + 1 = 21 positions. It also moves the mapping, so value 10 is
    // now in the middle.
    EXPECT_EQ(discrete.GetPositionsCount(), 21);
    EXPECT_NEAR(discrete.ValueToPosition(10, true), 0.5, 1e-12);

    CParamInfo real(kContinuous, 0, 1, 0);
    CParamViewerConfig continuous(&real);
    continuous.SetPositionsCount(5);
    real.SetDefault(0.5);
    EXPECT_EQ(continuous.GetPositionsCount(), 5);
}
