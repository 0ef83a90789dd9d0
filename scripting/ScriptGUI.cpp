/*
 * Lets scripts ask for the state of keys and mouse buttons and the mouse position, and load and
 * set cursors. The functions are registered in two namespaces through the registrar, which picks
 * the calling convention. A loaded cursor lives in a counted object that the script holds by
 * handle; setting one passes that object's handle on to the framework. SetCursor has one version
 * for each convention, because they differ in who releases the argument.
 */
#include "scripting/ScriptGUI.h"

#include "core/Geometry.h"
#include "graphics/ResourcesManager.h"
#include "gui/PlatformShims.h"
#include "scripting/ScriptCalls.h"

#include <angelscript.h>

#include <cstring>
#include <memory>
#include <string>

namespace Tessik::AppEngineAngelScript {

using namespace AngelScript;

namespace GuiApi {
namespace {

// The framework's key codes.
constexpr int kAltKey = 0;
constexpr int kShiftKey = 1;
constexpr int kControlKey = 3;

constexpr char kSystemPrefix[] = "system::";

// A cursor a script holds; cursors belong to the user-interface thread.
class CScriptCursor : public ScriptCalls::CCounted
{
public:
    // Takes ownership of the cursor, which must not be null: GetHandle uses it unchecked, and
    // LoadCursor builds the object only around a real one.
    explicit CScriptCursor(GUI::ICursor* cursor) : m_cursor(cursor) {}
    Win::HCURSOR GetHandle() const { return m_cursor->GetHandle(); }

private:
    std::unique_ptr<GUI::ICursor> m_cursor;
};

bool IsAltKeyDown()
{
    return GUI::IsKeyPressed(kAltKey);
}
bool IsShiftKeyDown()
{
    return GUI::IsKeyPressed(kShiftKey);
}
bool IsCmdKeyDown()
{
    // The answer is fixed, so scripts that ask for this key still run.
    return false;
}
bool IsCtrlKeyDown()
{
    return GUI::IsKeyPressed(kControlKey);
}

bool IsButtonDown(unsigned index)
{
    // Only indices 0 to 4 reach the framework. A negative script value arrives as a large unsigned
    // number and gives false.
    return index <= 4 && GUI::IsMouseButtonPressed(static_cast<int>(index));
}

int GetXPosition()
{
    // Each call samples the position anew, so X and Y read one after the other may belong to
    // different moments.
    Core::C2DPoint point;
    GUI::GetMousePosition(point);
    return point.x;
}

int GetYPosition()
{
    Core::C2DPoint point;
    GUI::GetMousePosition(point);
    return point.y;
}

CScriptCursor* LoadCursor(std::string name)
{
    GUI::ICursor* cursor = nullptr;
    // True when the name does not start with the prefix: "system::hand" is found at 0,
    // "my::system::hand" is not. An unknown system name yields null and is not looked up among the
    // resources.
    if (name.rfind(kSystemPrefix, 0) != 0)
        cursor = GUI::GetResourcesManager().GetCursor(name.c_str());
    else if (const int index = FindSystemCursorName(name.c_str()); index >= 0)
        cursor = GUI::CreateSystemCursor(index);
    return cursor != nullptr ? new CScriptCursor(cursor) : nullptr;
}

void ApplyCursor(const CScriptCursor* cursor)
{
    Win::HCURSOR handle = cursor != nullptr ? cursor->GetHandle() : nullptr;
    // A null cursor gives a null handle, which is set like any other; a handle already current is
    // not set again.
    if (handle != GUI::GetCurrentCursor())
        GUI::SetCurrentCursor(handle);
}

// A native call hands the handle over counted; a generic call releases it itself.
void SetCursorNative(CScriptCursor* cursor)
{
    // Applied before the release, which may delete the object whose handle is read here.
    ApplyCursor(cursor);
    if (cursor != nullptr)
        cursor->Release();
}

void SetCursorGeneric(asIScriptGeneric* generic)
{
    // The slot holds the handle itself, hence the pointer to a pointer.
    ApplyCursor(*static_cast<CScriptCursor**>(generic->GetAddressOfArg(0)));
}

} // namespace
} // namespace GuiApi

using namespace GuiApi;

int FindSystemCursorName(const char* name)
{
    struct CEntry
    {
        const char* name;
        int index;
    };
    static const CEntry kCursors[] = {
        {"system::normal", GUI::kCursorArrow},
        {"system::hand", GUI::kCursorHand},
        {"system::cross", GUI::kCursorCross},
        {"system::size", GUI::kCursorSizeAll},
        {"system::size_h", GUI::kCursorSizeWE},
        {"system::size_v", GUI::kCursorSizeNS},
        {"system::size_up_left", GUI::kCursorSizeNWSE},
        {"system::size_up_right", GUI::kCursorSizeNESW},
        {"system::wait", GUI::kCursorWait},
        {"system::no", GUI::kCursorNo},
        {"system::Ibeam", GUI::kCursorIBeam},
        {"system::working", GUI::kCursorAppStarting},
        {"system::up", GUI::kCursorUpArrow},
        {"system::open_hand", GUI::kCursorOpenHand},
    };
    if (name == nullptr)
        return -1;
    // The match is exact and case-sensitive: "system::Ibeam" is found, "system::ibeam" gives -1.
    for (const CEntry& entry : kCursors)
        if (std::strcmp(entry.name, name) == 0)
            return entry.index;
    return -1;
}

void RegisterGUIScriptAPI(asIScriptEngine* engine)
{
    ScriptCalls::CRegistrar r(engine);
    {
        // The inner block ends this scope before the next one opens, as a closing scope always
        // returns to the global namespace.
        ScriptCalls::CNamespaceScope scope(engine, "Ts::Keyboard");
        r.Global<&IsAltKeyDown>("bool IsAltKeyDown()");
        r.Global<&IsShiftKeyDown>("bool IsShiftKeyDown()");
        r.Global<&IsCmdKeyDown>("bool IsCmdKeyDown()");
        r.Global<&IsCtrlKeyDown>("bool IsCtrlKeyDown()");
    }
    ScriptCalls::CNamespaceScope scope(engine, "Ts::Mouse");
    r.Global<&IsButtonDown>("bool IsButtonDown(uint index)");
    r.Global<&GetXPosition>("int GetXPosition()");
    r.Global<&GetYPosition>("int GetYPosition()");
    // Registered before the two functions below, whose declarations name the type.
    r.CountedType<CScriptCursor>("Cursor");
    r.Global<&LoadCursor>("Cursor@ LoadCursor(string cursor)");
    // Not left to the registrar: its generic wrapper would call the native version, whose release
    // would come on top of the engine's own.
    if (ScriptCalls::UseGeneric())
        engine->RegisterGlobalFunction("void SetCursor(Cursor@ cursor)", AngelScript::asFunctionPtr(SetCursorGeneric),
                                       asCALL_GENERIC);
    else
        engine->RegisterGlobalFunction("void SetCursor(Cursor@ cursor)", AngelScript::asFunctionPtr(SetCursorNative),
                                       asCALL_CDECL);
}

} // namespace Tessik::AppEngineAngelScript
