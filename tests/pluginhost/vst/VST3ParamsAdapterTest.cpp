/*
 * Checks the parameter adapter, the component handler and the editor adapter against in-process
 * fakes of the plug-in's controller and view, whose answers the tests set by hand. An edit travels
 * two ways: the host writes a plain value, which the adapter turns into a normalized one for the
 * controller, and the plug-in reports normalized edits by parameter id, directly or through the
 * handler. Counters on the events show how often listeners hear of a change. Reference counts on
 * the fakes show that the adapters give back what they hold, so fakes must outlive the adapters
 * built on them.
 */
#include "pluginhost/vst/VST3ParamsAdapter.h"
#include "pluginhost/vst/FakeVST3.h"
#include "pluginhost/vst/VST3EditorAdapter.h"

#include "core/EventProvider.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Tessik;
using namespace Tessik::Audio::VST3Host;
using Steinberg::Vst::ParameterInfo;
using Tessik::Tests::CFakeController;
using Tessik::Tests::CFakeParam;

namespace {

constexpr Steinberg::int32 kAuto = ParameterInfo::kCanAutomate;
constexpr Steinberg::int32 kMeter = ParameterInfo::kIsReadOnly;

struct CCounter : Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

// Ids start at 1 while element indexes start at 0, so element 1 has id 2. The range is 0 to 10,
// which makes a plain 5.0 a normalized 0.5.
std::vector<CFakeParam> Params(std::initializer_list<Steinberg::int32> flags)
{
    std::vector<CFakeParam> params;
    // Id 0 is the frequency-mapped one: these are linear.
    Steinberg::Vst::ParamID id = 1;
    for (Steinberg::int32 f : flags)
        params.push_back(CFakeParam{id++, f, 0, 0.0, 10.0, 0.0});
    return params;
}

// The caller owns the text and frees it with delete[]. The pointer starts as null, so a converter
// that writes nothing is told apart from one that gives an empty text.
char* Text(const DataModel::Objects::TICaptureParam& p, double value)
{
    char* text = nullptr;
    p.GetInfo().GetValueToText()->ValueToText(value, text);
    return text;
}

} // namespace

// Element indexes of what the collection lists as inputs and as outputs.
std::vector<int> ElementsOf(CVST3HostParamsAdapter& params, bool outputs)
{
    std::vector<int> indexes;
    const int count = outputs ? params.GetOutputCount() : params.GetCount();
    for (int i = 0; i < count; ++i) {
        const DataModel::Objects::TICaptureParam* listed = outputs ? &params.GetOutput(i) : &params.Get(i);
        // Matching is by address, so this also checks that the lists hand out the elements
        // themselves and not copies. A parameter in neither list is missing from both results.
        for (int e = 0; e < params.GetElementCount(); ++e)
            if (listed == &params.GetElement(e))
                indexes.push_back(e);
    }
    return indexes;
}

TEST(VST3ParamsAdapter, InputsEndAtTheLastAutomatableParameterAndReadOnlyOnesAreOutputs)
{
    constexpr Steinberg::int32 kProgram = ParameterInfo::kIsProgramChange;
    struct Case
    {
        // In the second row the two flagless parameters before the automatable one are inputs,
        // while the two after it are in neither list. The struct must stay an aggregate: that is
        // what keeps the arrays behind these lists alive as long as the cases.
        std::initializer_list<Steinberg::int32> flags;
        std::vector<int> inputs;
        std::vector<int> outputs;
    } cases[] = {
        {{kAuto, kAuto, kAuto, kAuto, kAuto, kAuto, kAuto, kMeter, kMeter, kMeter}, {0, 1, 2, 3, 4, 5, 6}, {7, 8, 9}},
        {{0, 0, kAuto, 0, 0}, {0, 1, 2}, {}},
        {{kMeter, kMeter}, {}, {0, 1}},
        // Read-only figures and the program change among the automatable ones, meters after them.
        {{kAuto, kMeter, kAuto, kMeter, kProgram, kAuto, kMeter}, {0, 2, 5}, {1, 3, 6}},
    };
    for (const Case& c : cases) {
        CFakeController controller(Params(c.flags));
        CVST3HostParamsAdapter params(&controller);
        EXPECT_EQ(ElementsOf(params, false), c.inputs);
        EXPECT_EQ(ElementsOf(params, true), c.outputs);
        EXPECT_EQ(params.GetElementCount(), int(c.flags.size()));
        // With ids counted from 1, the number of flags is also the last parameter's id. The fourth
        // row has seven flags, so id 7 is looked up; it is a meter, for which -1 is expected.
        EXPECT_EQ(params.IndexOfParamId(Steinberg::Vst::ParamID(c.flags.size())),
                  *(c.flags.end() - 1) == kAuto ? int(c.flags.size()) - 1 : -1);
    }
    CVST3HostParamsAdapter none(nullptr);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.GetOutputCount(), 0);
}

TEST(VST3ParamsAdapter, WritesToAReadOnlyParameterAreRefused)
{
    CFakeController controller(Params({kAuto, kMeter}));
    CVST3HostParamsAdapter params(&controller);
    // A meter is not among the inputs that Get lists, so it is reached by its element index.
    CVST3HostParamAdapter& meter = params.GetElement(1);
    CCounter changed;
    meter.GetValueChangedEvent().AddListener(&changed);
    const double before = meter.GetValue();
    // All three ways of writing are tried: as a value, directly and as text. The text one is the
    // one that reports its refusal.
    meter.SetValue(7.0);
    meter.SetParameterDirect(8.0);
    EXPECT_FALSE(meter.SetValueAsText("9"));
    EXPECT_EQ(meter.GetValue(), before);
    // The adapter is asked by element index and the controller by id, so 1 and 2 mean the same
    // meter. Cache and controller must still agree after the refused writes.
    EXPECT_EQ(params.GetNormalized(1), controller.getParamNormalized(2));
    EXPECT_EQ(changed.count, 0);
    // The counter is declared after the adapter and so dies first. Without the removal the event
    // would keep a pointer to a dead object.
    meter.GetValueChangedEvent().RemoveListener(&changed);
    // The writable one still takes a value.
    params.Get(0).SetValue(5.0);
    EXPECT_NEAR(params.Get(0).GetValue(), 5.0, 1e-9);
}

TEST(VST3ParamsAdapter, BadAnswersOfThePluginAreChecked)
{
    // A negative count, a refused description and unterminated texts.
    CFakeController negative(Params({kAuto}));
    negative.countOverride = true;
    negative.parameterCount = -5;
    // A count of -5 has to be treated as no parameters, before it is used as a size or a loop
    // bound.
    EXPECT_EQ(CVST3HostParamsAdapter(&negative).GetElementCount(), 0);

    CFakeController refusing(Params({kAuto, kAuto}));
    refusing.refusedIndex = 1;
    refusing.unterminatedTexts = true;
    CVST3HostParamsAdapter params(&refusing);
    // The refused parameter keeps its place, so element indexes still match the controller's own;
    // it is merely not listed as an input.
    EXPECT_EQ(params.GetElementCount(), 2);
    EXPECT_EQ(params.GetCount(), 1);
    // This is the VST 3 value for no parameter. It is the answer both for the refused description
    // and for an index past the end.
    EXPECT_EQ(params.GetParamId(1), 0xFFFFFFFFu);
    EXPECT_EQ(params.GetParamId(7), 0xFFFFFFFFu);
    // A VST 3 text field holds 128 characters. With no terminator in it, 127 are kept and the last
    // place goes to the end of the string.
    EXPECT_EQ(std::string(params.Get(0).GetInfo().GetName()), std::string(127, 'x'));
}

TEST(VST3ParamsAdapter, TypeAndNumberFormatFollowTheStepCount)
{
    // A step count of 1 is a switch, a larger one a stepped value and 0 a continuous one. The
    // continuous case is the one shown with decimals, so 3.0 reads "3.00" there and "3" in the
    // others.
    struct Case
    {
        Steinberg::int32 steps;
        int type;
        const char* text;
    } cases[] = {{1, 0, "3"}, {4, 1, "3"}, {0, 2, "3.00"}};
    for (const Case& c : cases) {
        CFakeController controller({CFakeParam{1, kAuto, c.steps, 0.0, 10.0, 0.0}});
        // With the controller's own formatting off, the text has to come from the adapter's number
        // format.
        controller.formats = false;
        CVST3HostParamsAdapter params(&controller);
        EXPECT_EQ(params.Get(0).GetInfo().GetType(), c.type);
        std::unique_ptr<char[]> text(Text(params.Get(0), 3.0));
        EXPECT_STREQ(text.get(), c.text);
    }
}

TEST(VST3ParamsAdapter, PlainValuesComeFromTheControllersMapping)
{
    // The range fields are zero, so the limits of 20 and 20000 expected below can come only from
    // the controller's conversion. The value at 0.5 is their geometric middle, the square root of
    // 20 * 20000, about 632.46.
    CFakeController controller({CFakeParam{0, kAuto, 0, 0, 0, 0.5}});
    CVST3HostParamsAdapter params(&controller);
    const auto& p = params.Get(0);
    EXPECT_NEAR(p.GetValue(), 632.46, 0.01);
    EXPECT_NEAR(p.GetInfo().GetMin(), 20.0, 1e-9);
    EXPECT_NEAR(p.GetInfo().GetMax(), 20000.0, 1e-6);
    EXPECT_NEAR(p.GetInfo().GetPositionMapper()->ValueToPosition(632.4555), 0.5, 1e-6);
    double value = 0;
    // The controller understands this word as the normalized 0.5, and the converter must hand back
    // the plain value for it, not 0.5.
    EXPECT_TRUE(p.GetInfo().GetValueToText()->TextToValue("half", &value));
    EXPECT_NEAR(value, 632.46, 0.01);
    EXPECT_FALSE(p.GetInfo().GetValueToText()->TextToValue("nonsense", &value));
    std::unique_ptr<char[]> text(params.Get(0).GetValueAsText());
    // The adapter's own number format would not give this text, so it shows that the controller is
    // asked first.
    EXPECT_STREQ(text.get(), "v50 Hz");
}

TEST(VST3ParamsAdapter, OneValueEventPerChangeEvenWhenThePluginEchoes)
{
    CFakeController controller(Params({kAuto, kMeter}));
    CVST3HostParamsAdapter params(&controller);
    // The plug-in answers setParamNormalized with its own performEdit.
    controller.onSet = [&](Steinberg::Vst::ParamID id, double v) { params.SetNormalizedFromPlugin(id, v); };
    CCounter changed;
    params.Get(0).GetValueChangedEvent().AddListener(changed);

    params.Get(0).SetValue(0.0); // the value it already has
    EXPECT_EQ(changed.count, 0);
    EXPECT_EQ(controller.setCalls, 0);
    // The echo arrives while this call is still running: the write reaches the controller, which
    // at once reports 0.5 back for the same id. Host write and echo together must raise one event.
    params.Get(0).SetValue(5.0);
    EXPECT_EQ(changed.count, 1);
    EXPECT_DOUBLE_EQ(params.GetNormalized(0), 0.5);

    // With the echo off, the calls below stand for edits that begin in the plug-in.
    controller.onSet = nullptr;
    params.SetNormalizedFromPlugin(1, 0.25); // the plug-in's own edit
    EXPECT_EQ(changed.count, 2);
    params.SetNormalizedFromPlugin(2, 0.75); // not automatable: cache only
    EXPECT_DOUBLE_EQ(params.GetNormalized(1), 0.75);
    params.SetNormalizedFromPlugin(99, 0.75); // unknown
    EXPECT_EQ(changed.count, 2);

    // A direct write updates the cached value, 8 of 10 being 0.8, but raises no event.
    params.GetElement(0).SetParameterDirect(8.0);
    EXPECT_EQ(changed.count, 2);
    EXPECT_DOUBLE_EQ(params.GetNormalized(0), 0.8);
    params.Get(0).GetValueChangedEvent().RemoveListener(&changed);
}

TEST(VST3ParamsAdapter, GesturesFireOncePerStateChange)
{
    CFakeController controller(Params({kAuto}));
    CVST3HostParamsAdapter params(&controller);
    CCounter begun;
    CCounter ended;
    params.Get(0).GetBeginCaptureEvent().AddListener(begun);
    params.Get(0).GetEndCaptureEvent().AddListener(ended);
    // An end without a begin fires nothing. The gesture is a state and not a depth, so after two
    // begins a single end closes it.
    params.Get(0).EndCapture();
    params.Get(0).BeginCapture();
    params.Get(0).BeginCapture();
    EXPECT_TRUE(params.Get(0).IsCaptured());
    params.Get(0).EndCapture();
    EXPECT_EQ(begun.count, 1);
    EXPECT_EQ(ended.count, 1);
    params.Get(0).GetBeginCaptureEvent().RemoveListener(&begun);
    params.Get(0).GetEndCaptureEvent().RemoveListener(&ended);
}

TEST(VST3ParamsAdapter, AfterReleaseNothingReachesTheController)
{
    CFakeController controller({CFakeParam{0, kAuto, 0, 0, 0, 0.5}});
    auto params = std::make_unique<CVST3HostParamsAdapter>(&controller);
    // One reference is the fake's own and the other is held by the adapter.
    EXPECT_EQ(controller.refs, 2u);
    params->ReleaseController();
    EXPECT_EQ(controller.refs, 1u);
    // The parameter objects survive the release, so a host that still refers to one gets zeros
    // instead of a call into a controller that may be gone.
    auto& p = params->Get(0);
    EXPECT_EQ(p.GetValue(), 0.0);
    EXPECT_EQ(p.GetInfo().GetMin(), 0.0);
    EXPECT_EQ(p.GetInfo().GetMax(), 0.0);
    EXPECT_EQ(p.GetInfo().GetDefault(), 0.0);
    EXPECT_EQ(p.GetInfo().GetPositionMapper()->PositionToValue(0.5), 0.0);
    p.SetValue(100.0);
    EXPECT_EQ(controller.setCalls, 0);
    double value = 0;
    EXPECT_FALSE(p.GetInfo().GetValueToText()->TextToValue("half", &value));
    EXPECT_EQ(Text(p, 1.0), nullptr);
    // The reference was already given back, so destroying the adapter must not release it a second
    // time.
    params.reset();
    EXPECT_EQ(controller.refs, 1u);
}

TEST(VST3ComponentHandler, EditsReachTheParametersUntilTheyAreForgotten)
{
    CFakeController controller(Params({kAuto, kAuto}));
    CVST3HostParamsAdapter params(&controller);
    // The handler is reference counted and frees itself on the last release, so it is made with
    // new and never deleted here.
    auto* handler = new CVST3ComponentHandler(&params);
    EXPECT_EQ(handler->beginEdit(2), Steinberg::kResultOk);
    EXPECT_TRUE(params.Get(1).IsCaptured());
    EXPECT_EQ(handler->performEdit(2, 0.3), Steinberg::kResultOk);
    EXPECT_DOUBLE_EQ(params.GetNormalized(1), 0.3);
    EXPECT_EQ(handler->endEdit(2), Steinberg::kResultOk);
    EXPECT_FALSE(params.Get(1).IsCaptured());
    // An edit of an unknown id is answered as a success and changes nothing.
    EXPECT_EQ(handler->beginEdit(42), Steinberg::kResultOk);
    EXPECT_EQ(handler->requestOpenEditor("editor"), Steinberg::kNotImplemented);
    EXPECT_EQ(handler->restartComponent(0xFFFF), Steinberg::kResultOk);

    // A plug-in may hold the handler longer than the parameters live. From here on edits are still
    // accepted but must not touch them.
    handler->ForgetParameters();
    EXPECT_EQ(handler->beginEdit(1), Steinberg::kResultOk);
    EXPECT_EQ(handler->performEdit(1, 0.9), Steinberg::kResultOk);
    EXPECT_FALSE(params.Get(0).IsCaptured());
    EXPECT_DOUBLE_EQ(params.GetNormalized(0), 0.0);
    Steinberg::Vst::IComponentHandler2* second = nullptr;
    EXPECT_EQ(handler->queryInterface(Steinberg::Vst::IComponentHandler2::iid, reinterpret_cast<void**>(&second)),
              Steinberg::kResultOk);
    // The query added a reference, which has to be given back before the handler's own.
    second->release();
    handler->release();
}

TEST(VST3EditorAdapter, SizeFollowsTheViewAndItsResizeRequests)
{
    Tests::CFakeView view;
    auto* editor = new CVST3EditorAdapter(&view);
    EXPECT_EQ(view.frame, static_cast<Steinberg::IPlugFrame*>(editor));
    CCounter sized;
    editor->GetSizeChangedEvent()->AddListener(sized);
    // The view is a fake and needs no real window, so the address of a local passes for the
    // handle.
    int parent = 0;
    ASSERT_TRUE(editor->Open(reinterpret_cast<Win::HWND>(&parent)));
    Core::C2DSize size;
    editor->GetSize(size);
    EXPECT_EQ(size.width, 400);
    EXPECT_EQ(size.height, 300);
    EXPECT_EQ(sized.count, 1);

    // A request for the size the view already has succeeds without a call to onSize, which keeps a
    // view that answers onSize with another request from going round in circles.
    Steinberg::ViewRect same{0, 0, 400, 300};
    EXPECT_EQ(editor->resizeView(&view, &same), Steinberg::kResultOk);
    EXPECT_EQ(view.onSizeCalls, 0);
    Steinberg::ViewRect larger{0, 0, 640, 480};
    EXPECT_EQ(editor->resizeView(&view, &larger), Steinberg::kResultOk);
    EXPECT_EQ(view.onSizeCalls, 1);
    EXPECT_EQ(sized.count, 2);
    // Refused are a request from a view that is not the editor's, a missing rectangle and one
    // whose right edge lies left of its left edge, here a width of -5.
    Tests::CFakeView other;
    EXPECT_EQ(editor->resizeView(&other, &larger), Steinberg::kInvalidArgument);
    EXPECT_EQ(editor->resizeView(&view, nullptr), Steinberg::kInvalidArgument);
    Steinberg::ViewRect inverted{0, 0, -5, 10};
    EXPECT_EQ(editor->resizeView(&view, &inverted), Steinberg::kInvalidArgument);

    editor->Close();
    EXPECT_EQ(view.removedCalls, 1);
    editor->GetSize(size);
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(sized.count, 3);
    // Closing twice must not detach the view again or raise another size event.
    editor->Close();
    EXPECT_EQ(view.removedCalls, 1);
    EXPECT_EQ(sized.count, 3);
    editor->GetSizeChangedEvent()->RemoveListener(&sized);
    editor->release();
    // The last release destroys the editor, which takes itself off the view as its frame and drops
    // its reference, leaving the view's own.
    EXPECT_EQ(view.refs, 1u);
    EXPECT_EQ(view.frame, nullptr);
}
