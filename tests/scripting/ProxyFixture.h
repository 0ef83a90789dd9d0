// The application script engine over the real proxies, with one model object of every kind.
#pragma once

#include "AppScriptFixture.h"

#include "core/EventProvider.h"
#include "datamodel/Action.h"
#include "datamodel/ModelValueSerializerFactory.h"
#include "datamodel/ObjectsGroup.h"
#include "math/Constants.h"
#include "math/GenericPropertyValueWrapper.h"
#include "scripting/ASProxies.h"

namespace Tessik::AppEngineAngelScript::Test {

using namespace DataModel::Objects;

// For parameters, strings, curves and surfaces there are two objects each, the first behind the
// plain serializer and the second behind the const one: gain and level, name and label, curve and
// shape, surface and field. Their values differ, so a script that reaches the wrong one shows it.
class ProxyScriptTest : public AppScriptTestBase
{
protected:
    ProxyScriptTest() : AppScriptTestBase(nullptr) {}

    void SetUp() override
    {
        AppScriptTestBase::SetUp();
        gain = new CCaptureParam();
        gain->GetWritableInfo().SetMax(10);
        gain->SetValue(3);
        objects.AddObject("gain", factory.CreateParamSerializer(gain, true), true);
        level = new CCaptureParam();
        level->GetWritableInfo().SetMax(100);
        level->SetValue(40);
        objects.AddObject("level", factory.CreateConstParamSerializer(level, true), true);
        name = new CCaptureString("abc");
        objects.AddObject("name", factory.CreateStringSerializer(name, true), true);
        label = new CCaptureString("xyz");
        objects.AddObject("label", factory.CreateConstStringSerializer(label, true), true);
        curve = new CCaptureCurve();
        curve->SetValue(Math::CConstantFunction(2));
        objects.AddObject("curve", factory.CreateCurveSerializer(curve, true), true);
        shape = new CCaptureCurve();
        shape->SetValue(Math::CConstantFunction(7));
        objects.AddObject("shape", factory.CreateConstCurveSerializer(shape, true), true);
        surface = new CCaptureSurface();
        surface->SetValue(Math::CConstantBinaryFunction(4));
        objects.AddObject("surface", factory.CreateSurfaceSerializer(surface, true), true);
        field = new CCaptureSurface();
        field->SetValue(Math::CConstantBinaryFunction(9));
        objects.AddObject("field", factory.CreateConstSurfaceSerializer(field, true), true);
        prop = new CCaptureCustomProperty();
        // Takes its function from shape, which therefore has to have its value by now.
        prop->SetValue(GenericPropertyValueWrapper<Math::IFunction>(&shape->GetValue()));
        objects.AddObject("prop", factory.CreateCustomPropertySerializer(prop, true), true);
        group = new CObjectsGroup();
        // The group's "g" is the very object registered as "gain", so gain must be added before
        // this line, and a script reaches one parameter by two names.
        group->AddObject("g", objects.GetObject("gain"));
        objects.AddObject("group", factory.CreateGroupSerializer(group, true), true);
        auto* events = new Runtime::CDynamicObject();
        // The provider is a member of the fixture, so the test can raise the event without a
        // script.
        events->AddEventProvider(&changed, false);
        objects.AddObject("changed", events, true);
        // Executing "fire" calls Fire on this fixture, which notifies the listeners of "changed":
        // a script can thus set off the event that it listens to.
        fire = new CAction(new Core::TCommand<ProxyScriptTest>(this, &ProxyScriptTest::Fire), true);
        objects.AddObject("fire", factory.CreateConstActionSerializer(fire, true), true);
    }

    void TearDown() override
    {
        // The proxies let go of the event first, the group of its members before they go.
        engine.Disconnect();
        group->Disconnect();
        AppScriptTestBase::TearDown();
    }

    // Commands print into the log: the output of one run alone, without the engine's notes of the
    // exceptions that scripts raise (caught ones included).
    std::string Output(const char* text)
    {
        // Drops what set-up and earlier runs logged.
        log.entries.clear();
        Run(text);
        std::string printed;
        // The search is tied to position 0, so only entries that begin with this text are left
        // out; one that has it further on is kept.
        for (const CRecordingLog::Entry& entry : log.entries)
            if (entry.text.rfind("Exception: ", 0) != 0)
                printed += entry.text + "\n";
        // Each entry kept ends in a newline: printing a, then b, gives "a\nb\n", and a run that
        // prints nothing gives an empty string.
        return printed;
    }

    void Fire() { changed.Notify(); }

    Serialization::CModelValueSerializerFactory factory;
    // Set in SetUp, these let a test read and change the model directly and compare the result
    // with what a script sees.
    CCaptureParam* gain = nullptr;
    CCaptureParam* level = nullptr;
    CCaptureString* name = nullptr;
    CCaptureString* label = nullptr;
    CCaptureCurve* curve = nullptr;
    CCaptureCurve* shape = nullptr;
    CCaptureSurface* surface = nullptr;
    CCaptureSurface* field = nullptr;
    CCaptureCustomProperty* prop = nullptr;
    CObjectsGroup* group = nullptr;
    CAction* fire = nullptr;
    Core::CEventProvider changed;
};

} // namespace Tessik::AppEngineAngelScript::Test
