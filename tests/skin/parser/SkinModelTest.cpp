/*
 * Exposes objects in a skin model under textual identifiers and checks which entries appear, what
 * they do and when they are destroyed. A table of object kinds drives the first two tests, which
 * compare the published identifiers with sorted lists, without and then with a filter. The later
 * tests each build a fixture, expose their own objects, act on the entries found by identifier and
 * read the effect on those objects. Objects passed with 0 stay with the test; those passed with 1
 * are left for the model to destroy.
 */
#include "skin/parser/SkinModel.h"

#include "datamodel/Listeners.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "skin/parser/DerivedObject.h"
#include "skin/parser/SkinModelCollections.h"
#include "skin/parser/SkinModelFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::DataModel::Objects;
using AppEngine::CSkinModel;
using AppEngine::CSkinModelExposure;
using Tests::CCountingListener;
using Tests::CScopedListener;
using Tests::CSkinModelFixture;
using Tests::TCounted;

namespace {

using Ids = std::vector<std::string>;
using Filter = const AppEngine::ISkinModelExposure*;

// Notifies its listeners on every SetCount, even when the value stays the same, and counts
// disconnects so that a test can tell one call from two.
class CTestCollection : public virtual DataModel::ICollection, public virtual AppEngine::ICollectionChangedEventProvider
{
public:
    int GetCount() const override { return count; }
    void SetCount(int value) override
    {
        count = value;
        changed.Notify();
    }
    void Disconnect() override { ++disconnects; }
    Core::IEventProvider& GetChangedEvent() const override { return changed; }

    int count = 0;
    int disconnects = 0;
    // Mutable because the const GetChangedEvent hands out a non-const reference to it.
    mutable Core::CEventProvider changed;
};

// Counts the pause calls besides keeping the last value, since a flag that is still false cannot
// tell "never called" from "called with false".
class CCountedDisconnect : public virtual DataModel::IDisconnectAndPause
{
public:
    void Disconnect() override { ++disconnects; }
    void Pause(bool value) override
    {
        paused = value;
        ++pauses;
    }
    int disconnects = 0;
    int pauses = 0;
    bool paused = false;
};

// A parameter seen through its proxy interface, counting the update calls of the model.
class CFakeParamProxy : public CCaptureParam, public virtual AppEngine::CParamForms::Proxy
{
public:
    void Update() override { ++updates; }
    void SetUpdatesEnabled(bool enabled) override { updatesEnabled = enabled; }
    int updates = 0;
    bool updatesEnabled = true;
};

// Keeps the suffixes in the order given, so the result is not sorted until it has gone through
// Join.
Ids WithSuffixes(const std::string& id, std::initializer_list<const char*> suffixes)
{
    Ids ids;
    for (const char* suffix : suffixes)
        ids.push_back(id + suffix);
    return ids;
}

// Sorts the merged list so that it can be compared with the fixture's identifiers by plain vector
// equality. Duplicates are kept and would make that comparison fail.
Ids Join(std::initializer_list<Ids> parts)
{
    Ids all;
    for (const Ids& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    std::sort(all.begin(), all.end());
    return all;
}

// Each derived object with its ".value_changed".
Ids Valued(const std::string& id, std::initializer_list<const char*> suffixes)
{
    // For "x" with {"", ".min"} this gives x, x.value_changed, x.min and x.min.value_changed, in
    // that order.
    Ids ids;
    for (const char* suffix : suffixes) {
        ids.push_back(id + suffix);
        ids.push_back(id + suffix + ".value_changed");
    }
    return ids;
}

// Eleven valued suffixes give 22 identifiers, and "x.info" makes 23. It stands apart because a
// description has no ".value_changed" entry.
const Ids kConstParam =
    Join({Valued("x", {"", ".default", ".min", ".max", ".unit", ".name", ".capturing", ".text_value",
                       ".text_value.length", ".text_value.default", ".text_value.capturing"}),
          {"x.info"}});
// Built without Valued because these are actions, which get no ".value_changed" of their own.
const Ids kGestures = WithSuffixes("x", {".BeginCapture", ".EndCapture", ".ResetValue"});
// This list is in suffix order, not sorted, so the table passes it through Join even where nothing
// is added to it. The same goes for kPlain.
const Ids kConstString = Valued("x", {"", ".length", ".default", ".capturing"});
const Ids kConstCurve = Join({Valued("x", {"", ".capturing"}), {"x.x_info", "x.y_info"}});
const Ids kPlain = Valued("x", {"", ".capturing"});

// One row of the table. The function creates a new object on each call and passes 1 with it, so a
// row can be run again and again in separate models.
struct KindCase
{
    const char* name;
    std::function<bool(CSkinModel&, Filter)> expose;
    // Must be sorted, since the tests compare it as it stands.
    Ids expected;
};

const std::vector<KindCase>& KindCases()
{
    // Built on the first call, from inside a test, when the identifier lists above are already
    // initialised. The read-only rows pass the same concrete classes as the writable ones and
    // differ by losing the gesture actions. An action has no "x.value_changed", so its bare "x" is
    // listed outside Valued.
    static const std::vector<KindCase> cases = {
        {"param",
         [](CSkinModel& m, Filter u) {
             // The cast passes the object as the plain interface, while the next row passes the
             // concrete class. Both have to publish the same identifiers.
             return m.ExposeParam("x", static_cast<TICaptureParam*>(new CCaptureParam), u, 1);
         },
         Join({kConstParam, kGestures})},
        {"editable param", [](CSkinModel& m, Filter u) { return m.ExposeParam("x", new CCaptureParam, u, 1); },
         Join({kConstParam, kGestures})},
        {"read-only param",
         [](CSkinModel& m, Filter u) {
             // The object could be written to, but it is handed over as a const interface, so no
             // capture or reset action may appear.
             return m.ExposeConstParam("x", static_cast<TIConstCaptureParam*>(new CCaptureParam), u, 1);
         },
         kConstParam},
        {"string", [](CSkinModel& m, Filter u) { return m.ExposeString("x", new CCaptureString("a"), u, 1); },
         Join({kConstString, kGestures})},
        {"read-only string",
         [](CSkinModel& m, Filter u) {
             return m.ExposeConstString("x", static_cast<TIConstCaptureString*>(new CCaptureString), u, 1);
         },
         Join({kConstString})},
        {"curve", [](CSkinModel& m, Filter u) { return m.ExposeCurve("x", new CCaptureCurve, u, 1); },
         Join({kConstCurve, kGestures})},
        {"read-only curve",
         [](CSkinModel& m, Filter u) {
             return m.ExposeConstCurve("x", static_cast<TIConstCaptureCurve*>(new CCaptureCurve), u, 1);
         },
         Join({kConstCurve})},
        {"surface", [](CSkinModel& m, Filter u) { return m.ExposeSurface("x", new CCaptureSurface, u, 1); },
         Join({kConstCurve, kGestures, {"x.z_info"}})},
        {"read-only surface",
         [](CSkinModel& m, Filter u) {
             return m.ExposeConstSurface("x", static_cast<TIConstCaptureSurface*>(new CCaptureSurface), u, 1);
         },
         Join({kConstCurve, {"x.z_info"}})},
        {"custom property",
         [](CSkinModel& m, Filter u) { return m.ExposeCustomProperty("x", new CCaptureCustomProperty, u, 1); },
         Join({kPlain, kGestures})},
        {"read-only custom property",
         [](CSkinModel& m, Filter u) {
             return m.ExposeConstCustomProperty(
                 "x", static_cast<TIConstCaptureCustomProperty*>(new CCaptureCustomProperty), u, 1);
         },
         Join({kPlain})},
        {"group", [](CSkinModel& m, Filter u) { return m.ExposeObjectsGroup("x", new CObjectsGroup, u, 1); },
         Join({kPlain, kGestures})},
        {"read-only group",
         [](CSkinModel& m, Filter u) { return m.ExposeConstObjectsGroup("x", new CObjectsGroup, u, 1); },
         Join({kPlain})},
        {"action", [](CSkinModel& m, Filter u) { return m.ExposeAction("x", new CAction, u, 1); },
         Join({{"x"}, Valued("x", {".running", ".name"})})},
        {"collection",
         [](CSkinModel& m, Filter u) { return m.ExposeCollection("x", new CTestCollection, u, 1); },
         {"x"}},
        {"event",
         [](CSkinModel& m, Filter u) { return m.ExposeEventProvider("x", new Core::CEventProvider, u, 1); },
         {"x"}},
    };
    return cases;
}

} // namespace

TEST(SkinModel, PublishesEveryKindWithItsDerivedObjects)
{
    for (const KindCase& c : KindCases()) {
        CSkinModelFixture f;
        // A null filter means that nothing is held back.
        EXPECT_TRUE(c.expose(f.model, nullptr)) << c.name;
        EXPECT_EQ(f.Ids(), c.expected) << c.name;
        // An empty log also shows that the derived identifiers of one object do not clash with
        // each other.
        EXPECT_TRUE(f.log.messages.empty()) << c.name;
    }
}

// Whatever one identifier a skin uses, exactly the published identifiers the used set holds are created.
TEST(SkinModel, AFilterCreatesOnlyTheUsedIdentifiers)
{
    for (const KindCase& c : KindCases())
        for (const std::string& id : c.expected) {
            // With true, using a dotted identifier also lets through the objects on the way to it:
            // "x.meta.color.length" brings "x" and "x.meta.color" in the metadata test. With
            // false, "gain.info" comes alone. The expected list is therefore worked out with
            // IsExposed instead of being just the one identifier.
            CSkinModelExposure used(true);
            used.ExposeObjects(id.c_str());
            Ids expected;
            // Copying keeps the sorted order, so no second sort is needed.
            std::copy_if(c.expected.begin(), c.expected.end(), std::back_inserter(expected),
                         [&](const std::string& each) { return used.IsExposed(each.c_str()); });
            CSkinModelFixture f;
            // Exposing still succeeds when the filter holds back part of the entries.
            EXPECT_TRUE(c.expose(f.model, &used)) << c.name << " " << id;
            EXPECT_EQ(f.Ids(), expected) << c.name << " " << id;
        }
}

namespace {

// Adds a refresh time to the counting proxy. It starts at 40 so that a write of 100 through the
// model can be seen.
class CTimerParamProxy : public CFakeParamProxy, public virtual AppEngine::CParamForms::TimerProxy
{
public:
    void SetRefreshTime(int milliseconds) override { refresh = milliseconds; }
    int GetRefreshTime() const override { return refresh; }
    int refresh = 40;
};

// Accepts every load and build request without doing anything. It reports its destruction through
// a counter held by reference, which can still be read once the engine is gone; the owner of that
// counter must outlive it.
class CFakeEngine : public virtual AppEngine::IAppScriptEngine
{
public:
    explicit CFakeEngine(int& destroyed) : m_destroyed(destroyed) {}
    ~CFakeEngine() override { ++m_destroyed; }
    bool LoadScriptFile(const char*, Core::IMessageLog*) override { return true; }
    bool LoadScriptText(const char*, const char*, Core::IMessageLog*, int) override { return true; }
    bool RequireAPI(const char*) override { return true; }
    Core::ICommand* CreateScriptCommand(const char*, const char*, const char*, int) override { return nullptr; }
    bool CompileScripts(Core::IMessageLog*) override { return true; }
    bool DeclareObjectClass(const char*, const char*) override { return true; }
    bool PreCompileScriptModel(Runtime::IConstDynamicObjectsDictionary&, Core::IMessageLog*) override { return true; }
    bool BuildScriptModel(Runtime::IConstDynamicObjectsDictionary&, Core::IMessageLog*) override { return true; }
    void Disconnect() override { ++disconnects; }
    int disconnects = 0;

private:
    int& m_destroyed;
};

// Counts every request, including those it answers with null because fail is set. The settings
// pointer must not be null, as it is dereferenced unchecked.
class CFakeEngineFactory : public virtual AppEngine::IAppScriptEngineFactory
{
public:
    AppEngine::IAppScriptEngine* Create(const AppEngine::ScriptEngineSettings* settings) override
    {
        ++calls;
        // Copied, so that a test can look at the settings after the call has returned.
        last = *settings;
        return fail ? nullptr : new CFakeEngine(destroyed);
    }
    bool fail = false;
    int calls = 0;
    int destroyed = 0;
    AppEngine::ScriptEngineSettings last;
};

// A failed assertion here ends only this helper. The calling test goes on, with the failure
// recorded.
void Execute(CSkinModelFixture& f, const char* id)
{
    auto* action = f.FindAs<IConstAction>(id);
    ASSERT_NE(action, nullptr) << id;
    action->Execute();
}

std::string TextOf(const TIConstCaptureParam& param)
{
    // The text arrives as an array that the caller has to free, hence the array form of
    // unique_ptr.
    std::unique_ptr<char[]> text{param.GetValueAsText()};
    return text.get();
}

} // namespace

TEST(SkinModel, ATakenIdentifierIsRefusedLoggedAndItsOwnedObjectStillDestroyed)
{
    using CCountedParam = TCounted<CCaptureParam>;
    // The counter is shared by all objects of the type, so it is set back before use.
    CCountedParam::destroyed = 0;
    // Declared outside the fixture's block so that it outlives the model, which does not own it.
    CCaptureParam first;
    {
        CSkinModelFixture f;
        EXPECT_TRUE(f.model.ExposeParam("gain", &first, nullptr, 0));
        const std::size_t before = f.Ids().size();
        // The refused object still passes to the model. It is not destroyed on refusal but kept
        // until Clear, which is why the counter goes from 0 to 1 only there.
        EXPECT_FALSE(f.model.ExposeParam("gain", new CCountedParam, nullptr, 1));
        // One message for the whole call, although the derived identifiers of "gain" are taken as
        // well.
        ASSERT_EQ(f.log.messages.size(), 1u);
        EXPECT_EQ(f.log.messages[0].first, Core::IMessageLog::Error);
        EXPECT_EQ(f.log.messages[0].second, "'gain' : this object identifier already exists, use another identifier.");
        EXPECT_EQ(f.Ids().size(), before);
        EXPECT_EQ(f.FindAs<TICaptureParam>("gain"), static_cast<TICaptureParam*>(&first));
        EXPECT_EQ(CCountedParam::destroyed, 0);
        f.model.Clear();
        EXPECT_EQ(CCountedParam::destroyed, 1);

        // A cleared model takes the same identifiers again; a null log stops the reports.
        EXPECT_EQ(f.model.SetMessageLog(nullptr), &f.log);
        EXPECT_TRUE(f.model.ExposeParam("gain", &first, nullptr, 0));
        EXPECT_FALSE(f.model.ExposeParam("gain", &first, nullptr, 0));
        // Still one message: the second refusal came while no log was set.
        EXPECT_EQ(f.log.messages.size(), 1u);
    }
}

TEST(SkinModel, ATakenDerivedIdentifierKeepsTheEarlierObjectAndTheOthersAreMade)
{
    Core::CEventProvider earlier;
    CCaptureParam gain;
    CSkinModelFixture f;
    ASSERT_TRUE(f.model.ExposeEventProvider("gain.max", &earlier, nullptr, 0));
    // The result is false because one derived identifier was taken, yet "gain" and its other
    // derived objects are published all the same.
    EXPECT_FALSE(f.model.ExposeParam("gain", &gain, nullptr, 0));
    EXPECT_EQ(f.FindAs<Core::IEventProvider>("gain.max"), &earlier);
    // The identifier exists but still leads to the event, so asking for a parameter gives null.
    EXPECT_EQ(f.FindAs<TIConstCaptureParam>("gain.max"), nullptr);
    EXPECT_NE(f.FindAs<TIConstCaptureParam>("gain.min"), nullptr);
    EXPECT_NE(f.Find("gain.ResetValue"), nullptr);
    EXPECT_NE(f.Find("gain"), nullptr);
}

TEST(SkinModel, AFilterMayRefuseAnObjectButKeepItsDescription)
{
    CSkinModelExposure used(false);
    used.ExposeObjects("gain.info");
    CCaptureParam gain;
    gain.GetWritableInfo().SetMax(3);
    CSkinModelFixture f;
    // True although "gain" itself is not published: being filtered out is no failure.
    EXPECT_TRUE(f.model.ExposeParam("gain", &gain, &used, 0));
    EXPECT_EQ(f.Ids(), Ids{"gain.info"});
    const auto* info = f.FindAs<IConstParamInfo>("gain.info");
    ASSERT_NE(info, nullptr);
    // The entry is the parameter's own description, not a copy of it.
    EXPECT_EQ(info, &gain.GetInfo());
}

TEST(SkinModel, ProxiesAreUpdatedOnEnableAndOnlyWhenExposed)
{
    CFakeParamProxy shown;
    CFakeParamProxy hidden;
    CTimerParamProxy timed;
    CSkinModelExposure used(true);
    used.ExposeObjects("shown");
    used.ExposeObjects("timed");
    CSkinModelFixture f;
    // The cast picks the proxy interface, as the object is a plain capture parameter too.
    EXPECT_TRUE(f.model.ExposeParam("shown", static_cast<AppEngine::CParamForms::Proxy*>(&shown), &used, 0));
    EXPECT_TRUE(f.model.ExposeParam("hidden", static_cast<AppEngine::CParamForms::Proxy*>(&hidden), &used, 0));
    EXPECT_TRUE(f.model.ExposeParam("timed", static_cast<AppEngine::CParamForms::TimerProxy*>(&timed), &used, 0));
    // The refresh time is reached through the parameter's own identifier, and a write to it goes
    // on to the proxy.
    auto* refresh = f.FindAs<Core::IRefreshTime>("timed");
    ASSERT_NE(refresh, nullptr);
    refresh->SetRefreshTime(100);
    EXPECT_EQ(timed.refresh, 100);

    CScopedListener enabled(f.model.GetEnableChangedEvent());
    f.model.Enable(true);
    // The model is already enabled, so this second call raises no event and updates no proxy. The
    // counts below stay at 1.
    f.model.Enable(true);
    EXPECT_EQ(enabled.count, 1);
    EXPECT_EQ(shown.updates, 1);
    EXPECT_EQ(timed.updates, 1);
    EXPECT_EQ(hidden.updates, 0);

    f.model.SetProxyUpdatesEnabled(false);
    EXPECT_FALSE(shown.updatesEnabled);
    EXPECT_FALSE(timed.updatesEnabled);
    // The filter kept this proxy out, so the model never switches it and it keeps its initial
    // true.
    EXPECT_TRUE(hidden.updatesEnabled);
}

TEST(SkinModel, PausableLinksFollowTheEnabledStateAndAreDisconnected)
{
    CCountedDisconnect link;
    CCountedDisconnect late;
    CCountedDisconnect twice;
    CCountedDisconnect kept;
    CSkinModelFixture f;
    // The model starts disabled, so a link added now is paused at once.
    f.model.AddPausable(&link, 0);
    EXPECT_TRUE(link.paused);
    f.model.Enable(true);
    EXPECT_FALSE(link.paused);
    f.model.AddPausable(&late, 0);
    // Added to an enabled model, the link gets no call at all. The count is checked because paused
    // would be false either way.
    EXPECT_EQ(late.pauses, 0);
    f.model.Enable(false);
    EXPECT_TRUE(link.paused);
    EXPECT_TRUE(late.paused);

    f.model.AddDisconnectable(&twice, 0);
    f.model.AddDisconnectable(&kept, 0);
    f.model.AddDisconnectable(&twice, 0);
    // One removal takes out both entries of the link that was added twice, so the later Disconnect
    // does not reach it.
    f.model.RemoveDisconnectable(&twice);
    f.model.Disconnect();
    EXPECT_EQ(twice.disconnects, 0);
    EXPECT_EQ(kept.disconnects, 1);
    EXPECT_EQ(link.disconnects, 1);
    // Links are disconnected once: a second Disconnect finds none left to call, and the count
    // stays at 1.
    f.model.Disconnect();
    EXPECT_EQ(kept.disconnects, 1);
}

TEST(SkinModel, WrappersCollectionsAndGroupsAreDisconnectedWithTheModel)
{
    // Declared before the action, so the listener outlives the command that points to it.
    CCountingListener ran;
    CAction action(new Core::TCommand<CCountingListener>(&ran, &CCountingListener::Notify), true);
    CTestCollection collection;
    CSkinModelFixture f;
    EXPECT_TRUE(f.model.ExposeAction("play", &action, nullptr, 0));
    EXPECT_TRUE(f.model.ExposeCollection("items", &collection, nullptr, 0));
    Execute(f, "play");
    EXPECT_EQ(ran.count, 1);
    f.model.Disconnect();
    // Called on the object itself, not through the model. The model's Disconnect has cut the
    // action from its command, so the listener still counts 1.
    action.Execute();
    EXPECT_EQ(ran.count, 1);
    EXPECT_EQ(collection.disconnects, 1);
}

TEST(SkinModel, AnOwnedEventUnderATakenIdentifierIsDestroyedAtOnce)
{
    using CCountedEvent = TCounted<Core::CEventProvider>;
    CCountedEvent::destroyed = 0;
    Core::CEventProvider first;
    CSkinModelFixture f;
    EXPECT_TRUE(f.model.ExposeEventProvider("e", &first, nullptr, 0));
    EXPECT_FALSE(f.model.ExposeEventProvider("e", new CCountedEvent, nullptr, 1));
    // Unlike a refused parameter, which waits for Clear, a refused event is destroyed within the
    // call.
    EXPECT_EQ(CCountedEvent::destroyed, 1);
    EXPECT_TRUE(f.model.ExposeEventProvider("f", new CCountedEvent, nullptr, 1));
    // Removing an owned event destroys it too, which takes the count from 1 to 2.
    f.model.RemoveObject("f");
    EXPECT_EQ(CCountedEvent::destroyed, 2);
}

TEST(SkinModel, RemovingAnOwnedObjectDropsItsEntryButNotTheObject)
{
    using CCountedString = TCounted<CCaptureString>;
    CCountedString::destroyed = 0;
    CSkinModelFixture f;
    EXPECT_TRUE(f.model.ExposeString("title", new CCountedString("a"), nullptr, 1));
    f.model.RemoveObject("title");
    EXPECT_EQ(f.Find("title"), nullptr);
    // Removing an entry leaves the entries derived from it in place, and the owned string stays
    // alive beside them until Clear.
    EXPECT_NE(f.Find("title.length"), nullptr);
    EXPECT_EQ(CCountedString::destroyed, 0);
    f.model.Clear();
    EXPECT_EQ(CCountedString::destroyed, 1);
    EXPECT_TRUE(f.Ids().empty());
}

TEST(SkinModel, ValueChangedAndResetFollowTheObjectsOwnSetter)
{
    CCaptureParam gain;
    gain.GetWritableInfo().SetMax(1);
    gain.GetWritableInfo().SetDefault(0.5);
    gain.SetValue(0.2);
    CSkinModelFixture f;
    ASSERT_TRUE(f.model.ExposeParam("gain", &gain, nullptr, 0));
    auto* changed = f.FindAs<Core::IEventProvider>("gain.value_changed");
    ASSERT_NE(changed, nullptr);
    CScopedListener heard(*changed);
    // The first reset moves the value from 0.2 to 0.5 and raises one event. The second writes 0.5
    // over 0.5 and raises none.
    Execute(f, "gain.ResetValue");
    EXPECT_EQ(gain.GetValue(), 0.5);
    EXPECT_EQ(heard.count, 1);
    Execute(f, "gain.ResetValue");
    EXPECT_EQ(heard.count, 1);
    auto* reset = f.FindAs<IConstAction>("gain.ResetValue");
    EXPECT_STREQ(reset->GetInfo().GetName(), "Reset");
    EXPECT_STREQ(reset->GetInfo().GetComment(), "Reset To Default Value");
    EXPECT_EQ(f.Find("gain.ResetValue.value_changed"), nullptr);
}

TEST(SkinModel, ResettingAGroupResetsWritableMembersAndNestedGroups)
{
    Serialization::CModelValueSerializerFactory serializers;
    CCaptureParam inner;
    inner.GetWritableInfo().SetMax(10);
    inner.GetWritableInfo().SetDefault(4);
    inner.SetValue(7);
    CCaptureString text("changed");
    text.GetWritableInfo().SetDefault("start");
    CCaptureParam fixed;
    fixed.GetWritableInfo().SetMax(10);
    fixed.GetWritableInfo().SetDefault(2);
    fixed.SetValue(9);
    CObjectsGroup nested;
    // The groups receive raw pointers to these wrappers; the unique_ptr keeps the ownership.
    std::unique_ptr<Runtime::IDynamicObject> innerObject{serializers.CreateParamSerializer(&inner, false)};
    nested.AddObject("inner", innerObject.get());
    CObjectsGroup group;
    std::unique_ptr<Runtime::IDynamicObject> nestedObject{serializers.CreateGroupSerializer(&nested, false)};
    std::unique_ptr<Runtime::IDynamicObject> textObject{serializers.CreateStringSerializer(&text, false)};
    // Wrapped as a const parameter, so the reset has to pass over it: the value stays 9 although
    // the default is 2.
    std::unique_ptr<Runtime::IDynamicObject> fixedObject{serializers.CreateConstParamSerializer(&fixed, false)};
    group.AddObject("nested", nestedObject.get());
    group.AddObject("text", textObject.get());
    group.AddObject("fixed", fixedObject.get());

    CSkinModelFixture f;
    ASSERT_TRUE(f.model.ExposeObjectsGroup("g", &group, nullptr, 0));
    // One reset on the outer group goes down into the nested one: inner goes from 7 to 4 and text
    // from "changed" to "start".
    Execute(f, "g.ResetValue");
    EXPECT_EQ(inner.GetValue(), 4);
    EXPECT_STREQ(text.GetValue(), "start");
    EXPECT_EQ(fixed.GetValue(), 9);
    // Locals are destroyed in reverse order, so the wrappers go before the groups that point to
    // them. The model is cleared first and then the entries are taken out, so that neither keeps a
    // pointer to a destroyed wrapper.
    f.model.Clear();
    group.RemoveObject("nested");
    group.RemoveObject("text");
    group.RemoveObject("fixed");
    nested.RemoveObject("inner");
}

TEST(SkinModel, ReadOnlyRangeObjectsFollowTheValueButKeepTheirDescription)
{
    CCaptureParam gain;
    gain.GetWritableInfo().SetName("Gain");
    gain.GetWritableInfo().SetMax(20000);
    gain.GetWritableInfo().SetMin(20);
    CSkinModelFixture f;
    ASSERT_TRUE(f.model.ExposeConstParam("gain", static_cast<TIConstCaptureParam*>(&gain), nullptr, 0));
    auto* min = f.FindAs<TIConstCaptureParam>("gain.min");
    ASSERT_NE(min, nullptr);
    // The parameter was exposed as const, so its range objects cannot be written through the model
    // either.
    EXPECT_EQ(f.FindAs<TICaptureParam>("gain.min"), nullptr);
    EXPECT_EQ(min->GetValue(), 20);
    EXPECT_EQ(min->GetInfo().GetMin(), 20);
    // The range object's description is fixed when it is made: minimum, maximum and default all
    // equal the value it had then, here 20.
    EXPECT_EQ(min->GetInfo().GetMax(), 20);
    EXPECT_EQ(min->GetInfo().GetDefault(), 20);
    EXPECT_STREQ(min->GetInfo().GetName(), "Gain Min");
    auto* minChanged = f.FindAs<Core::IEventProvider>("gain.min.value_changed");
    CScopedListener heard(*minChanged);
    gain.GetWritableInfo().SetMin(10);
    EXPECT_EQ(min->GetValue(), 10);
    // After SetMin(10) the value follows to 10, but the description keeps the 20 from the time of
    // exposing.
    EXPECT_EQ(min->GetInfo().GetMin(), 20);
    EXPECT_EQ(heard.count, 1);
    EXPECT_EQ(f.FindAs<TIConstCaptureParam>("gain.max")->GetInfo().GetMin(), 20000);

    gain.GetWritableInfo().SetUnit("Hz");
    EXPECT_STREQ(f.FindAs<TIConstCaptureString>("gain.unit")->GetValue(), "Hz");
    EXPECT_STREQ(f.FindAs<TIConstCaptureString>("gain.name")->GetValue(), "Gain");
    EXPECT_STREQ(f.FindAs<TIConstCaptureString>("gain.name")->GetInfo().GetName(), "Gain Name");
}

TEST(SkinModel, WritableRangeObjectsWriteTheDescription)
{
    CCaptureParam gain;
    gain.GetWritableInfo().SetName("Gain");
    gain.GetWritableInfo().SetMax(100);
    CSkinModelFixture f;
    ASSERT_TRUE(f.model.ExposeParam("gain", &gain, nullptr, 0));
    auto* min = f.FindAs<TICaptureParam>("gain.min");
    ASSERT_NE(min, nullptr);
    // These are the lowest and highest finite doubles, so the description sets no practical limit
    // on what may be written as a new minimum.
    EXPECT_EQ(min->GetInfo().GetMin(), -1.7976931348623157e308);
    EXPECT_EQ(min->GetInfo().GetMax(), 1.7976931348623157e308);
    EXPECT_EQ(min->GetInfo().GetDefault(), 0);
    // Writing the range object changes the parameter's description, and the parameter's own value
    // ends at the new lower bound, 5, without being set directly.
    min->SetValue(5);
    EXPECT_EQ(gain.GetInfo().GetMin(), 5);
    EXPECT_EQ(gain.GetValue(), 5);
    f.FindAs<TICaptureParam>("gain.default")->SetValue(50);
    EXPECT_EQ(gain.GetInfo().GetDefault(), 50);
    f.FindAs<TICaptureString>("gain.unit")->SetValue("dB");
    EXPECT_STREQ(gain.GetInfo().GetUnit(), "dB");
    f.FindAs<TICaptureString>("gain.name")->SetValue("Level");
    EXPECT_STREQ(gain.GetInfo().GetName(), "Level");
    EXPECT_EQ(f.FindAs<TIConstCaptureParam>("gain.max")->GetValue(), 100);
}

TEST(SkinModel, StringLengthCountsBytes)
{
    // Three characters in five bytes: two UTF-8 sequences of two bytes each around one "t", so 2 +
    // 1 + 2 = 5. The "t" is no hex digit and so ends the escape before it.
    CCaptureString title("\xC3\xA9t\xC3\xA9");
    title.GetWritableInfo().SetDefault("none");
    CSkinModelFixture f;
    ASSERT_TRUE(f.model.ExposeString("title", &title, nullptr, 0));
    auto* length = f.FindAs<TIConstCaptureParam>("title.length");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->GetValue(), 5);
    EXPECT_EQ(length->GetInfo().GetMax(), 1e16);
    title.SetValue("ab");
    EXPECT_EQ(length->GetValue(), 2);
    EXPECT_STREQ(f.FindAs<TIConstCaptureString>("title.default")->GetValue(), "none");
}

TEST(SkinModel, CapturingFollowsTheGestureAndTheCaptureActionsDriveIt)
{
    CCaptureParam x;
    CSkinModelFixture f;
    ASSERT_TRUE(f.model.ExposeParam("x", &x, nullptr, 0));
    auto* capturing = f.FindAs<TIConstCaptureParam>("x.capturing");
    ASSERT_NE(capturing, nullptr);
    // No name was set on the parameter, so the derived name is built from the identifier. Where a
    // name is set it is used instead, as in "Gain Min".
    EXPECT_STREQ(capturing->GetInfo().GetName(), "x Capturing");
    CScopedListener heard(*f.FindAs<Core::IEventProvider>("x.capturing.value_changed"));
    EXPECT_EQ(capturing->GetValue(), 0);
    Execute(f, "x.BeginCapture");
    EXPECT_TRUE(x.IsCaptured());
    EXPECT_EQ(capturing->GetValue(), 1);
    Execute(f, "x.EndCapture");
    EXPECT_EQ(capturing->GetValue(), 0);
    // One event for the change from 0 to 1 at the start of the capture and one for the change back
    // at its end.
    EXPECT_EQ(heard.count, 2);
    EXPECT_STREQ(f.FindAs<IConstAction>("x.BeginCapture")->GetInfo().GetName(), "Begin Capture");
}

TEST(SkinModel, AnActionShowsWhetherItRuns)
{
    std::string during;
    const TIConstCaptureParam* running = nullptr;
    // Reads the state from inside the running command. It dereferences a pointer that is null at
    // this point, so the action must not run before the entry has been looked up below.
    CCountingListener body([&] { during = TextOf(*running); });
    CAction play;
    play.GetWritableInfo().SetName("Play");
    play.SetCommand(new Core::TCommand<CCountingListener>(&body, &CCountingListener::Notify), true);
    CSkinModelFixture f;
    ASSERT_TRUE(f.model.ExposeAction("play", &play, nullptr, 0));
    running = f.FindAs<TIConstCaptureParam>("play.running");
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(TextOf(*running), "stopped");
    Execute(f, "play");
    EXPECT_EQ(during, "running");
    EXPECT_EQ(TextOf(*running), "stopped");
    EXPECT_STREQ(running->GetInfo().GetName(), "Play Running");
    EXPECT_STREQ(f.FindAs<TIConstCaptureString>("play.name")->GetValue(), "Play");
}

TEST(SkinModel, TextValueFollowsTheParamOnlyWhileEnabled)
{
    CCaptureParam gain;
    gain.GetWritableInfo().SetName("Gain");
    gain.GetWritableInfo().SetMax(10);
    CSkinModelFixture f;
    ASSERT_TRUE(f.model.ExposeParam("gain", &gain, nullptr, 0));
    auto* text = f.FindAs<TIConstCaptureString>("gain.text_value");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetInfo().GetName(), "Gain Value");
    f.model.Enable(true);
    gain.SetValue(3);
    // Copied into a string, so that the comparison after later changes does not depend on the
    // pointer GetValue returned.
    const std::string shown = text->GetValue();
    // The expected text comes from the parameter itself, which keeps the test independent of how
    // numbers are formatted.
    std::unique_ptr<char[]> expected{gain.GetValueAsText()};
    EXPECT_EQ(shown, expected.get());
    f.model.Enable(false);
    // The change to 4 is not followed while the model is disabled. Enabling it again brings the
    // text up to date without another SetValue.
    gain.SetValue(4);
    EXPECT_EQ(text->GetValue(), shown);
    f.model.Enable(true);
    EXPECT_NE(text->GetValue(), shown);
}

TEST(SkinModel, MetadataEntriesArePublishedWithTheirOwnDerivedObjects)
{
    CMTSharedMetadata metadata;
    metadata.AddString("color", CStringInfo("Color", nullptr, "red"));
    CCaptureString x("a");
    x.GetWritableInfo().SetMetadata(&metadata);
    CSkinModelExposure used(true);
    used.ExposeObjects("x.meta.color.length");
    CSkinModelFixture f;
    ASSERT_TRUE(f.model.ExposeString("x", &x, &used, 0));
    // Only the length was asked for. The objects leading to it come along, but not their
    // ".value_changed" or ".default".
    EXPECT_EQ(f.Ids(), (Ids{"x", "x.meta.color", "x.meta.color.length"}));
    EXPECT_NE(f.FindAs<TICaptureString>("x.meta.color"), nullptr);

    // A second model without a filter shares the same string, which neither of them owns.
    CSkinModelFixture all;
    ASSERT_TRUE(all.model.ExposeString("x", &x, nullptr, 0));
    EXPECT_NE(all.FindAs<TIConstCaptureString>("x.meta.color.default"), nullptr);
    EXPECT_NE(all.Find("x.meta.color.value_changed"), nullptr);
}

TEST(SkinModel, TheScriptEngineIsCreatedOnDemandAndGoesWithClear)
{
    // Must be declared before the fixture: an engine destroyed with the model still writes to the
    // factory's counter.
    CFakeEngineFactory factory;
    CSkinModelFixture f;
    EXPECT_EQ(f.model.GetOrCreateScriptEngine(), nullptr);
    factory.fail = true;
    // Returns the factory set before, which is null here.
    EXPECT_EQ(f.model.SetScriptEngineFactory(&factory), nullptr);
    f.model.SetScriptEngineOptions(false, true);
    EXPECT_EQ(f.model.GetOrCreateScriptEngine(), nullptr);
    factory.fail = false;
    AppEngine::IAppScriptEngine* engine = f.model.GetOrCreateScriptEngine();
    ASSERT_NE(engine, nullptr);
    // One failed and one successful call. The request made before a factory was set does not
    // count, and a failure is not remembered, so the next request tries again.
    EXPECT_EQ(factory.calls, 2);
    EXPECT_FALSE(factory.last.jitEnabled);
    EXPECT_TRUE(factory.last.garbageCollectionEnabled);
    EXPECT_EQ(f.model.GetOrCreateScriptEngine(), engine);
    EXPECT_EQ(f.model.GetScriptEngine(), engine);
    f.model.Disconnect();
    // Disconnect leaves the engine alive, so it can still be read here. Clear destroys it, and the
    // pointer must not be used after that.
    EXPECT_EQ(dynamic_cast<CFakeEngine*>(engine)->disconnects, 1);
    f.model.Clear();
    EXPECT_EQ(factory.destroyed, 1);
    EXPECT_EQ(f.model.GetScriptEngine(), nullptr);
}

TEST(SkinModel, SecondaryObjectsComeFromTheExposedOnes)
{
    CCaptureParam gain;
    CSkinModelFixture f;
    ASSERT_TRUE(f.model.ExposeParam("gain", &gain, nullptr, 0));
    EXPECT_FALSE(f.model.AddSecondaryObject("missing", nullptr));
    EXPECT_TRUE(f.model.AddSecondaryObject("gain", nullptr));
    // Adding the same identifier again succeeds as well.
    EXPECT_TRUE(f.model.AddSecondaryObject("gain", nullptr));
    EXPECT_EQ(f.model.GetSecondaryObjects().GetObject("gain"), f.Find("gain"));
    f.model.RemoveObject("gain");
    // Removing the exposed object drops the secondary entry with it.
    EXPECT_EQ(f.model.GetSecondaryObjects().GetObject("gain"), nullptr);
}

// What the model derives from an owned object goes before the object itself.
TEST(SkinModel, AnOwnedObjectOutlivesWhatWasDerivedFromIt)
{
    CMTSharedMetadata metadata;
    metadata.AddString("color", CStringInfo("Color", nullptr, "red"));
    auto* x = new CCaptureString("a");
    x->GetWritableInfo().SetMetadata(&metadata);
    CSkinModelFixture f;
    // From here on the model owns the string, so the test does not delete it.
    ASSERT_TRUE(f.model.ExposeString("x", x, nullptr, 1));
    ASSERT_NE(f.Find("x.meta.color"), nullptr);
    // Enabled first, so that Clear has to take down a model that is in use.
    f.model.Enable(true);
    f.model.Clear();
    EXPECT_TRUE(f.Ids().empty());
}
