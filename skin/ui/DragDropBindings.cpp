/*
 * Links widgets to model objects for drag and drop. Two deferred commands split ';'-separated
 * identifier lists, look the objects up, put providers or receivers on a capture and attach that
 * capture to its widget. The model owns the providers, receivers and reset commands made here,
 * while the capture only refers to them. During a drag the captures wrap the base class handling
 * in an edit gesture, and dropped files take their own path through a receiver that loads them by
 * path. The commands must run after the named objects exist and while the widget and capture are
 * still alive.
 */
#include "skin/ui/DragDropBindings.h"

#include "core/FilePath.h"
#include "core/MessageLog.h"
#include "datamodel/Capture.h"
#include "platform/win/Clipboard.h"
#include "platform/win/GdiObjects.h"
#include "serialization/ValueSerializer.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"
#include "skin/ui/SkinUI.h"
#include "skin/ui/SkinUIElementFamily.h"

#include <cstring>
#include <memory>

namespace Tessik::AppEngine {

namespace {

// The ';'-separated items of a text, empty ones included; an empty text has none.
std::vector<std::string> Split(const char* text, char separator)
{
    // Empty items keep their place because parallel lists are matched by index: "a;;b" gives "a",
    // "", "b", and "a;" gives "a", "". Dropping them would pair later identifiers with the wrong
    // types or patterns.
    std::vector<std::string> items;
    if (text == nullptr || *text == '\0')
        return items;
    std::string item;
    for (const char* p = text;; ++p) {
        // The terminating zero counts as a last separator, so the final item is stored before the
        // return. This is the loop's only way out.
        if (*p == separator || *p == '\0') {
            items.push_back(item);
            item.clear();
            if (*p == '\0')
                return items;
        } else {
            item.push_back(*p);
        }
    }
}

// Lets a parallel list be shorter than the identifier list: a missing entry is null, while an
// entry left blank is a pointer to an empty string. The pointer is valid only as long as the
// vector is.
const std::string* At(const std::vector<std::string>& items, size_t index)
{
    return index < items.size() ? &items[index] : nullptr;
}

// The first path of a dropped file list.
std::string FirstDroppedFile(const System::IClipboard& data)
{
    // The buffer is a DROPFILES header followed by zero-terminated paths. Missing data, a buffer
    // too short for the header or a list offset past the end all give an empty path, which Receive
    // treats as a refusal.
    const std::unique_ptr<Core::IConstBuffer> buffer(data.GetData(CObjectFileDataReceiver::kFileListFormat));
    if (buffer == nullptr || buffer->GetSize() < sizeof(Win::DROPFILES))
        return {};
    // Copied out rather than cast, so the buffer needs no particular alignment.
    Win::DROPFILES head;
    std::memcpy(&head, buffer->GetData(), sizeof(head));
    const auto* bytes = static_cast<const unsigned char*>(buffer->GetData());
    const size_t size = buffer->GetSize();
    // pFiles is the byte offset of the first path from the start of the buffer, so it must lie
    // inside the buffer before it is used below.
    if (head.pFiles >= size)
        return {};
    if (head.fWide) {
        // Only whole characters are counted: with a size of 60 and an offset of 20, the 40 bytes
        // left make 20 two-byte characters. The scan below stops at the first zero or at the end,
        // so an unterminated list is not read past the buffer.
        std::vector<Win::WCHAR> text((size - head.pFiles) / sizeof(Win::WCHAR));
        std::memcpy(text.data(), bytes + head.pFiles, text.size() * sizeof(Win::WCHAR));
        size_t length = 0;
        while (length < text.size() && text[length] != 0)
            ++length;
        return Win::Detail::ToUtf8(text.data(), static_cast<int>(length));
    }
    const char* first = reinterpret_cast<const char*>(bytes + head.pFiles);
    // The narrow form is bounded by the bytes left in the same way, and its bytes are taken over
    // without conversion.
    return std::string(first, strnlen(first, size - head.pFiles));
}

// A null object, or one that is not a capture string, is silently left alone, so callers can pass
// optional strings unchecked.
void SetString(Runtime::IDynamicObject* object, const std::string& text)
{
    if (object == nullptr)
        return;
    if (auto* string = Runtime::GetInterfaceOf<DataModel::Objects::TICaptureString>(*object))
        string->SetValue(text.c_str());
}

// After a move: the moved object goes back to its default, as one gesture, without the model's reactions.
class CCleanupCb : public virtual Core::ICommand
{
public:
    CCleanupCb(IDragDropObjects& objects, Runtime::IDynamicObject& object, ISkinModelSettings& model)
        : m_objects(objects), m_object(object), m_model(model)
    {
    }
    void Execute() override
    {
        // The capture interface is optional; without it the reset still happens, just not
        // bracketed as a gesture.
        auto* capture = Runtime::GetInterfaceOf<Core::ICapture>(m_object);
        if (capture != nullptr)
            capture->BeginCapture();
        // The earlier state is remembered so that a model already disabled by someone else stays
        // disabled afterwards.
        const bool enabled = m_model.IsEnabled();
        m_model.Enable(false);
        m_objects.ResetToDefault(m_object);
        if (enabled)
            m_model.Enable(true);
        if (capture != nullptr)
            capture->EndCapture();
    }

private:
    IDragDropObjects& m_objects;
    Runtime::IDynamicObject& m_object;
    ISkinModelSettings& m_model;
};

// Logs an unknown identifier itself, so callers need not report a null result again.
Runtime::IDynamicObject* FindAny(CSkinModelFactory& factory, const std::string& id)
{
    Runtime::IDynamicObject* object = factory.GetLookupDictionary().GetObject(id.c_str());
    if (object == nullptr)
        Runtime::LogUnknownObject(factory.GetMessageLog(), id.c_str());
    return object;
}

// The object of the identifier when it has the interface the exchange needs (and the skin can exchange
// objects at all); null after logging why not.
template <class Interface>
Runtime::IDynamicObject* FindUsable(CSkinModelFactory& factory, const std::string& id, IDragDropObjects* objects,
                                    const char* refusal)
{
    Runtime::IDynamicObject* object = FindAny(factory, id);
    if (object == nullptr)
        return nullptr;
    // Missing exchange support is refused with the same message as a missing interface. A non-null
    // result therefore also guarantees that the objects pointer is usable, which both Execute
    // methods rely on.
    if (objects == nullptr || Runtime::GetInterfaceOf<Interface>(*object) == nullptr) {
        factory.Log(Core::IMessageLog::Error, (id + refusal).c_str());
        return nullptr;
    }
    return object;
}

// Hands the object to the model through a destroy adapter and returns the same pointer for further
// set-up. The caller must not delete it.
template <class T>
T* Adopted(ISkinModelRegistry& model, T* object)
{
    model.AddOwned(static_cast<Core::IDestroy*>(new CoreUtilities::TDestroyAdapter<T>(object)));
    return object;
}

} // namespace

// ---- captures -----------------------------------------------------------------------------------------------

void CDragDropAttachment::Detach()
{
    // Clearing the widget makes a repeated call harmless, which matters because the detach
    // command, Disconnect and the destructor can all arrive here.
    if (widget != nullptr) {
        if (source != nullptr)
            widget->RemoveDragSource(source);
        if (target != nullptr)
            widget->RemoveDropTarget(target);
    }
    widget = nullptr;
}

bool CModelDragSourceCapture::AttachTo(GUI::IWidgetBase& widget)
{
    // The attachment remembers a single widget, so attaching to a second one without detaching
    // first would lose the means to unregister from the first.
    m_attachment->widget = &widget;
    m_attachment->source = this;
    return widget.AddDragSource(this);
}

bool CModelDropTargetCapture::AttachTo(GUI::IWidgetBase& widget)
{
    m_attachment->widget = &widget;
    m_attachment->target = this;
    return widget.AddDropTarget(this);
}

int CModelDragSourceCapture::BeginDrag(const Core::C2DPoint& point, const GUI::IMouseEvent& event)
{
    // The gesture opens before the base class starts the drag and is closed at once if no
    // operation is allowed. Otherwise it stays open until EndDrag.
    BeginCapture();
    const int allowed = CDragDropSourceBase::BeginDrag(point, event);
    if (allowed == 0)
        EndCapture();
    return allowed;
}

void CModelDragSourceCapture::EndDrag(int operation)
{
    // The base class finishes first, so whatever it does at the end of the drag still falls inside
    // the gesture.
    CDragDropSourceBase::EndDrag(operation);
    EndCapture();
}

int CModelDropTargetCapture::DragEnter(const System::IClipboard& data, const GUI::IMouseEvent& event, int allowed)
{
    // The gesture begins whatever operation the base class then reports.
    BeginCapture();
    return CDragDropTargetBase::DragEnter(data, event, allowed);
}

void CModelDropTargetCapture::DragLeave()
{
    // The base class handles the leave before the gesture is closed.
    CDragDropTargetBase::DragLeave();
    EndCapture();
}

int CModelDropTargetCapture::PrepareDrop(const System::IClipboard& data, const GUI::IMouseEvent& event, int allowed)
{
    // A result of 0 means the drop is refused, so the gesture begun here ends here; any other
    // result leaves it open on return.
    BeginCapture();
    const int operation = CDragDropTargetBase::PrepareDrop(data, event, allowed);
    if (operation == 0)
        EndCapture();
    return operation;
}

int CModelDropTargetCapture::Drop(const System::IClipboard& data, const GUI::IMouseEvent& event, int allowed)
{
    // The drop has its own begin and end around the base class call, whatever the outcome, so the
    // changes made to the model form part of a gesture.
    BeginCapture();
    const int operation = CDragDropTargetBase::Drop(data, event, allowed);
    EndCapture();
    return operation;
}

// ---- dropped files ------------------------------------------------------------------------------------------

CObjectFileDataReceiver::CObjectFileDataReceiver(IDragDropObjects& objects, Runtime::IDynamicObject& object,
                                                 const char* applicativeType, Runtime::IDynamicObject* alive)
    : m_objects(objects), m_object(object), m_applicativeType(applicativeType != nullptr ? applicativeType : ""),
      m_alive(alive)
{
}

GUI::TypeNamesIterator* CObjectFileDataReceiver::BuildAcceptedTypesIterator()
{
    return new GUI::CTypeNamesIterator({kFileListFormat});
}

bool CObjectFileDataReceiver::CanReceive(const System::IClipboard& source)
{
    if (!source.IsFormatAvailable(kFileListFormat))
        return false;
    // With no restriction on patterns the path need not be read at all.
    if (m_fileTypes.empty() || m_fileTypes == "*.*")
        return true;
    const std::string path = FirstDroppedFile(source);
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // The dot must come after the last slash, so one in a folder name is not taken for an
    // extension: "D:/v1.2/kick" has none and gives the pattern "*", while "D:/v1.2/kick.wav" gives
    // "*.wav".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string pattern = "*" + (hasExtension ? path.substr(dot) : std::string());
    // Patterns are compared as whole text, not expanded as wildcards, so letter case and spaces
    // around the commas count.
    for (const std::string& type : Split(m_fileTypes.c_str(), ','))
        if (type == pattern)
            return true;
    return false;
}

std::string CObjectFileDataReceiver::RelativeToRoots(const std::string& path, bool& relative) const
{
    // Roots are tried in the order they were added, each on a fresh copy of the path, and the
    // first that fits wins.
    for (const std::string& root : m_rootPaths) {
        System::CFilePath file(path.c_str());
        if (file.MakeRelativeTo(root.c_str())) {
            relative = true;
            return file.GetPath();
        }
    }
    relative = false;
    return path;
}

bool CObjectFileDataReceiver::Receive(const System::IClipboard& source)
{
    const std::string path = FirstDroppedFile(source);
    if (path.empty())
        return false;
    // The constructor turned a null type into an empty one; here empty becomes null again, so
    // LoadFile sees both as no type.
    const char* type = m_applicativeType.empty() ? nullptr : m_applicativeType.c_str();
    bool relative = false;
    const std::string shown = RelativeToRoots(path, relative);
    // The relative path is tried first when a root holds the file, then the full path as a
    // fallback. The path string set below gets the relative form in either case.
    bool loaded = relative && m_objects.LoadFile(m_object, type, m_alive, shown.c_str());
    if (!loaded)
        loaded = m_objects.LoadFile(m_object, type, m_alive, path.c_str());
    if (!loaded)
        return false;
    // The strings change only after a successful load, so a failed drop leaves the old path and
    // name in place.
    SetString(m_filePathString, shown);
    if (m_fileNameString != nullptr) {
        const std::unique_ptr<char[]> name(System::CFilePath(path.c_str()).GetFileNameWithoutExtension());
        SetString(m_fileNameString, name != nullptr ? name.get() : "");
    }
    return true;
}

// ---- deferred links -----------------------------------------------------------------------------------------

CDragSourcesConnect::CDragSourcesConnect(const CDragDropLinkContext& link, CModelDragSourceCapture& capture,
                                         GUI::IWidgetBase& widget, const char* sourceIds, const char* applicativeTypes,
                                         const char* context, bool resetOnMove)
    : m_sourceIds(sourceIds != nullptr ? sourceIds : ""),
      m_applicativeTypes(applicativeTypes != nullptr ? applicativeTypes : ""),
      m_context(context != nullptr ? context : ""), m_capture(capture), m_link(link), m_widget(widget),
      m_resetOnMove(resetOnMove)
{
}

// Processes every identifier even after a failure: a bad one makes the result false but does not
// keep the others from being offered.
bool CDragSourcesConnect::Execute()
{
    CSkinModelFactory& factory = m_link.factory;
    ISkinModel& model = m_link.skinUI.GetModel();
    IDragDropObjects* objects = m_link.vocabulary.GetDragDropObjects();
    const std::vector<std::string> ids = Split(m_sourceIds.GetCString(), ';');
    const std::vector<std::string> types = Split(m_applicativeTypes.GetCString(), ';');
    bool result = true;
    if (ids.empty()) {
        factory.Log(Core::IMessageLog::Error, "drag_source_ids string is empty");
        result = false;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        // A blank identifier is skipped without an error but still uses up its index. With ids
        // "a;;b" and types "x;y;z", b is paired with z.
        if (ids[i].empty())
            continue;
        Runtime::IDynamicObject* object = FindUsable<Serialization::IValueSerialize>(
            factory, ids[i], objects, ": cannot use as drag source, object is not serializable.");
        if (object == nullptr) {
            result = false;
            continue;
        }
        const std::string* type = At(types, i);
        GUI::IClipboardDataProvider* provider = Adopted(
            model, objects->CreateProvider(m_context.GetCString(), type != nullptr ? type->c_str() : nullptr, *object));
        if (provider == nullptr || !m_capture.AddDataProvider(provider))
            result = false;
        // The reset is queued as a move command, so a source that should keep its content after a
        // move must leave this flag off.
        if (m_resetOnMove)
            m_capture.AddMoveCommand(Adopted(model, new CCleanupCb(*objects, *object, model)));
    }
    // Attaching stands first in the condition so that it happens even when some identifiers
    // failed; swapped, one bad identifier would leave the widget with no drag source.
    return m_capture.AttachTo(m_widget) && result;
}

CDropTargetsConnect::CDropTargetsConnect(const CDragDropLinkContext& link, CModelDropTargetCapture& capture,
                                         GUI::IWidgetBase& widget, const Lists& lists)
    : m_capture(capture), m_link(link), m_widget(widget)
{
    // Null lists become empty strings, which Split turns into no items, so At then reports every
    // entry as missing.
    auto text = [](const char* value) { return Core::CCharString(value != nullptr ? value : ""); };
    m_targetIds = text(lists.targetIds);
    m_fileTypes = text(lists.fileTypes);
    m_applicativeTypes = text(lists.applicativeTypes);
    m_context = text(lists.context);
    m_fileNameStringIds = text(lists.fileNameStringIds);
    m_filePathStringIds = text(lists.filePathStringIds);
    m_rootPaths = text(lists.rootPaths);
}

// Gives each usable target up to two receivers: one for serialised objects and one for dropped
// files. Unlike the drag source link, an empty identifier list is not reported as an error here.
bool CDropTargetsConnect::Execute()
{
    CSkinModelFactory& factory = m_link.factory;
    const IConstAppObjectsDictionary& dictionary = factory.GetLookupDictionary();
    ISkinModel& model = m_link.skinUI.GetModel();
    IDragDropObjects* objects = m_link.vocabulary.GetDragDropObjects();
    const std::vector<std::string> ids = Split(m_targetIds.GetCString(), ';');
    const std::vector<std::string> fileTypes = Split(m_fileTypes.GetCString(), ';');
    const std::vector<std::string> types = Split(m_applicativeTypes.GetCString(), ';');
    const std::vector<std::string> names = Split(m_fileNameStringIds.GetCString(), ';');
    const std::vector<std::string> paths = Split(m_filePathStringIds.GetCString(), ';');
    const std::vector<std::string> roots = Split(m_rootPaths.GetCString(), ';');
    bool result = true;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i].empty())
            continue;
        Runtime::IDynamicObject* object = FindUsable<Serialization::IValueDeSerialize>(
            factory, ids[i], objects, ": cannot use as drop target, object is not deserializable.");
        if (object == nullptr) {
            result = false;
            continue;
        }
        const std::string* type = At(types, i);
        const char* typeText = type != nullptr ? type->c_str() : nullptr;
        // This type marks a target that takes file drops only, so no receiver for serialised data
        // is made and the file receiver is made even without patterns.
        const bool filesOnly = type != nullptr && *type == "system::filepath";
        // The liveness object is passed on only if it is also found as a constant parameter;
        // otherwise the receivers get null.
        Runtime::IDynamicObject* alive = dictionary.GetObject("alive");
        if (alive == nullptr || GetConstParam(dictionary, "alive", true) == nullptr)
            alive = nullptr;
        if (!filesOnly) {
            GUI::IClipboardDataReceiver* receiver =
                Adopted(model, objects->CreateReceiver(m_context.GetCString(), typeText, *object, alive));
            if (receiver == nullptr || !m_capture.AddDropHandler(receiver, GUI::kDragDropCopy | GUI::kDragDropMove))
                result = false;
        }
        // For other types a file receiver needs a non-empty pattern entry. With targets "a;b" and
        // patterns ";*.wav", a takes no files and b takes "*.wav".
        const std::string* patterns = At(fileTypes, i);
        if (filesOnly || (patterns != nullptr && !patterns->empty())) {
            auto* receiver = Adopted(model, new CObjectFileDataReceiver(*objects, *object, typeText, alive));
            receiver->SetFileTypes(patterns != nullptr ? patterns->c_str() : "");
            // The name is checked to be a string before its object is handed over. A wrong or
            // unknown name gives null, and the receiver then skips that string rather than failing
            // the link.
            if (const std::string* name = At(names, i); name != nullptr && !name->empty())
                receiver->SetFileNameString(GetString(dictionary, name->c_str(), true) != nullptr
                                                ? dictionary.GetObject(name->c_str())
                                                : nullptr);
            if (const std::string* path = At(paths, i); path != nullptr && !path->empty())
                receiver->SetFilePathString(GetString(dictionary, path->c_str(), true) != nullptr
                                                ? dictionary.GetObject(path->c_str())
                                                : nullptr);
            // Roots are nested lists, ';' between targets and ',' between the folders of one
            // target: "A,B;C" gives A and B to the first target and C to the second.
            if (const std::string* folders = At(roots, i); folders != nullptr && !folders->empty())
                for (const std::string& folder : Split(folders->c_str(), ','))
                    receiver->AddRootPath(folder.c_str());
            // Files are accepted as a copy only, whereas serialised objects above may also be
            // moved.
            if (!m_capture.AddDropHandler(receiver, GUI::kDragDropCopy))
                result = false;
        }
    }
    // As with drag sources, the capture is attached before the result is considered, so the
    // targets that did resolve still work.
    return m_capture.AttachTo(m_widget) && result;
}

} // namespace Tessik::AppEngine
