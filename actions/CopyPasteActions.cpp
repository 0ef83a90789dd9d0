// Copy and paste of model objects: plain text, one-file lists and serialized objects on the clipboard.
#include "actions/CopyPasteActions.h"

#include "actions/ActionTexts.h"
#include "actions/DialogActions.h"
#include "actions/ObjectFileActions.h"
#include "actions/ObjectSerialization.h"
#include "core/TimerProvider.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/ParamValueToText.h"
#include "gui/PlatformShims.h"
#include "serialization/NamedAttributes.h"
#include "serialization/ObjectClipboard.h"
#include "skin/model/SkinModelFactory.h"

#include <map>
#include <memory>

namespace Tessik::AppEngine {

using DataModel::Objects::TICaptureParam;
using DataModel::Objects::TICaptureString;
using DataModel::Objects::TIConstCaptureParam;
using DataModel::Objects::TIConstCaptureString;

namespace {

// Copies a bound model object to the clipboard and pastes clipboard content back into one. The
// applicative type picks one of three routes: text, a file path, or a serialized stream whose
// format name is built from the object's data type and that applicative type. Provider and
// receiver both take their format name from the same function, so a copy and a paste with equal
// settings meet on the same format. The actions look the object up in Bind and hand it to their
// worker, which must happen before Execute can transfer anything. The paste action also polls the
// clipboard on a timer to drive its enabled parameter.
constexpr const char* kObjectTypePrefix = "{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}";
constexpr const char* kContentName = "content";

const DataModel::IDataModelPersistencyPolicy* Policy()
{
    return &DataModel::CDataModelPersistencyPolicy::GetInstance();
}

// A missing data type name leaves the bare prefix instead of building a string from null. Copy,
// paste and the availability check must share this name, or a paste would look for a format that
// the copy did not write.
std::string ObjectTypeName(const Runtime::IDynamicObject* object)
{
    const char* dataType = Serialization::GetDataTypeName(object);
    return std::string(kObjectTypePrefix) + (dataType != nullptr ? dataType : "");
}

// An empty applicative type becomes a null category. The returned pointer belongs to the string
// passed in, so it must not outlive that string; the callers pass members or a parameter that last
// through the call.
const char* CategoryOf(const std::string& applicativeType)
{
    return applicativeType.empty() ? nullptr : applicativeType.c_str();
}

// An object clipboard whose streams carry the context, when there is one.
class CContextObjectClipboard : public Serialization::CObjectClipboard
{
public:
    // The base receives the address of a member, so the attributes last as long as the clipboard
    // object's own use of them. This has to be done in the body, once the member is constructed.
    // An empty context sets no attributes at all.
    CContextObjectClipboard(System::IClipboard* clipboard, const std::string& context) : CObjectClipboard(clipboard)
    {
        if (!context.empty()) {
            m_attributes.SetValue("ApplicativeContext", context.c_str());
            SetAttributes(&m_attributes);
        }
    }

private:
    Containers::CNamedAttributes m_attributes;
};

// Holds a reference to the object, not a copy, so it must not outlive it. The content name and the
// policy have to match those of the reader below, since both describe the same stream.
class CObjectWriter : public virtual Serialization::ISerialize
{
public:
    explicit CObjectWriter(const Runtime::IDynamicObject& object) : m_object(object) {}
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return Serialization::SerializeObject(stream, kContentName, m_object, Policy());
    }

private:
    const Runtime::IDynamicObject& m_object;
};

class CObjectReader : public virtual Serialization::IDeSerialize
{
public:
    explicit CObjectReader(Runtime::IDynamicObject& object) : m_object(object) {}
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        return Serialization::DeSerializeObject(stream, kContentName, m_object, Policy());
    }

private:
    Runtime::IDynamicObject& m_object;
};

// Collects what a copy produces, so that the system clipboard receives it whole or not at all.
class CStagingClipboard : public virtual System::IClipboard
{
public:
    bool Empty() override
    {
        m_blocks.clear();
        return true;
    }
    // Copies the bytes, so the caller may free its buffer straight away. A second call with the
    // same format name replaces the first block. Null data, a size of zero or less and a missing
    // or empty name are refused.
    bool SetData(const void* bytes, int size, const char* formatName) override
    {
        if (bytes == nullptr || size <= 0 || formatName == nullptr || *formatName == 0)
            return false;
        m_blocks[formatName].assign(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
        return true;
    }
    bool IsFormatAvailable(const char* formatName) const override
    {
        return formatName != nullptr && m_blocks.count(formatName) != 0;
    }
    // Staged content is not read back through this interface: the sequence number is constant and
    // the getters return null. MoveTo is the way out.
    int GetSequenceNumber() const override { return 0; }
    Core::IConstBuffer* GetData(const char*) const override { return nullptr; }
    Containers::IConstValueIterator<const char*>* GetFormats() const override { return nullptr; }

    // Replaces the target's content with the blocks.
    bool MoveTo(System::IClipboard& target) const
    {
        // With nothing staged the target is left untouched, because the test for blocks comes
        // before the call that empties it.
        if (m_blocks.empty() || !target.Empty())
            return false;
        bool result = true;
        // SetData stands before the && so that one refused format does not stop the later ones:
        // with two blocks and the first refused, the second is still written and the result is
        // false.
        for (const auto& [format, bytes] : m_blocks)
            result = target.SetData(bytes.data(), static_cast<int>(bytes.size()), format.c_str()) && result;
        return result;
    }

private:
    std::map<std::string, std::string> m_blocks;
};

// A parameter's value as its description shows it.
std::string ParamText(const TIConstCaptureParam& param)
{
    // Without a converter the parameter's own text is used. Either way TakeText frees the returned
    // array and turns null into an empty string.
    const DataModel::Objects::IParamValueToText* converter = param.GetInfo().GetValueToText();
    if (converter == nullptr)
        return GUIActions::TakeText(param.GetValueAsText());
    char* text = nullptr;
    return GUIActions::TakeText(converter->ValueToText(param.GetValue(), text));
}

} // namespace

// Text and file path types map to system formats whatever the object is; for the rest the name
// depends on the object's data type too, so it has to be worked out again when the object changes.
std::string ObjectTransferFormat(const std::string& applicativeType, const Runtime::IDynamicObject* object)
{
    if (applicativeType == kTextApplicativeType)
        return System::CClipboard::kUnicodeTextFormat;
    if (applicativeType == GUIActions::kFilePathApplicativeType)
        return System::CClipboard::kFileDropFormat;
    Core::CCharString name;
    Serialization::CObjectClipboard::MakeFormatName(ObjectTypeName(object).c_str(), CategoryOf(applicativeType), name);
    return name.GetCString();
}

// ---- Provider ---------------------------------------------------------------------------------------------

void CObjectDataProvider::SetObject(const Runtime::IDynamicObject* object)
{
    // The name is stored here because the iterator and GetData compare against it; before the
    // first call it is empty. Disconnect clears the object but leaves the name.
    m_object = object;
    m_formatName = ObjectTransferFormat(m_applicativeType, object);
}

GUI::TypeNamesIterator* CObjectDataProvider::BuildProvidedTypesIterator()
{
    return new System::CNamesIterator({m_formatName});
}

// Refuses a type other than its own format, and fails without an object, which is the state after
// Disconnect or a failed lookup.
bool CObjectDataProvider::GetData(System::IClipboard& target, const char* type)
{
    if (m_object == nullptr || (type != nullptr && m_formatName != type))
        return false;
    if (m_applicativeType == kTextApplicativeType) {
        // The string interface is tried first, so an object that offers both interfaces is copied
        // as a string. One with neither has no text form and the copy fails.
        if (const auto* string = Runtime::GetInterfaceOf<TIConstCaptureString>(*m_object); string != nullptr)
            return Serialization::SetClipboardText(target, string->GetValue());
        if (const auto* param = Runtime::GetInterfaceOf<TIConstCaptureParam>(*m_object); param != nullptr)
            return Serialization::SetClipboardText(target, ParamText(*param).c_str());
        return false;
    }
    if (m_applicativeType == GUIActions::kFilePathApplicativeType) {
        const auto* string = Runtime::GetInterfaceOf<TIConstCaptureString>(*m_object);
        return string != nullptr && Serialization::SetClipboardFilePath(target, string->GetValue());
    }
    CContextObjectClipboard clipboard(&target, m_copyContext);
    return clipboard.Copy(CObjectWriter(*m_object), ObjectTypeName(m_object).c_str(), CategoryOf(m_applicativeType));
}

namespace GUIActions {

// ---- Receiver ---------------------------------------------------------------------------------------------

void CObjectDataReceiver::SetObject(Runtime::IDynamicObject* object)
{
    m_object = object;
    m_formatName = ObjectTransferFormat(m_applicativeType, object);
}

GUI::TypeNamesIterator* CObjectDataReceiver::BuildAcceptedTypesIterator()
{
    return new System::CNamesIterator({m_formatName});
}

// Looks at the available formats, not at the content, so a yes is no promise: text that does not
// parse as the parameter's value still makes Receive fail.
bool CObjectDataReceiver::CanReceive(const System::IClipboard& source)
{
    if (m_applicativeType == kTextApplicativeType)
        return Serialization::IsUnicodeTextOnClipboard(source);
    if (m_applicativeType == kFilePathApplicativeType)
        return Serialization::IsFileDropOnClipboard(source);
    // The object clipboard only reads; the view never writes through it.
    CContextObjectClipboard clipboard(const_cast<System::IClipboard*>(&source), m_pasteContext);
    return clipboard.HasData(ObjectTypeName(m_object).c_str(), CategoryOf(m_applicativeType));
}

bool CObjectDataReceiver::Receive(const System::IClipboard& source)
{
    // The scope and ReceiveInto both dereference the object, so this test must come first.
    if (m_object == nullptr)
        return false;
    // Named so that it lives until ReceiveInto has returned; a temporary would end the gesture
    // before the value is set.
    const CTransferScope scope(*m_object, m_alive);
    return ReceiveInto(source);
}

bool CObjectDataReceiver::ReceiveInto(const System::IClipboard& source)
{
    if (m_applicativeType == kTextApplicativeType) {
        char* raw = nullptr;
        if (!Serialization::GetClipboardText(source, raw))
            return false;
        // Owns the array from here on, so each of the returns below frees it.
        const std::unique_ptr<char[]> text(raw);
        if (text == nullptr)
            return false;
        if (auto* string = Runtime::GetInterfaceOf<TICaptureString>(*m_object); string != nullptr) {
            string->SetValue(text.get());
            return true;
        }
        auto* param = Runtime::GetInterfaceOf<TICaptureParam>(*m_object);
        // Read as a typed value is, so that whatever any place prints pastes back.
        double value = 0;
        // The null test must stay first, as GetInfo is called on the parameter. A text that fails
        // to parse leaves the value unchanged.
        if (param == nullptr || !DataModel::Objects::ParseTypedValue(param->GetInfo(), text.get(), value))
            return false;
        // A plain SetValue is enough, since the scope in Receive already surrounds it with the
        // edit gesture.
        param->SetValue(value);
        return true;
    }
    if (m_applicativeType == kFilePathApplicativeType) {
        char* raw = nullptr;
        if (!Serialization::GetClipboardFilePath(source, raw))
            return false;
        const std::unique_ptr<char[]> path(raw);
        auto* string = Runtime::GetInterfaceOf<TICaptureString>(*m_object);
        if (path == nullptr || string == nullptr)
            return false;
        string->SetValue(path.get());
        return true;
    }
    CContextObjectClipboard clipboard(const_cast<System::IClipboard*>(&source), m_pasteContext);
    CObjectReader reader(*m_object);
    return clipboard.Paste(reader, ObjectTypeName(m_object).c_str(), CategoryOf(m_applicativeType));
}

// ---- CopyObject -------------------------------------------------------------------------------------------

CCopyObjectAction::CCopyObjectAction(const Containers::IConstNamedAttributes& attributes)
    : m_provider(TextOf(attributes, "applicative_type"), TextOf(attributes, "copy_context")),
      m_objectId(TextOf(attributes, "object_id"))
{
}

bool CCopyObjectAction::Bind(IAppModelConnect& connection)
{
    Runtime::IDynamicObject* object = connection.GetObject(m_objectId.c_str());
    if (object == nullptr)
        Runtime::LogUnknownObject(m_log, m_objectId.c_str());
    // Set even when the lookup failed: null replaces an object from an earlier Bind, so a later
    // Execute cannot copy the old one.
    m_provider.SetObject(object);
    return object != nullptr;
}

// The clipboard is emptied first: after a copy that fails, a paste finds nothing rather than older content
// that the user would take for the copy.
void CCopyObjectAction::Execute()
{
    System::IClipboard* clipboard = System::CClipboard::GetInstance();
    if (clipboard == nullptr || !clipboard->Empty())
        return;
    // GetData may fail partway, so it writes to the staging clipboard and the system clipboard is
    // filled after it has succeeded. The null type accepts whichever format the provider has.
    CStagingClipboard staged;
    if (m_provider.GetData(staged, nullptr))
        staged.MoveTo(*clipboard);
}

// ---- PasteObject ------------------------------------------------------------------------------------------

CPasteObjectAction::CPasteObjectAction(const Containers::IConstNamedAttributes& attributes)
    : m_receiver(TextOf(attributes, "applicative_type"), TextOf(attributes, "paste_context")),
      m_objectId(TextOf(attributes, "object_id")), m_update(this, &CPasteObjectAction::UpdateEnabledState)
{
    // An action with id "paste1" drives the parameter "paste1.enabled". Without an id the name
    // stays empty and Bind starts no polling.
    const std::string id = TextOf(attributes, "id");
    if (!id.empty())
        m_enabledParamId = id + ".enabled";
}

bool CPasteObjectAction::Bind(IAppModelConnect& connection)
{
    // Stops a timer left from an earlier Bind while the old pointers are still there to stop it
    // with.
    Unbind();
    Runtime::IDynamicObject* object = connection.GetObject(m_objectId.c_str());
    if (object == nullptr)
        Runtime::LogUnknownObject(m_log, m_objectId.c_str());
    m_receiver.SetObject(object);
    TICaptureParam* alive = FindTypedObject<TICaptureParam>(connection, "alive", m_log, "object");
    m_receiver.SetAliveParam(alive);
    m_timers = connection.GetTimerProvider();
    Runtime::IDynamicObject* enabled =
        m_enabledParamId.empty() ? nullptr : connection.GetObject(m_enabledParamId.c_str());
    m_enabledParam = enabled != nullptr ? Runtime::GetInterfaceOf<TICaptureParam>(*enabled) : nullptr;
    // Polling runs just for an enabled parameter that was found; its absence does not make Bind
    // fail. The receiver already has its object here, which the check needs to build its format
    // name. Resetting the sequence makes the first look count as a change, and the direct call
    // sets the state without waiting 500 ms for the first tick.
    if (m_enabledParam != nullptr) {
        m_lastSequence = -1;
        if (m_timers != nullptr)
            m_timers->StartTimer(kPollMs, &m_update);
        UpdateEnabledState();
    }
    return object != nullptr && alive != nullptr;
}

void CPasteObjectAction::Unbind()
{
    // The same condition under which Bind started the timer, so it must be tested before the
    // pointers are cleared. A second call, such as the one from the destructor, then finds null
    // and stops nothing.
    if (m_enabledParam != nullptr && m_timers != nullptr)
        m_timers->StopTimer(&m_update, false);
    m_receiver.Disconnect();
    m_enabledParam = nullptr;
    m_timers = nullptr;
}

void CPasteObjectAction::UpdateEnabledState()
{
    System::IClipboard* clipboard = System::CClipboard::GetInstance();
    if (m_enabledParam == nullptr || clipboard == nullptr)
        return;
    // The number stands in for the content: while it is unchanged, the formats are not queried and
    // the parameter is not touched, which keeps the regular tick cheap.
    const int sequence = clipboard->GetSequenceNumber();
    if (sequence == m_lastSequence)
        return;
    m_lastSequence = sequence;
    const bool wasCaptured = m_enabledParam->IsCaptured();
    m_enabledParam->BeginCapture();
    m_enabledParam->SetValue(m_receiver.CanReceive(*clipboard) ? 1 : 0);
    if (!wasCaptured)
        m_enabledParam->EndCapture();
}

void CPasteObjectAction::Execute()
{
    // A missing clipboard, an unbound object, a format that is not there and content that cannot
    // be read all end in the same message.
    System::IClipboard* clipboard = System::CClipboard::GetInstance();
    if (clipboard == nullptr || !m_receiver.Receive(*clipboard))
        GUI::ShowErrorMessageBox(nullptr, kPasteErrorText, kPasteErrorCaption);
}

void RegisterCopyPasteActionTypes(CSkinModelFactory& factory)
{
    factory.AddBuiltInActionFactory("CopyObject", new TDialogActionFactory<CCopyObjectAction>(), true);
    factory.AddBuiltInActionFactory("PasteObject", new TDialogActionFactory<CPasteObjectAction>(), true);
}

} // namespace GUIActions
} // namespace Tessik::AppEngine
