/*
 * Checks the text proxies that follow their source by timer. A change in the source is only noted,
 * and the next tick announces it and lets the following read fetch a new copy. The source here is
 * a factory that counts its copies, which shows when the proxy really fetches. Ticks are triggered
 * by hand through the recording provider, so no test waits for real time.
 */
#include "datamodel/proxies/CaptureObjectTimerProxy.h"

#include "core/CStringUtils.h"
#include "datamodel/proxies/ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik;
using namespace Tessik::DataModel;
using TessikTest::CCountingListener;

namespace {

// A text factory that counts the copies it hands out.
class CTextFactory : public virtual TICaptureObjectFactory<const char*, Objects::IConstStringInfo>
{
public:
    // The caller owns the returned duplicate. The counter is mutable because creating a copy is a
    // const operation.
    char* CreateValue() const override
    {
        ++copies;
        return Core::StrDuplicate(text.c_str());
    }
    // Notifies on every write, even of an equal text, so the proxy alone is responsible for
    // merging bursts.
    void SetValue(const char* value) override
    {
        text = value;
        changed.Notify();
    }
    bool SetValueAsText(const char* value) override
    {
        // Going through SetValue makes a typed text notify exactly like a direct write.
        SetValue(value);
        return true;
    }
    const Objects::IConstStringInfo& GetInfo() const override { return info; }
    // Not counted in copies, which tracks CreateValue alone.
    char* GetValueAsText() const override { return Core::StrDuplicate(text.c_str()); }
    Core::IEventProvider& GetValueChangedEvent() const override { return changed; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return capture.GetBeginCaptureEvent(); }
    Core::IEventProvider& GetEndCaptureEvent() const override { return capture.GetEndCaptureEvent(); }
    bool IsCaptured() const override { return capture.IsCaptured(); }
    void BeginCapture() override { capture.BeginCapture(); }
    void EndCapture() override { capture.EndCapture(); }

    std::string text = "first";
    mutable int copies = 0;
    mutable Core::CEventProvider changed;
    Core::CCapture capture;
    Objects::CStringInfo info{"label"};
};

struct TextTimerProxyFixture : ::testing::Test
{
    CTextFactory source;
    TessikTest::CRecordingTimerProvider timers;
};

} // namespace

TEST_F(TextTimerProxyFixture, CopyIsFetchedOnReadAndKeptUntilATickAfterAChange)
{
    CConstCaptureStringTimerProxy proxy(&source, &timers);
    // Construction fetches nothing; the first read does.
    EXPECT_EQ(source.copies, 0);
    const char* first = proxy.GetValue();
    EXPECT_STREQ(first, "first");
    // The same pointer, not just the same text, shows that the second read reused the copy.
    EXPECT_EQ(proxy.GetValue(), first);
    EXPECT_EQ(source.copies, 1);
    EXPECT_STREQ(proxy.GetInfo().GetName(), "label");

    CCountingListener changed(proxy.GetValueChangedEvent());
    // The last round has i = 99, which is odd, so the text ends as "first" again. The tick still
    // announces one change, because it goes by the report and does not compare texts.
    for (int i = 0; i < 100; ++i)
        source.SetValue(i % 2 == 0 ? "second" : "first");
    EXPECT_STREQ(proxy.GetValue(), "first"); // not refreshed before the tick
    timers.TickAll();
    timers.TickAll();
    EXPECT_EQ(changed.count, 1);
    EXPECT_STREQ(proxy.GetValue(), "first");
    // One copy from before the burst and one after the tick: the hundred writes cost a single
    // fetch.
    EXPECT_EQ(source.copies, 2);
}

TEST_F(TextTimerProxyFixture, CaptureIsRelayedWhileUpdatesAreDisabled)
{
    CConstCaptureStringTimerProxy proxy(&source, &timers);
    CCountingListener begun(proxy.GetBeginCaptureEvent());
    CCountingListener changed(proxy.GetValueChangedEvent());
    proxy.SetUpdatesEnabled(false);
    source.BeginCapture();
    source.SetValue("x");
    timers.TickAll();
    // Disabling updates holds back the value but not the capture state. The parameter's timer
    // proxy differs here and holds back both.
    EXPECT_EQ(begun.count, 1);
    EXPECT_EQ(changed.count, 0);
    proxy.SetUpdatesEnabled(true);
    timers.TickAll();
    // The change made while updates were off was kept, and the first tick after enabling delivers
    // it.
    EXPECT_EQ(changed.count, 1);
    EXPECT_STREQ(proxy.GetValue(), "x");
}

TEST_F(TextTimerProxyFixture, PausedProxyDoesNotTick)
{
    CConstCaptureStringTimerProxy proxy(&source, &timers);
    CCountingListener changed(proxy.GetValueChangedEvent());
    proxy.SetPaused(true);
    // The source still reports to a paused proxy, so this change is not lost, only delayed until a
    // tick after resuming.
    source.SetValue("y");
    timers.TickAll();
    EXPECT_EQ(changed.count, 0);
    proxy.SetPaused(false);
    timers.TickAll();
    EXPECT_EQ(changed.count, 1);
}

TEST_F(TextTimerProxyFixture, WritesAnnounceTheNewCopyOnceAtOnce)
{
    CCaptureStringTimerProxy proxy(&source, &timers);
    CCountingListener changed(proxy.GetValueChangedEvent());
    CCountingListener begun(proxy.GetBeginCaptureEvent());
    proxy.SetValue("written");
    EXPECT_EQ(source.text, "written");
    EXPECT_EQ(changed.count, 1);
    EXPECT_STREQ(proxy.GetValue(), "written");
    timers.TickAll();
    // The write was announced at once, so the tick must not announce the source's own report of it
    // again.
    EXPECT_EQ(changed.count, 1);
    EXPECT_TRUE(proxy.SetValueAsText("typed"));
    EXPECT_STREQ(proxy.GetValue(), "typed");
    EXPECT_EQ(changed.count, 2);
    proxy.BeginCapture();
    timers.TickAll();
    EXPECT_EQ(begun.count, 1);
    EXPECT_TRUE(source.IsCaptured());
}
