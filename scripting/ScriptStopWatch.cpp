/*
 * Wraps the framework's stopwatch in a reference-counted object and registers it as a script
 * reference type, so scripts hold it by handle and the release that brings the count to zero
 * deletes it.
 */
#include "scripting/ScriptStopWatch.h"

#include "core/PreciseCPUWatch.h"

#include <angelscript.h>

namespace Tessik::AngelScriptEngine {

using namespace AngelScript;

namespace {

struct CScriptStopWatch
{
    void AddRef() { ++refs; }
    void Release()
    {
        if (--refs == 0)
            delete this;
    }
    double GetElapsed() const { return watch.GetElapsedMilliseconds(); }
    void Start() { watch.Start(); }
    // A stop without a start keeps the reading.
    void Stop()
    {
        if (watch.IsRunning())
            watch.Stop();
    }

    // Starts at one because the factory hands this first reference to the script; an extra AddRef
    // there would leak the watch.
    int refs = 1;
    System::CPreciseCPUWatch watch;
};

// Under the generic convention the handle is returned by writing the pointer into the return slot.
void StopWatchFactory(asIScriptGeneric* generic)
{
    *static_cast<CScriptStopWatch**>(generic->GetAddressOfReturnLocation()) = new CScriptStopWatch();
}

} // namespace

void RegisterStopWatchScriptAPI(asIScriptEngine* engine)
{
    // The size is 0 since the factory allocates the object. The type must exist before the
    // behaviours and methods that name it.
    engine->RegisterObjectType("StopWatch", 0, asOBJ_REF);
    engine->RegisterObjectBehaviour("StopWatch", asBEHAVE_FACTORY, "StopWatch@ f()", asFUNCTION(StopWatchFactory),
                                    asCALL_GENERIC);
    engine->RegisterObjectBehaviour("StopWatch", asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptStopWatch, AddRef),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour("StopWatch", asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptStopWatch, Release),
                                    asCALL_THISCALL);
    // Scripts read this as the property "elapsed", in milliseconds.
    engine->RegisterObjectMethod("StopWatch", "double get_elapsed() const property",
                                 asMETHOD(CScriptStopWatch, GetElapsed), asCALL_THISCALL);
    engine->RegisterObjectMethod("StopWatch", "void Start()", asMETHOD(CScriptStopWatch, Start), asCALL_THISCALL);
    engine->RegisterObjectMethod("StopWatch", "void Stop()", asMETHOD(CScriptStopWatch, Stop), asCALL_THISCALL);
}

} // namespace Tessik::AngelScriptEngine
