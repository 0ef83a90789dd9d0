// OLE-shaped drag and drop: data objects and enumerators, drop-target registration, and DoDragDrop
// carrying a drag between two windows of the layer, driven by raw input.
#include "platform/win/DragDrop.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/InputInjector.h"
#include "platform/win/RawInput.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tessik::Win;
namespace Inject = Tessik::Win::Injector;
using Detail::MouseButton;

namespace {

// Describes Unicode text as full content; the index -1 stands for the whole of it. The medium can
// be changed to ask for one that the object does not hold.
FORMATETC TextFormat(DWORD tymed = TYMED_HGLOBAL)
{
    FORMATETC format;
    format.cfFormat = CF_UNICODETEXT;
    format.dwAspect = DVASPECT_CONTENT;
    format.lindex = -1;
    format.tymed = tymed;
    return format;
}

// Returns an object that holds the text; the caller owns the reference and must release it.
IDataObject* TextObject(const std::u16string& text)
{
    IDataObject* object = nullptr;
    Detail::CreateDataObject(&object);
    FORMATETC format = TextFormat();
    STGMEDIUM medium;
    medium.tymed = TYMED_HGLOBAL;
    // The terminator is stored too, because ReadText relies on it: "x" takes 4 bytes.
    medium.hGlobal = Detail::GlobalFromBytes(text.c_str(), (text.size() + 1) * sizeof(char16_t));
    // TRUE hands the memory block over to the object, so it must not be released here.
    object->SetData(&format, &medium, TRUE);
    return object;
}

std::u16string ReadText(IDataObject* object)
{
    FORMATETC format = TextFormat();
    STGMEDIUM medium;
    if (object->GetData(&format, &medium) != S_OK)
        return u"<none>";
    // The text is copied out while the block is locked, before the medium is released.
    std::u16string text(static_cast<const char16_t*>(GlobalLock(medium.hGlobal)));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return text;
}

// A drop target that records the calls and answers copy with Control held, else move.
class RecordingTarget final : public Detail::TComObject<IDropTarget>
{
public:
    // One entry for each call with its screen point, such as "enter 250,20"; a leave has no point.
    std::vector<std::string> calls;
    std::u16string dropped;
    // The effects this target is willing to give. A test narrows it to make the target refuse.
    DWORD accept = DROPEFFECT_COPY | DROPEFFECT_MOVE;

    // The effect comes in as what the source allows and goes out as the one chosen.
    HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override
    {
        Record("enter", point);
        *effect = Choose(keys, *effect);
        return data ? S_OK : E_INVALIDARG;
    }
    HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) override
    {
        Record("over", point);
        *effect = Choose(keys, *effect);
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        calls.push_back("leave");
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override
    {
        Record("drop", point);
        dropped = ReadText(data);
        *effect = Choose(keys, *effect);
        return S_OK;
    }
    // Taking a reference and giving it back returns the current count: 2 goes to 3 and back to 2.
    ULONG References()
    {
        AddRef();
        return Release();
    }

private:
    void Record(const char* what, POINTL point)
    {
        calls.push_back(std::string(what) + " " + std::to_string(point.x) + "," + std::to_string(point.y));
    }
    // Only effects that both sides permit are considered. Control picks copy if it is offered;
    // otherwise move comes first and copy second. With copy allowed and a target that accepts only
    // link nothing is left, and the result is 0, DROPEFFECT_NONE.
    DWORD Choose(DWORD keys, DWORD allowed) const
    {
        const DWORD offered = allowed & accept;
        if ((keys & MK_CONTROL) && (offered & DROPEFFECT_COPY))
            return DROPEFFECT_COPY;
        return offered & DROPEFFECT_MOVE ? DROPEFFECT_MOVE : offered & DROPEFFECT_COPY;
    }
};

// A drop source that plays one scripted input step at each QueryContinueDrag and decides as a
// framework source does: Escape cancels, a released left button drops.
class ScriptedSource final : public Detail::TComObject<IDropSource>
{
public:
    std::vector<std::function<void()>> steps;
    std::vector<DWORD> feedback;

    // Escape and the key state were taken before the step runs, so the input a step plays is acted
    // on at a later query. Once the steps are used up the drag simply goes on, so a script has to
    // finish with a release or an Escape.
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        if (next < steps.size())
            steps[next++]();
        if (escape)
            return DRAGDROP_S_CANCEL;
        return keys & MK_LBUTTON ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD effect) override
    {
        feedback.push_back(effect);
        // Leaves the cursor to DoDragDrop.
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }

private:
    std::size_t next = 0;
};

std::function<void()> DragMove(int x, int y)
{
    return [=] { Detail::RawMouseMove(POINT{x, y}); };
}
std::function<void()> Key(UINT key, bool down)
{
    return [=] { Detail::RawKeyEvent(key, key & 0x7F, down, false, nullptr); };
}
// Reads the cursor when the step runs and not when it is made, so the button goes up where the
// last move ended.
std::function<void()> Release()
{
    return [] {
        POINT at;
        GetCursorPos(&at);
        Detail::RawMouseButton(at, MouseButton::Left, false);
    };
}

// Window A (left) is the origin; window B (right) holds a child, and B's target serves the child too.
class DragDropTest : public ::testing::Test
{
protected:
    HWND a = nullptr, b = nullptr, child = nullptr;
    // The fixture holds the first reference and gives it up in TearDown; registration adds its
    // own.
    RecordingTarget* target = new RecordingTarget;

    void SetUp() override
    {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "DragDropTestWindow";
        RegisterClassExA(&windowClass);
        a = Create(0, 0, 100, 100, nullptr);
        b = Create(200, 0, 100, 100, nullptr);
        // Lies at 210 to 259 across and 10 to 59 down on the screen, so a drag to (250, 20) hits
        // the child and one to (260, 30) hits B itself.
        child = Create(10, 10, 50, 50, b);
        ASSERT_EQ(OleInitialize(nullptr), S_OK);
        SetFocus(a);
        Inject::MoveMouse(10, 10);
        // A drag needs the button held from the start, since ScriptedSource drops as soon as it
        // sees the button up.
        Inject::PressButton();
    }
    void TearDown() override
    {
        // A negative state means that the button is down. Tests that ended in a drop have already
        // released it.
        if (GetKeyState(VK_LBUTTON) < 0)
            Inject::ReleaseButton();
        // The registry's reference goes before the fixture's own, and both before the window.
        // Where a test registered nothing, this just returns an error.
        RevokeDragDrop(b);
        target->Release();
        DestroyWindow(b);
        DestroyWindow(a);
        OleUninitialize();
        UnregisterClassA("DragDropTestWindow", nullptr);
        Inject::Pump();
    }
    // Without a parent the position is on the screen; with one it is relative to the parent.
    static HWND Create(int x, int y, int w, int h, HWND parent)
    {
        return CreateWindowExA(0, "DragDropTestWindow", "", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, x, y, w, h,
                               parent, nullptr, nullptr, nullptr);
    }
};

} // namespace

TEST_F(DragDropTest, DragFromOneWindowToAnotherDeliversTheDataObject)
{
    ASSERT_EQ(RegisterDragDrop(b, target), S_OK);
    EXPECT_EQ(RegisterDragDrop(b, target), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(target->References(), 2u); // held by the registry

    IDataObject* data = TextObject(u"a curve");
    auto* source = new ScriptedSource;
    // Starts over A, enters B through its child, and presses and releases Control between moves,
    // so that the effect changes both with and without a movement of the pointer.
    source->steps = {DragMove(50, 50),  DragMove(250, 20),      DragMove(260, 30), Key(VK_CONTROL, true),
                     DragMove(262, 30), Key(VK_CONTROL, false), DragMove(265, 30), Release()};
    // A value that is no drop effect, which shows that DoDragDrop writes the result.
    DWORD effect = 99;
    EXPECT_EQ(DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    EXPECT_EQ(target->dropped, u"a curve");
    // The child's point finds the parent's target; the key messages re-ask it, Control made it copy.
    EXPECT_EQ(target->calls, (std::vector<std::string>{"enter 250,20", "over 260,30", "over 260,30", "over 262,30",
                                                       "over 262,30", "over 265,30", "drop 265,30"}));
    // The two NONE entries come before the pointer reaches B. The other six match the enter and
    // the five overs: move twice, copy twice while Control is down, then move twice.
    EXPECT_EQ(source->feedback,
              (std::vector<DWORD>{DROPEFFECT_NONE, DROPEFFECT_NONE, DROPEFFECT_MOVE, DROPEFFECT_MOVE, DROPEFFECT_COPY,
                                  DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_MOVE}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), a); // focus stays where it was
    source->Release();
    data->Release();
}

// Three drags that end without a drop: a cancel, a release outside the target and a release over a
// target that refuses.
TEST_F(DragDropTest, EscapeOrAReleaseOverNothingDropsNothing)
{
    ASSERT_EQ(RegisterDragDrop(b, target), S_OK);
    IDataObject* data = TextObject(u"x");
    auto* source = new ScriptedSource;
    source->steps = {DragMove(250, 20), Key(VK_ESCAPE, true)};
    DWORD effect = 99;
    EXPECT_EQ(DoDragDrop(data, source, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"enter 250,20", "leave"}));
    source->Release();
    // The step only pressed the key; left down, it would remain so in the next drag.
    Inject::ReleaseKey(VK_ESCAPE);

    // Leaving the target and letting go outside: a drop with no effect, the target only left. The
    // pointer is still over the target when the drag starts.
    target->calls.clear();
    source = new ScriptedSource;
    source->steps = {DragMove(255, 20), DragMove(150, 20), Release()};
    EXPECT_EQ(DoDragDrop(data, source, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"enter 250,20", "over 255,20", "leave"}));
    EXPECT_TRUE(target->dropped.empty());
    source->Release();

    // A target that refuses what is allowed gets no drop.
    Inject::PressButton();
    target->calls.clear();
    // The source allows just copy, so Choose finds nothing in common. A release then reaches the
    // target as a leave and not as a drop.
    target->accept = DROPEFFECT_LINK;
    source = new ScriptedSource;
    source->steps = {DragMove(250, 20), Release()};
    EXPECT_EQ(DoDragDrop(data, source, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"enter 250,20", "leave"}));
    source->Release();
    data->Release();
}

TEST_F(DragDropTest, RegistrationNeedsOleAndAWindowAndIsRevokedOnce)
{
    EXPECT_EQ(RegisterDragDrop(nullptr, target), DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(RegisterDragDrop(b, nullptr), E_INVALIDARG);
    EXPECT_EQ(RevokeDragDrop(b), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE); // nested
    // Initialisation is counted: SetUp and the nested call make two, and both are undone here so
    // that registration fails. The call after it restores the one that TearDown undoes.
    OleUninitialize();
    OleUninitialize();
    EXPECT_EQ(RegisterDragDrop(b, target), CO_E_NOTINITIALIZED);
    OleInitialize(nullptr);
    EXPECT_EQ(RegisterDragDrop(b, target), S_OK);
    EXPECT_EQ(RevokeDragDrop(b), S_OK);
    // Revoking gave back the registry's reference, which leaves the fixture's.
    EXPECT_EQ(target->References(), 1u);
    DWORD effect = 0;
    EXPECT_EQ(DoDragDrop(nullptr, nullptr, DROPEFFECT_COPY, &effect), E_INVALIDARG);
}

TEST_F(DragDropTest, DragDetectWaitsForTheThreshold)
{
    // Input already queued reaches the detection loop in order.
    Detail::RawMouseMove(POINT{12, 8}); // within half of SM_CXDRAG / SM_CYDRAG
    // Three pixels from the start and past the limit, so the first call reports a drag.
    Detail::RawMouseMove(POINT{13, 10});
    EXPECT_TRUE(DragDetect(a, POINT{10, 10}));
    // One pixel away and then a release: the button went up within the limit, so this is a click.
    Detail::RawMouseMove(POINT{11, 11});
    Detail::RawMouseButton(POINT{11, 11}, MouseButton::Left, false);
    EXPECT_FALSE(DragDetect(a, POINT{10, 10}));
    EXPECT_FALSE(DragDetect(a, POINT{10, 10})); // no button held
    EXPECT_EQ(GetCapture(), nullptr);
}

// Goes through the data object without a drag: what it answers to queries, who owns the media, and
// how its enumerator moves.
TEST(DataObjectTest, KeepsMediaAndEnumeratesFormats)
{
    IDataObject* object = TextObject(u"first");
    FORMATETC format = TextFormat();
    EXPECT_EQ(object->QueryGetData(&format), S_OK);
    FORMATETC stream = TextFormat(TYMED_ISTREAM);
    // The format is known but not in this medium, which is a different error from an unknown
    // format.
    EXPECT_EQ(object->QueryGetData(&stream), DV_E_TYMED);
    FORMATETC other = TextFormat();
    other.cfFormat = CF_HDROP;
    EXPECT_EQ(object->QueryGetData(&other), DV_E_FORMATETC);
    STGMEDIUM medium;
    EXPECT_EQ(object->GetData(&other, &medium), DV_E_FORMATETC);
    EXPECT_EQ(object->GetData(nullptr, &medium), E_INVALIDARG);
    EXPECT_EQ(ReadText(object), u"first");
    EXPECT_EQ(ReadText(object), u"first"); // each GetData hands out a copy

    // Without release the object keeps its own copy; the same format is replaced.
    STGMEDIUM mine;
    mine.tymed = TYMED_HGLOBAL;
    // Six letters and the terminator at two bytes each make 14.
    mine.hGlobal = Detail::GlobalFromBytes(u"second", 14);
    EXPECT_EQ(object->SetData(&format, &mine, FALSE), S_OK);
    // FALSE left the block with the test, which frees it here. The object must still read "second"
    // afterwards, from its own copy.
    ReleaseStgMedium(&mine);
    EXPECT_EQ(mine.hGlobal, nullptr);
    EXPECT_EQ(ReadText(object), u"second");
    mine.tymed = TYMED_HGLOBAL;
    mine.hGlobal = Detail::MakeDropFiles({"/tmp/a b"});
    EXPECT_EQ(object->SetData(&other, &mine, TRUE), S_OK);

    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(object->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    FORMATETC got[3];
    ULONG fetched = 0;
    // Three were asked for and two are stored, so the call fills two and returns S_FALSE. The
    // replaced text has kept its first place and was not added again.
    EXPECT_EQ(formats->Next(3, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(got[0].cfFormat, CF_UNICODETEXT);
    EXPECT_EQ(got[1].cfFormat, CF_HDROP);
    EXPECT_EQ(formats->Reset(), S_OK);
    // Now at the second format. The clone starts from the same position, and reading from it must
    // not move this one.
    EXPECT_EQ(formats->Skip(1), S_OK);
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(formats->Clone(&clone), S_OK);
    EXPECT_EQ(clone->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    EXPECT_EQ(formats->Next(1, got, nullptr), S_OK); // the clone moved on its own
    // Both formats have been passed, so there is nothing left to skip.
    EXPECT_EQ(formats->Skip(1), S_FALSE);
    clone->Release();
    formats->Release();
    IEnumFORMATETC* none = nullptr;
    EXPECT_EQ(object->EnumFormatEtc(DATADIR_SET, &none), E_NOTIMPL);
    FORMATETC canonical;
    EXPECT_EQ(object->GetCanonicalFormatEtc(&format, &canonical), DATA_S_SAMEFORMATETC);
    EXPECT_EQ(object->DAdvise(&format, 0, nullptr, nullptr), OLE_E_ADVISENOTSUPPORTED);
    object->Release();
}

TEST(ComTest, GuidsAreRandomAndTheDragImageHelperIsHarmless)
{
    GUID first, second;
    ASSERT_EQ(CoCreateGuid(&first), S_OK);
    ASSERT_EQ(CoCreateGuid(&second), S_OK);
    EXPECT_FALSE(IsEqualGUID(first, second));
    // The top four bits hold the version, 4 for a random GUID; the top two bits of Data4[0] must
    // be 10, which means 0x80 to 0xBF.
    EXPECT_EQ(first.Data3 >> 12, 4);
    EXPECT_EQ(first.Data4[0] & 0xC0, 0x80);
    EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);

    IDragSourceHelper* source = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper,
                               reinterpret_cast<void**>(&source)),
              S_OK);
    IDragSourceHelper2* source2 = nullptr;
    // Each successful QueryInterface adds a reference of its own, so all three pointers are
    // released below.
    ASSERT_EQ(source->QueryInterface(IID_IDragSourceHelper2, reinterpret_cast<void**>(&source2)), S_OK);
    EXPECT_EQ(source2->SetFlags(DSH_ALLOWDROPDESCRIPTIONTEXT), S_OK);
    SHDRAGIMAGE image;
    EXPECT_EQ(source2->InitializeFromBitmap(&image, nullptr), S_OK);
    IDropTargetHelper* target = nullptr;
    ASSERT_EQ(source->QueryInterface(IID_IDropTargetHelper, reinterpret_cast<void**>(&target)), S_OK);
    EXPECT_EQ(target->DragLeave(), S_OK);
    target->Release();
    source2->Release();
    source->Release();
    void* nothing = nullptr;
    // An interface identifier is no registered class, so creation must fail and leave the pointer
    // null.
    EXPECT_EQ(CoCreateInstance(IID_IDataObject, nullptr, CLSCTX_ALL, IID_IUnknown, &nothing), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(nothing, nullptr);
}
