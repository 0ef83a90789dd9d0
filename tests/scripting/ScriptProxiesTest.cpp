// Script proxies of model objects: every kind read and written from scripts, the dead-object answers after
// disconnection, the shared lifetime of a proxy set, casts, properties, groups, actions and events.
#include "ProxyFixture.h"

#include "datamodel/CaptureObjectIds.h"

#include <angelscript.h>
#include <angelscript/scripthandle.h>

#include <cstdlib>
#include <new>

namespace Tessik::AppEngineAngelScript::Test {
namespace {

using namespace AngelScript;

// The kind follows from the wrapper and not from the model object behind it: the same parameter is
// kParamKind through the writable serializer and kConstParamKind through the const one. A bare
// CDynamicObject answers none of the special interfaces and ends at kObjectKind.
TEST(ScriptObjectKinds, AnObjectIsClassifiedByTheFirstInterfaceItAnswers)
{
    Serialization::CModelValueSerializerFactory factory;
    CCaptureParam param;
    CCaptureString text;
    CCaptureCurve curve;
    CObjectsGroup group;
    CAction action;
    // Declared after the model objects, so the wrappers are destroyed before the locals they were
    // made from.
    std::unique_ptr<Runtime::CDynamicObject> objects[] = {
        std::unique_ptr<Runtime::CDynamicObject>(factory.CreateParamSerializer(&param, false)),
        std::unique_ptr<Runtime::CDynamicObject>(factory.CreateConstParamSerializer(&param, false)),
        std::unique_ptr<Runtime::CDynamicObject>(factory.CreateConstStringSerializer(&text, false)),
        std::unique_ptr<Runtime::CDynamicObject>(factory.CreateCurveSerializer(&curve, false)),
        std::unique_ptr<Runtime::CDynamicObject>(factory.CreateGroupSerializer(&group, false)),
        std::unique_ptr<Runtime::CDynamicObject>(factory.CreateConstActionSerializer(&action, false)),
        std::make_unique<Runtime::CDynamicObject>()};
    // Paired with objects[] by index, so a new wrapper needs its kind at the same position here.
    const EScriptObjectKind expected[] = {kParamKind, kConstParamKind, kConstStringKind, kCurveKind,
                                          kGroupKind, kActionKind,     kObjectKind};
    for (std::size_t i = 0; i < std::size(objects); ++i)
        EXPECT_EQ(GetScriptObjectKind(objects[i].get()), expected[i]) << i;
    // Null is a permitted argument and gets the general kind.
    EXPECT_EQ(GetScriptObjectKind(nullptr), kObjectKind);
    EXPECT_STREQ(GetScriptTypeName(kConstSurfaceKind), "ConstSurface");
    EXPECT_STREQ(GetScriptTypeName(16), "Object");
    EXPECT_STREQ(GetScriptTypeName(-1), "Object");
    // An unlisted kind such as 99 is sized as a bare base proxy.
    EXPECT_EQ(GetProxySize(99), sizeof(CASProxyBase));
}

TEST_F(ProxyScriptTest, ScriptsReadAndWriteEveryValueKind)
{
    // The starting values show in the results below and in the other tests: gain is 3, level 40,
    // name "abc" and label "xyz".
    ASSERT_TRUE(Load(nullptr)) << log.Joined();
    EXPECT_EQ(GlobalType("gain"), "Ts::Param");
    EXPECT_EQ(GlobalType("level"), "Ts::ConstParam");
    EXPECT_EQ(GlobalType("label"), "Ts::ConstString");
    // A bool is stored as 1 or 0, so true plus 1 prints 2. The compound operators then run 2, 5,
    // 10, 9, 3, where the 10 just touches the parameter's maximum and is not cut. The three steps
    // up, down and up leave 4. The const parameter takes part in arithmetic without being written:
    // 40 * 2, 40 / 8 and 40 - 1.
    EXPECT_EQ(Output("gain = true; print('' + (gain + 1)); gain = false; print('' + gain);"
                     "gain = 2; gain += 3; gain *= 2; gain -= 1; gain /= 3; print('' + gain);"
                     "gain++; gain--; gain++; print('' + gain);"
                     "print('' + (level * 2) + ' ' + (level / 8) + ' ' + (level - 1));"),
              "2\n0\n3\n4\n80 5 39\n");
    // The parameter's own rules apply to what scripts write.
    EXPECT_EQ(Output("gain = 50; print('' + gain); gain /= 0; print('' + gain);"), "10\n10\n");
    // Appending changes the model string, while name + label builds a new one: the third line
    // shows "xyz" twice, and name itself still holds it once. Assigning label copies its text into
    // name.
    EXPECT_EQ(Output("name += '-d'; name += label; print(name); print(label + '!'); print(name + label);"
                     "name = label; print(name);"),
              "abc-dxyz\nxyz!\nabc-dxyzxyz\nxyz\n");
    // The const string was a source in all of this and must come out unchanged.
    EXPECT_STREQ(label->GetValue(), "xyz");
    // After the assignments the targets are called with 5, an argument not used before, and give
    // the 7 and 9 of their sources: the whole function was taken over, not one value.
    EXPECT_EQ(Output("print('' + curve(1) + ' ' + shape(0) + ' ' + surface(1, 2) + ' ' + field(0, 0));"
                     "curve = shape; surface = field; print('' + curve(5) + ' ' + surface(5, 5));"),
              "2 7 4 9\n7 9\n");
    // Read from the model and not through the proxy, which proves that the assignment was written
    // through.
    EXPECT_EQ(curve->GetValue()(0), 7);
    EXPECT_EQ(surface->GetValue()(0, 0), 9);
}

TEST_F(ProxyScriptTest, AfterDisconnectionEveryOperationRaisesACatchableDeadObjectAccess)
{
    // The handles are globals so that they survive from the run that fills them to the runs after
    // the disconnection. Try catches inside the script and returns the exception's text, so one
    // function can report on each operation in turn; 'none' would come back if an operation raised
    // nothing and set no result.
    ASSERT_TRUE(Load("Ts::Param@ g; Ts::ConstParam@ l; Ts::String@ n; Ts::Curve@ c; Ts::ConstCurve@ k;"
                     "Ts::Surface@ s; Ts::Property@ p; Ts::Group@ gr; Ts::Action@ a; Ts::Event@ e;"
                     "void Cb() {}"
                     "string Try(int i) { dictionary d; string r = 'none';"
                     "  try { switch (i) {"
                     "  case 0: r = '' + double(g); break;"
                     "  case 1: r = '' + (l - 2); break;"
                     "  case 2: r = '[' + string(n) + ']'; break;"
                     "  case 3: r = '' + c(1); break;"
                     "  case 4: r = '' + s(1, 2); break;"
                     "  case 5: r = '' + p.SaveTo(d); break;"
                     "  case 6: r = '' + (gr.getKeys() is null); break;"
                     "  case 7: r = '' + (gr['g'] is null); break;"
                     "  case 8: r = '' + gr.add('gain', 'x'); break;"
                     "  case 9: a(); break;"
                     "  case 10: e += Cb; break;"
                     "  case 11: g = 5; break;"
                     "  case 12: p = k; break;"
                     "  case 13: n += 'x'; break;"
                     "  } } catch { r = getExceptionInfo(); } return r; }"))
        << log.Joined();
    // The handles have to be taken while the model is still connected; what is tested is a handle
    // that outlives the connection.
    Output("@g = gain; @l = level; @n = name; @c = curve; @k = shape; @s = surface; @p = prop; @gr = group;"
           "@a = fire; @e = changed;");
    engine.Disconnect();
    std::unique_ptr<AngelScriptEngine::IASScript> run;
    // The count matches cases 0 to 13 of the switch in Try. A case added there is not run until
    // this bound is raised too.
    for (int i = 0; i < 14; ++i) {
        // Compiling still works after Disconnect: the script engine lives on and just the proxies
        // are dead. Each round replaces the function of the round before.
        run.reset(engine.GetEngine().CompileTypedFunction(("return Try(" + std::to_string(i) + ");").c_str(),
                                                          engine.GetEngine().GetStringTypeId(), &log));
        ASSERT_NE(run, nullptr) << log.Joined();
        std::string result;
        // The run itself has to succeed, since the exception was caught within Try; the failure
        // shows in the returned text alone.
        ASSERT_TRUE(run->RunWithResult(&result, engine.GetEngine().GetStringTypeId(), &log));
        EXPECT_EQ(result, "Dead object access") << i;
    }
    // Cases 11 and 13 tried to write 5 and to append 'x'. The model keeps its starting values, so
    // the refusal comes before the write.
    EXPECT_EQ(gain->GetValue(), 3);
    EXPECT_STREQ(name->GetValue(), "abc");
}

// A proxy in a block of the set, as the script model makes them.
template <class P, class... A>
P* MakeProxy(CASProxySet& set, A... arguments)
{
    // The set is given the raw block before the proxy is constructed in it. Callers therefore
    // neither free the memory nor delete the proxy; they release the set.
    void* block = std::calloc(1, sizeof(P));
    set.AddMemoryBlock(block);
    return new (block) P(set, arguments...);
}

// What a dead proxy hands back to the engine: the script is interrupted, but the value must be safe.
TEST(ScriptProxies, DisconnectedProxiesGiveNeutralResultsWithoutARunningScript)
{
    CCaptureParam param;
    CCaptureString text("abc");
    CCaptureCurve curve;
    // The new set starts with one reference, which belongs to this test and is given back at the
    // end.
    auto* set = new CASProxySet(4);
    auto* p = MakeProxy<CASCaptureParamProxy>(*set, static_cast<TICaptureParam*>(&param));
    auto* s = MakeProxy<CASCaptureStringProxy>(*set, static_cast<TICaptureString*>(&text));
    auto* c = MakeProxy<CASCaptureCurveProxy>(*set, static_cast<TICaptureCurve*>(&curve));
    // Null pointers are enough for the group, because the set is disconnected before a method of
    // the group is called.
    auto* g = MakeProxy<CASConstObjectsGroupProxy>(*set, static_cast<Runtime::IDynamicObject*>(nullptr),
                                                   static_cast<CASAppScriptEngine*>(nullptr));
    set->DisconnectAll();
    EXPECT_EQ(p->Value(), 0);
    // A dead parameter counts as 0 in arithmetic, so subtracting 2 gives -2.
    EXPECT_EQ(p->Sub(2), -2);
    // Assignments still return the proxy itself, since the engine goes on to use the returned
    // reference; the model value stays 0.
    EXPECT_EQ(&p->Assign(5), p);
    EXPECT_EQ(param.GetValue(), 0);
    EXPECT_EQ(s->Value(), "");
    EXPECT_EQ(&s->AddAssignText("x"), s);
    EXPECT_STREQ(text.GetValue(), "abc");
    EXPECT_EQ(c->Call(1), 0);
    // For results that are objects the neutral answer is a null handle, both for the key list and
    // for an indexed element.
    EXPECT_EQ(g->GetKeys(), nullptr);
    EXPECT_EQ(g->Index("a").GetRef(), nullptr);
    set->Release();
}

TEST(ScriptProxies, TenHandlesKeepOneSetAliveUntilTheLastIsDropped)
{
    // The live count is shared by all sets in the process, so the test compares with a baseline
    // and not with zero.
    const int before = CASProxySet::GetLiveCount();
    CCaptureParam param;
    auto* set = new CASProxySet(10);
    std::vector<CASProxyBase*> proxies;
    for (int i = 0; i < 10; ++i)
        proxies.push_back(MakeProxy<CASCaptureParamProxy>(*set, static_cast<TICaptureParam*>(&param)));
    // A reference on a proxy is counted on its set. The count starts at 1 for the creator and
    // rises to 11 here; the creator's release makes it 10 and the nine releases below leave 1.
    for (CASProxyBase* proxy : proxies)
        proxy->AddRef();
    // The creator's reference goes first, as the engine drops its set when the skin goes.
    set->Release();
    for (int i = 0; i < 9; ++i)
        proxies[i]->Release();
    EXPECT_EQ(CASProxySet::GetLiveCount(), before + 1);
    // The set may still be read here because the tenth proxy holds it. After the next release
    // neither the set nor a proxy may be touched, which is why the last check uses the static
    // count.
    EXPECT_EQ(set->GetRefCount(), 1);
    proxies[9]->Release();
    EXPECT_EQ(CASProxySet::GetLiveCount(), before);
}

TEST_F(ProxyScriptTest, HandlesConvertUpToTheirBaseTypesAndNeverDown)
{
    // Read and Text take the const base types and return plain values, so passing gain and name
    // needs two implicit conversions: the handle up to its base, then the base to a double or a
    // string.
    ASSERT_TRUE(Load("double Read(Ts::ConstParam@ p) { return p; }"
                     "string Text(Ts::ConstString@ s) { return s; }"))
        << log.Joined();
    EXPECT_EQ(Output("Ts::Object@ o = gain; Ts::Object@ c = curve; Ts::ConstCurve@ k = curve;"
                     "print('' + Read(gain) + ' ' + Text(name) + ' ' + (o is null) + ' ' + k(0));"),
              "3 abc false 2\n");
    // The first two go from a base type down to Ts::Param, the third between unrelated types. They
    // must fail when compiled, so no script gets as far as running with a wrong handle.
    const char* const downcasts[] = {"Ts::Object@ o = gain; Ts::Param@ p = o;",
                                     "Ts::ConstParam@ c = gain; Ts::Param@ p = c;", "Ts::ConstParam@ p = name;"};
    for (const char* text : downcasts) {
        // Owned, so that a function which does compile against expectation is still released.
        std::unique_ptr<AngelScriptEngine::IASScript> script(engine.GetEngine().CompileFunction(text, &log, "t", 0));
        EXPECT_EQ(script, nullptr) << text;
    }
}

TEST_F(ProxyScriptTest, PropertiesSaveLoadAndTakeCopiesOfCurves)
{
    ASSERT_TRUE(Load("dictionary saved;")) << log.Joined();
    // At this point the property holds the function that gives 7; the dictionary is a module
    // global and keeps the saved state for the later runs.
    EXPECT_EQ(Output("print('' + prop.SaveTo(saved) + ' ' + saved.exists('type'));"), "true true\n");
    Output("prop = curve;");
    // Changed after the assignment to the property: the property must go on giving 2, the value
    // curve had when it was copied, and not 11.
    curve->SetValue(Math::CConstantFunction(11));
    auto valueOf = [this]() {
        // The property's value is generic, so the function is asked for by interface. The -1
        // stands for "no function" and differs from the 2, 7 and 11 used here.
        const auto* function =
            static_cast<const Math::IFunction*>(prop->GetValue().GetInterface(Math::IFunction::InterfaceId));
        return function != nullptr ? (*function)(0) : -1;
    };
    EXPECT_EQ(valueOf(), 2);
    EXPECT_EQ(Output("print('' + prop.LoadFrom(saved));"), "true\n");
    // Loading brings back the function from before the assignment.
    EXPECT_EQ(valueOf(), 7);
}

TEST_F(ProxyScriptTest, GroupsIndexListEditSaveAndCopy)
{
    // Maps the key "g" to the level object. It has to be in the object list before Load, which
    // makes the script globals.
    auto* mix = new CObjectsGroup();
    mix->AddObject("g", objects.GetObject("level"));
    objects.AddObject("mix", factory.CreateConstGroupSerializer(mix, true), true);
    // A value that differs from gain's 3, so that the group assignment below is visible: it
    // matches members by key and writes level's 6 into gain through "g".
    level->SetValue(6);
    ASSERT_TRUE(Load(nullptr)) << log.Joined();
    EXPECT_EQ(GlobalType("mix"), "Ts::ConstGroup");
    EXPECT_EQ(Output("group = mix; print('' + gain);"), "6\n");
    // The assignment copied values, so group must keep working once its source is disconnected.
    mix->Disconnect();
    // With an empty key, add files the object under its own id, hence "level" in the key list; an
    // unknown or empty id is refused with false. The keys are sorted because their order is not
    // part of what is tested.
    EXPECT_EQ(Output("Ts::Param@ g = cast<Ts::Param>(group['g']); print('' + g + ' ' + (group['none'] is null)"
                     " + ' ' + (group[''] is null));"
                     "print('' + group.add('level', '') + ' ' + group.add('nothing', 'n') + ' ' + group.add('', 'e'));"
                     "array<string>@ keys = group.getKeys(); keys.sortAsc(); print(join(keys, ','));"
                     "group.remove('level'); print('' + group.getKeys().length());"),
              "6 true true\ntrue false false\ng,level\n1\n");
    // Saved while gain is 6, then changed to 8: loading puts the 6 back into the member parameter.
    EXPECT_EQ(
        Output("dictionary d; print('' + group.SaveTo(d)); gain = 8; print('' + group.LoadFrom(d) + ' ' + gain);"),
        "true\ntrue 6\n");
}

TEST_F(ProxyScriptTest, EventCallbacksRunNestedInTheScriptThatFiresThem)
{
    // Two objects of one class, so that a callback has to be told apart by its object as well as
    // by its method.
    ASSERT_TRUE(Load("int calls = 0; void Count() { ++calls; }"
                     "class C { int n = 0; void Hit() { ++n; } }"
                     "C a; C b;"))
        << log.Joined();
    // The same callback may be added twice and then runs twice: the first fire gives calls 2, a 1,
    // b 1. One removal takes away one of the two, and b.Hit goes through a newly made delegate of
    // the same object and method. The second fire gives calls 3, a 2, b 1.
    EXPECT_EQ(Output("changed += Count; changed += Count; changed += Ts::CallbackFunc(a.Hit); changed += "
                     "Ts::CallbackFunc(b.Hit);"
                     "fire(); changed -= Count; changed -= Ts::CallbackFunc(b.Hit); fire();"
                     "print('' + calls + ' ' + a.n + ' ' + b.n);"),
              "3 2 1\n");
    // Fired outside a script: nothing runs.
    Fire();
    // The counts are still 3 and 2, so the fire from outside added nothing. The second removal of
    // Count finds none left and is harmless.
    EXPECT_EQ(Output("changed -= Count; changed -= Ts::CallbackFunc(a.Hit); changed -= Count; fire();"
                     "print('' + calls + ' ' + a.n);"),
              "3 2\n");
}

// The generic calling convention serves the same declarations with the same effects.
class GenericProxyScriptTest : public ProxyScriptTest
{
protected:
    void SetUp() override
    {
        // Has to precede the base SetUp, which registers the types: the switch affects
        // registration. The former setting is kept for TearDown.
        m_previous = ForceGenericRegistration(true);
        ProxyScriptTest::SetUp();
    }
    void TearDown() override
    {
        ProxyScriptTest::TearDown();
        // Restored last, so that tests after this one register as they did before.
        ForceGenericRegistration(m_previous);
    }

private:
    bool m_previous = false;
};

TEST_F(GenericProxyScriptTest, EveryKindWorksThroughGenericWrappers)
{
    ASSERT_TRUE(Load(nullptr)) << log.Joined();
    // Starts from the same values as the other tests: 3 + 2, "abc" with "xyz", shape's 7 through
    // curve, and one key in the group.
    EXPECT_EQ(Output("gain += 2; name += label; curve = shape; Ts::Object@ o = level; dictionary d;"
                     "print('' + gain + ' ' + name + ' ' + curve(0) + ' ' + surface(0, 0) + ' ' + prop.SaveTo(d)"
                     " + ' ' + group.getKeys().length() + ' ' + (o is null));"),
              "5 abcxyz 7 4 true 1 false\n");
}

} // namespace
} // namespace Tessik::AppEngineAngelScript::Test

namespace Tessik::AppEngineAngelScript::Test {
namespace {

// A collection type over parameter elements, registered by hand as the script model would.
class CollectionProxyTest : public AngelScriptEngine::Test::ScriptTest
{
protected:
    // Ts::Param must be registered before the collection type, whose declaration names it as the
    // element type.
    void SetUp() override
    {
        ScriptTest::SetUp();
        AngelScript::asIScriptEngine* e = engine.GetEngine();
        RegisterASObjectType(e, nullptr, "Ts");
        RegisterASConstParamType(e, nullptr, "Ts");
        RegisterASParamType(e, nullptr, "Ts");
        RegisterASCollectionType(e, "_List", "Ts::Param", "Ts");
        set = new CASProxySet(2);
        list =
            MakeProxy<CASCollectionProxy>(*set, static_cast<DataModel::IConstCollection*>(&collection), 1,
                                          static_cast<Core::ICommand*>(nullptr), static_cast<Core::ICommand*>(nullptr));
        // Makes three element slots, of which 1 is deliberately left without a proxy for the test
        // of unbuilt elements.
        list->ResizeElements(3);
        for (int i : {0, 2}) {
            // An element has a set of its own, so its proxy is made in that set and not in the
            // list's. This lets one element die while the list lives on.
            CASProxySet& element = *list->GetElementSet(i);
            element.SetRoot(MakeProxy<CASCaptureParamProxy>(element, static_cast<TICaptureParam*>(&params[i])));
            element.SetInitialised();
        }
        // For a reference type the engine takes the object's own address, so scripts see this very
        // proxy and notice a later ResizeElements.
        ASSERT_GE(e->RegisterGlobalProperty("Ts::_List list", list), 0);
    }
    void TearDown() override { set->Release(); }

    // The model's count stays 3 throughout; the list's own element count follows ResizeElements
    // and is what the bounds are checked against.
    struct CCollection : public virtual DataModel::IConstCollection
    {
        int GetCount() const override { return 3; }
        void Disconnect() override {}
    } collection;
    CCaptureParam params[3];
    CASProxySet* set = nullptr;
    CASCollectionProxy* list = nullptr;
};

TEST_F(CollectionProxyTest, IndexingChecksTheBoundsAndTheBuiltElements)
{
    // The 4 written below lies within this maximum and is stored as it is.
    params[2].GetWritableInfo().SetMax(10);
    ASSERT_TRUE(Build("string Try(uint i) { try { list[i] = 4; return '' + list[i]; }"
                      " catch { return getExceptionInfo(); } return ''; }"
                      "Ts::Param@ kept;"))
        << log.Joined();
    // The three slots are 0 to 2. Slot 1 is in range but unbuilt and has its own message; 3 is one
    // past the end; 4294967295 is the largest uint, what -1 turns into, and must not wrap round to
    // a valid slot.
    EXPECT_EQ(Evaluate("return Try(2) + ';' + Try(1) + ';' + Try(3) + ';' + Try(4294967295);"),
              "4;Uninitialized element at Index;Index out of bounds;Index out of bounds");
    EXPECT_EQ(params[2].GetValue(), 4);
    // Shrinking disconnects the removed elements; a handle keeps its element's set, dead.
    Evaluate("@kept = list[2]; return '';");
    // Removes slot 2, the one the script still holds in kept.
    list->ResizeElements(2);
    EXPECT_EQ(Evaluate("try { return '' + kept; } catch { return getExceptionInfo(); } return '';"),
              "Dead object access");
    EXPECT_EQ(list->GetElementCount(), 2);
    // Index 2 is now one past the end and gives null instead of a set.
    EXPECT_EQ(list->GetElementSet(2), nullptr);
}

} // namespace
} // namespace Tessik::AppEngineAngelScript::Test
