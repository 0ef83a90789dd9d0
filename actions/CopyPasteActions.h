// "CopyObject" puts one model object's value on the system clipboard, "PasteObject" reads it back and keeps
// its ".enabled" parameter telling whether the clipboard holds something it can paste. The workers serve drag
// sources and drop targets too.
#pragma once

#include "core/Clipboard.h"
#include "core/Command.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/Connect.h"
#include "gui/DragDrop.h"
#include "skin/model/CustomAction.h"

#include <string>

namespace Tessik::AppEngine {

inline constexpr const char* kPasteErrorText = "Could not paste data from clipboard.";
inline constexpr const char* kPasteErrorCaption = "Paste Error";
// Plain text: a string as it is, a parameter through its value-to-text converter.
inline constexpr const char* kTextApplicativeType = "system::text";

// The clipboard format an object travels under for an applicative type.
std::string ObjectTransferFormat(const std::string& applicativeType, const Runtime::IDynamicObject* object);

// Writes the object's value into a clipboard.
class CObjectDataProvider : public virtual GUI::IClipboardDataProvider, public virtual Core::IDisconnect
{
public:
    CObjectDataProvider(std::string applicativeType, std::string copyContext)
        : m_applicativeType(std::move(applicativeType)), m_copyContext(std::move(copyContext))
    {
    }
    virtual void SetObject(const Runtime::IDynamicObject* object);
    const std::string& GetFormatName() const { return m_formatName; }

    GUI::TypeNamesIterator* BuildProvidedTypesIterator() override;
    // A null type stands for the provider's own format.
    bool GetData(System::IClipboard& target, const char* type) override;
    void Disconnect() override { m_object = nullptr; }

private:
    std::string m_applicativeType;
    std::string m_copyContext;
    std::string m_formatName;
    const Runtime::IDynamicObject* m_object = nullptr;
};

namespace GUIActions {

// Reads a clipboard into the object as one edit gesture, with "alive" at 0 meanwhile.
class CObjectDataReceiver : public virtual GUI::IClipboardDataReceiver, public virtual Core::IDisconnect
{
public:
    CObjectDataReceiver(std::string applicativeType, std::string pasteContext)
        : m_applicativeType(std::move(applicativeType)), m_pasteContext(std::move(pasteContext))
    {
    }
    virtual void SetObject(Runtime::IDynamicObject* object);
    void SetAliveParam(DataModel::Objects::TICaptureParam* alive) { m_alive = alive; }
    const std::string& GetFormatName() const { return m_formatName; }

    GUI::TypeNamesIterator* BuildAcceptedTypesIterator() override;
    bool CanReceive(const System::IClipboard& source) override;
    bool Receive(const System::IClipboard& source) override;
    void Disconnect() override
    {
        m_object = nullptr;
        m_alive = nullptr;
    }

private:
    bool ReceiveInto(const System::IClipboard& source);

    std::string m_applicativeType;
    std::string m_pasteContext;
    std::string m_formatName;
    Runtime::IDynamicObject* m_object = nullptr;
    DataModel::Objects::TICaptureParam* m_alive = nullptr;
};

class CCopyObjectAction : public CBaseCustomAction
{
public:
    explicit CCopyObjectAction(const Containers::IConstNamedAttributes& attributes);

    // The clipboard keeps its content unless the object's data could be made.
    void Execute() override;
    bool Bind(IAppModelConnect& connection) override;
    void Unbind() override { m_provider.Disconnect(); }

private:
    CObjectDataProvider m_provider;
    std::string m_objectId;
};

class CPasteObjectAction : public CBaseCustomAction
{
public:
    static constexpr int kPollMs = 500;

    explicit CPasteObjectAction(const Containers::IConstNamedAttributes& attributes);
    ~CPasteObjectAction() override { Unbind(); }

    void Execute() override;
    bool Bind(IAppModelConnect& connection) override;
    void Unbind() override;
    // Sets the enabled parameter from the clipboard when its content changed since the last look.
    void UpdateEnabledState();

private:
    std::string m_enabledParamId;
    CObjectDataReceiver m_receiver;
    DataModel::Objects::TICaptureParam* m_enabledParam = nullptr;
    std::string m_objectId;
    System::ITimerProvider* m_timers = nullptr;
    int m_lastSequence = -1;
    Core::TCommand<CPasteObjectAction> m_update;
};

// Registers both types as built-in types of the factory.
void RegisterCopyPasteActionTypes(CSkinModelFactory& factory);

} // namespace GUIActions
} // namespace Tessik::AppEngine
