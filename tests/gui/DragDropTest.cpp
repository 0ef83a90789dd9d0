// Drag and drop without windows: the operation choice, the source and target bases, the current-target
// switching, and the data object a drag offers (rendering once, format order, Reset and Clone).
#include "gui/DragDropHelper.h"

#include "core/ClipboardFormat.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::GUI;

namespace DndUnit {

// A mouse event with modifier keys and a position.
class CKeysEvent : public CDragDropMouseEvent
{
public:
    CKeysEvent(bool control, bool alt, Core::C2DPoint at = {})
        : CDragDropMouseEvent((control ? Win::MK_CONTROL : 0u) | (alt ? Win::MK_ALT : 0u) | Win::MK_LBUTTON, at)
    {
    }
};

// The data a drop carries: a clipboard view of a plain data object of the layer.
std::unique_ptr<Win32DataObjectClipboard> MakeBytesClipboard()
{
    Win::IDataObject* object = nullptr;
    Win::Detail::CreateDataObject(&object);
    auto view = std::make_unique<Win32DataObjectClipboard>(object);
    // Drops the creation reference. The view is returned and used afterwards, so it has to keep a
    // reference of its own.
    object->Release();
    return view;
}

// Provides and receives one type; counts what it is asked.
class CTypeHandler : public IClipboardDataProvider, public IClipboardDataReceiver
{
public:
    CTypeHandler(std::string type, std::string payload) : m_type(std::move(type)), m_payload(std::move(payload)) {}
    TypeNamesIterator* BuildProvidedTypesIterator() override { return new CTypeNamesIterator({m_type}); }
    bool GetData(System::IClipboard& target, const char* type) override
    {
        // Counted before the type is compared, so a request for a type it does not provide counts
        // as well.
        ++renders;
        return m_type == type && target.SetData(m_payload.data(), static_cast<int>(m_payload.size()), type);
    }
    TypeNamesIterator* BuildAcceptedTypesIterator() override { return new CTypeNamesIterator({m_type}); }
    bool CanReceive(const System::IClipboard& source) override { return source.IsFormatAvailable(m_type.c_str()); }
    bool Receive(const System::IClipboard&) override
    {
        // Counted even when the handler refuses, so a test can tell a refused drop from one that
        // was never offered.
        ++received;
        return takes;
    }
    int renders = 0;
    int received = 0;
    bool takes = true;

private:
    std::string m_type;
    std::string m_payload;
};

struct CCounter : Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

// A target that logs its calls and answers a fixed operation.
class CLogTarget : public IDragDropTarget
{
public:
    CLogTarget(std::vector<std::string>& log, std::string name, int answer = kDragDropCopy)
        : m_log(log), m_name(std::move(name)), m_answer(answer)
    {
    }
    bool AcceptsDropAt(const Core::C2DPoint&) override { return true; }
    TypeNamesIterator* BuildSupportedTypesIterator() override { return nullptr; }
    int DragEnter(const System::IClipboard&, const IMouseEvent&, int allowed) override { return Log("enter", allowed); }
    int DragOver(const System::IClipboard&, const IMouseEvent&, int allowed) override { return Log("over", allowed); }
    void DragLeave() override { m_log.push_back(m_name + " leave"); }
    int PrepareDrop(const System::IClipboard&, const IMouseEvent&, int allowed) override
    {
        // Only the log entry is wanted here. The answer comes from queryAnswer and is not limited
        // to the allowed operations, so a test can refuse at this step alone.
        Log("query", allowed);
        return queryAnswer;
    }
    int Drop(const System::IClipboard&, const IMouseEvent&, int allowed) override { return Log("drop", allowed); }
    int queryAnswer = kDragDropCopy;

private:
    // Writes entries such as "A enter 3" and answers the fixed operation cut down to what is
    // allowed. A copy target gives copy when 3 is allowed and none when 0 is.
    int Log(const char* what, int allowed)
    {
        m_log.push_back(m_name + " " + what + " " + std::to_string(allowed));
        return m_answer & allowed;
    }
    // A reference to one list shared by several targets, so their calls stand in the order in
    // which they happened.
    std::vector<std::string>& m_log;
    std::string m_name;
    int m_answer;
};

} // namespace DndUnit

using namespace DndUnit;

// Control asks for copy, Alt for link, and no key for move; with both keys Control wins. If the
// wish is not offered, an offered operation is used instead: Alt with copy and move gives move,
// and Control with only link gives link. An offer of 0 or 8 contains no known operation and gives
// none.
TEST(DragDropOperationTest, ModifierKeysAndTheOfferChooseTheOperation)
{
    struct Case
    {
        bool control, alt;
        int offered, expected;
    };
    const Case cases[] = {
        {true, false, kDragDropCopy | kDragDropMove, kDragDropCopy},
        {false, false, kDragDropCopy | kDragDropMove, kDragDropMove},
        {true, false, kDragDropLink, kDragDropLink},
        {false, true, kDragDropAllOperations, kDragDropLink},
        {true, true, kDragDropAllOperations, kDragDropCopy},
        {false, true, kDragDropCopy | kDragDropMove, kDragDropMove},
        {false, false, kDragDropCopy, kDragDropCopy},
        {false, false, 0, kDragDropNone},
        {false, false, 8, kDragDropNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseDragDropOperation(CKeysEvent(c.control, c.alt), c.offered), c.expected)
            << c.control << c.alt << " offered " << c.offered;
    // Effects outside 1, 2 and 4 are no operation.
    for (Win::DWORD effect : {0u, 3u, 8u, 0x80000000u})
        EXPECT_EQ(DropEffectToOperation(effect), kDragDropNone);
    EXPECT_EQ(OperationToDropEffect(kDragDropLink), Win::DROPEFFECT_LINK);
}

TEST(DragDropSourceBaseTest, ProvidersMoveCommandsAndState)
{
    CDragDropSourceBase source;
    CTypeHandler first("text/a", "first"), second("text/a", "second"), other("text/b", "b");
    EXPECT_TRUE(source.AddDataProvider(&first));
    EXPECT_FALSE(source.AddDataProvider(&second)); // the type is taken
    EXPECT_TRUE(source.AddDataProvider(&other));
    EXPECT_FALSE(source.AddDataProvider(nullptr));
    // The refused provider adds no second entry, and the types come in the order of adding.
    EXPECT_EQ(TakeTypeNames(source.BuildProvidedTypesIterator()), (std::vector<std::string>{"text/a", "text/b"}));
    auto ownedClipboard = MakeBytesClipboard();
    System::IClipboard& clipboard = *ownedClipboard;
    ASSERT_TRUE(source.GetData(clipboard, "text/a"));
    std::unique_ptr<Core::IConstBuffer> bytes(clipboard.GetData("text/a"));
    // The payload shows that the first provider kept the type after the second one was turned
    // away.
    EXPECT_EQ(std::string(static_cast<const char*>(bytes->GetData()), bytes->GetSize()), "first");
    EXPECT_FALSE(source.GetData(clipboard, "text/c"));
    EXPECT_TRUE(source.HasDataType("text/b"));
    EXPECT_FALSE(source.HasDataType("text/c"));

    // The commands write their numbers here, so the list shows both that they ran and in which
    // order.
    std::vector<int> order;
    struct Step : Core::ICommand
    {
        Step(std::vector<int>& o, int n) : order(o), number(n) {}
        void Execute() override { order.push_back(number); }
        std::vector<int>& order;
        int number;
    } one(order, 1), two(order, 2);
    source.AddMoveCommand(&one);
    // A null command is ignored: the list checked later holds only 1 and 2.
    source.AddMoveCommand(nullptr);
    source.AddMoveCommand(&two);
    CCounter dragging, operation;
    source.GetDraggingChangedEvent().AddListener(dragging);
    source.GetOperationChangedEvent().AddListener(operation);

    source.SetAllowedOperations(kDragDropCopy);
    // Without a key the wish is move, but only copy is allowed, so the drag starts as copy.
    EXPECT_EQ(source.BeginDrag({}, CKeysEvent(false, false)), kDragDropCopy);
    EXPECT_TRUE(source.IsDragging());
    source.EndDrag(kDragDropMove);
    EXPECT_TRUE(order.empty()); // moving was not allowed
    EXPECT_FALSE(source.IsDragging());

    source.SetAllowedOperations(kDragDropCopy | kDragDropMove);
    source.BeginDrag({}, CKeysEvent(false, false));
    // The feedback call returns false, yet the operation it was given is stored, as the next check
    // shows.
    EXPECT_FALSE(source.GiveDragFeedback(kDragDropMove));
    EXPECT_EQ(source.GetOperation(), kDragDropMove);
    source.EndDrag(kDragDropMove);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(source.GetOperation(), kDragDropNone);
    // Two drags have begun and ended, with one change at each start and each end. The refused drag
    // comes later and is not in this count.
    EXPECT_EQ(dragging.count, 4);
    // Move and back to 0 at each end.
    EXPECT_EQ(operation.count, 4);

    // A source that allows nothing refuses the drag and is not left dragging.
    source.SetAllowedOperations(0);
    EXPECT_EQ(source.BeginDrag({}, CKeysEvent(false, false)), kDragDropNone);
    EXPECT_FALSE(source.IsDragging());
    source.Enable(false);
    EXPECT_FALSE(source.CanDragFrom({5, 5}));
    // The listeners are locals declared after the source, so they are destroyed before it and must
    // be taken off first.
    source.GetDraggingChangedEvent().RemoveListener(&dragging);
    source.GetOperationChangedEvent().RemoveListener(&operation);
}

TEST(DragDropTargetBaseTest, HandlersNarrowTheOfferAndADropNobodyTakesIsNone)
{
    CDragDropTargetBase target;
    CTypeHandler copier("text/a", ""), linker("text/b", "");
    // A handler is registered with the operations it may perform. Both the data's type and these
    // operations limit what the target answers.
    target.AddDropHandler(&copier, kDragDropCopy);
    target.AddDropHandler(&linker, kDragDropLink);
    EXPECT_EQ(TakeTypeNames(target.BuildSupportedTypesIterator()), (std::vector<std::string>{"text/a", "text/b"}));
    auto ownedData = MakeBytesClipboard();
    System::IClipboard& data = *ownedData;
    // Only text/a is stored, so the linker's CanReceive is false for this data.
    data.SetData("x", 1, "text/a");
    CCounter dropping, dropped;
    target.GetDroppingChangedEvent().AddListener(dropping);
    target.GetDroppedEvent().AddListener(dropped);

    // Only the copier can take this data: a move is not offered, link is not receivable.
    EXPECT_EQ(target.DragEnter(data, CKeysEvent(false, true), kDragDropAllOperations), kDragDropCopy);
    EXPECT_TRUE(target.IsDropping());
    // The source offers only move and the copier allows only copy. They share nothing, so the
    // answer is none, although the drag is still over the target.
    EXPECT_EQ(target.DragOver(data, CKeysEvent(false, false), kDragDropMove), kDragDropNone);
    target.DragLeave();
    EXPECT_FALSE(target.IsDropping());

    // From here the copier is asked but refuses, so the drop ends without an operation.
    copier.takes = false;
    target.DragEnter(data, CKeysEvent(false, false), kDragDropCopy);
    EXPECT_EQ(target.Drop(data, CKeysEvent(false, false), kDragDropCopy), kDragDropNone);
    EXPECT_EQ(copier.received, 1);
    EXPECT_EQ(linker.received, 0); // it cannot receive this data
    // The dropped event fires even though nobody took the data, so a listener cannot read it as
    // success.
    EXPECT_EQ(dropped.count, 1);
    EXPECT_FALSE(target.IsDropping());
    EXPECT_EQ(target.GetOperation(), kDragDropNone);

    copier.takes = true;
    // This drop comes without a DragEnter before it and still works; Control picks copy from the
    // two operations offered.
    EXPECT_EQ(target.Drop(data, CKeysEvent(true, false), kDragDropCopy | kDragDropMove), kDragDropCopy);
    // Two enters, one leave and one refused drop make four changes. The last drop had no enter, so
    // it adds none.
    EXPECT_EQ(dropping.count, 4);
    target.Enable(false);
    EXPECT_FALSE(target.AcceptsDropAt({1, 1}));
    target.GetDroppingChangedEvent().RemoveListener(&dropping);
    target.GetDroppedEvent().RemoveListener(&dropped);
}

TEST(DropTargetSwitchingTest, EnterOverLeaveAndTheQueryZeroPath)
{
    std::vector<std::string> log;
    CLogTarget a(log, "A"), b(log, "B");
    auto ownedData = MakeBytesClipboard();
    System::IClipboard& data = *ownedData;
    const CKeysEvent event(false, false);
    // The caller owns this pointer and the functions below update it through a reference. Null
    // means that no target is entered.
    IDragDropTarget* current = nullptr;
    EXPECT_EQ(EnterDropTarget(current, &a, data, event, 3), kDragDropCopy);
    EXPECT_EQ(OverDropTarget(current, &a, data, event, 3), kDragDropCopy);
    // Moving onto another target first leaves A, then enters B. B gets no extra "over" for the
    // same event, as the log shows.
    EXPECT_EQ(OverDropTarget(current, &b, data, event, 3), kDragDropCopy);
    EXPECT_EQ(current, &b);
    EXPECT_EQ(OverDropTarget(current, nullptr, data, event, 3), kDragDropNone);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"A enter 3", "A over 3", "A leave", "B enter 3", "B leave"}));

    // A query answered 0 drops the target without a leave; the drop then enters it afresh with nothing
    // allowed.
    log.clear();
    EnterDropTarget(current, &b, data, event, 3);
    b.queryAnswer = kDragDropNone;
    // The answer is kept because it becomes the allowed operations of the drop that follows.
    const int asked = PrepareDropOnTarget(current, &b, data, event, 3);
    EXPECT_EQ(asked, kDragDropNone);
    EXPECT_EQ(current, nullptr);
    // The refusal cleared the current target, so the drop has to enter B again, now with 0
    // allowed. Afterwards the current target is null once more.
    EXPECT_EQ(DropOnTarget(current, &b, data, event, asked), kDragDropNone);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"B enter 3", "B query 3", "B enter 0", "B drop 0"}));
    LeaveDropTarget(current);
    // Leaving with no current target makes no call, so the log keeps its four entries.
    EXPECT_EQ(log.size(), 4u);
}

TEST(DragDataObjectTest, RendersOnceListsStoredFormatsFirstAndClones)
{
    CDragDropSourceBase source;
    CTypeHandler a("DndUnit/a", "alpha"), b("DndUnit/b", "beta");
    source.AddDataProvider(&a);
    source.AddDataProvider(&b);
    Win::IDataObject* data = CreateDragDataObject(&source);
    Win32DataObjectClipboard view(data);
    // The view keeps the object alive from here on. The raw pointer is still used below, which
    // works only while the view exists.
    data->Release();
    // Something stored before any drop asks: listed first.
    ASSERT_TRUE(view.SetData("t", 2, System::CClipboard::kUnicodeTextFormat));

    EXPECT_TRUE(view.IsFormatAvailable("DndUnit/b"));
    EXPECT_FALSE(view.IsFormatAvailable("DndUnit/none"));
    // Asking whether a format is available must not render it, since a drop target may ask many
    // times during a drag.
    EXPECT_EQ(b.renders, 0);
    // The first pass renders the data and the second gets the stored copy, so the provider is
    // asked once.
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<Core::IConstBuffer> bytes(view.GetData("DndUnit/b"));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::string(static_cast<const char*>(bytes->GetData()), bytes->GetSize()), "beta");
    }
    EXPECT_EQ(b.renders, 1);
    EXPECT_EQ(view.GetData("DndUnit/none"), nullptr);

    // The text was stored first and DndUnit/b by its rendering. DndUnit/a has not been rendered
    // and therefore comes last, although its provider was added before the other.
    const std::vector<std::string> expected{System::CClipboard::kUnicodeTextFormat, "DndUnit/b", "DndUnit/a"};
    EXPECT_EQ(TakeTypeNames(view.GetFormats()), expected);

    Win::IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(Win::DATADIR_GET, &formats), Win::S_OK);
    Win::FORMATETC record[3];
    Win::ULONG fetched = 0;
    ASSERT_EQ(formats->Next(1, record, &fetched), Win::S_OK);
    Win::IEnumFORMATETC* copy = nullptr;
    ASSERT_EQ(formats->Clone(&copy), Win::S_OK);
    // Three records are asked for but only two remain, so the result is S_FALSE with a count of 2.
    ASSERT_EQ(copy->Next(3, record, &fetched), Win::S_FALSE);
    EXPECT_EQ(fetched, 2u); // the clone goes on where the original was
    EXPECT_EQ(record[0].cfFormat, System::NameToClipboardFormat("DndUnit/b"));
    EXPECT_EQ(record[1].cfFormat, System::NameToClipboardFormat("DndUnit/a"));
    // Rewinds the original enumerator, whose next record is the text format again.
    formats->Reset();
    ASSERT_EQ(formats->Next(1, record, &fetched), Win::S_OK);
    EXPECT_EQ(record[0].cfFormat, Win::CF_UNICODETEXT);
    copy->Release();
    formats->Release();

    // Plain refusals of the data object.
    Win::FORMATETC bad = MakeFormatEtc(Win::CF_UNICODETEXT);
    // The text format itself is stored; only the requested medium is wrong, so the refusal must
    // name the medium.
    bad.tymed = Win::TYMED_ISTREAM;
    Win::STGMEDIUM medium;
    EXPECT_EQ(data->QueryGetData(&bad), Win::DV_E_TYMED);
    EXPECT_EQ(data->GetData(nullptr, &medium), Win::DV_E_FORMATETC);
    EXPECT_EQ(data->GetDataHere(&bad, &medium), Win::STG_E_MEDIUMFULL);
    EXPECT_EQ(data->DAdvise(&bad, 0, nullptr, nullptr), Win::OLE_E_ADVISENOTSUPPORTED);
    EXPECT_FALSE(view.Empty());
}

TEST(DataObjectContainerTest, StoreReplacesAndQueryNamesWhatIsWrong)
{
    CGenericDataObjectContainer container;
    Win::FORMATETC text = MakeFormatEtc(Win::CF_UNICODETEXT);
    EXPECT_EQ(container.Query(&text), Win::DV_E_TYMED); // nothing stored
    for (const char* bytes : {"one", "two"}) {
        Win::STGMEDIUM medium;
        medium.tymed = Win::TYMED_HGLOBAL;
        // Four bytes include the closing null, which the string comparison below needs.
        medium.hGlobal = Win::Detail::GlobalFromBytes(bytes, 4);
        // Not owned: the container keeps its own copy.
        ASSERT_EQ(container.Store(&text, &medium, false), Win::S_OK);
        // The test still owns this memory because the last argument of Store was false. It is
        // released before Fetch, so a container that had kept only the handle would fail there.
        Win::ReleaseStgMedium(&medium);
    }
    // The second Store has the same format description, so it replaces the first entry instead of
    // adding one.
    EXPECT_EQ(container.GetCount(), 1);
    Win::STGMEDIUM out;
    ASSERT_EQ(container.Fetch(&text, &out), Win::S_OK);
    EXPECT_STREQ(static_cast<const char*>(Win::GlobalLock(out.hGlobal)), "two");
    Win::GlobalUnlock(out.hGlobal);
    // Fetch fills a medium that the caller must release after unlocking it.
    Win::ReleaseStgMedium(&out);

    struct Case
    {
        Win::CLIPFORMAT format;
        Win::DWORD aspect, tymed;
        // The two calls report a mismatch differently. For a wrong format Query answers
        // DV_E_CLIPFORMAT and for a wrong aspect DV_E_DVASPECT, while Fetch gives DV_E_FORMATETC
        // for both. Only a wrong medium gets the same code from the two.
        Win::HRESULT query, fetch;
    };
    const Case cases[] = {
        {Win::CF_UNICODETEXT, Win::DVASPECT_CONTENT, Win::TYMED_HGLOBAL, Win::S_OK, Win::S_OK},
        {Win::CF_HDROP, Win::DVASPECT_CONTENT, Win::TYMED_HGLOBAL, Win::DV_E_CLIPFORMAT, Win::DV_E_FORMATETC},
        {Win::CF_UNICODETEXT, Win::DVASPECT_CONTENT, Win::TYMED_FILE, Win::DV_E_TYMED, Win::DV_E_TYMED},
        {Win::CF_UNICODETEXT, Win::DVASPECT_ICON, Win::TYMED_HGLOBAL, Win::DV_E_DVASPECT, Win::DV_E_FORMATETC},
    };
    for (const Case& c : cases) {
        Win::FORMATETC record = MakeFormatEtc(c.format);
        record.dwAspect = c.aspect;
        record.tymed = c.tymed;
        EXPECT_EQ(container.Query(&record), c.query) << c.format << " " << c.aspect << " " << c.tymed;
        Win::STGMEDIUM medium;
        const Win::HRESULT fetched = container.Fetch(&record, &medium);
        EXPECT_EQ(fetched, c.fetch) << c.format << " " << c.aspect << " " << c.tymed;
        // A failed fetch leaves the medium without contents to release, so only a successful one
        // is cleaned up.
        if (fetched == Win::S_OK)
            Win::ReleaseStgMedium(&medium);
    }
    // A missing format description is an invalid argument, and a missing output in the next line
    // is a bad pointer.
    EXPECT_EQ(container.Store(nullptr, &out, true), Win::E_INVALIDARG);
    EXPECT_EQ(container.Fetch(&text, nullptr), Win::E_POINTER);
}
