// The command behind FUNCTION_INVOKE_ACTION "OpenUrl": opens the current text of a string with the system
// shell. The opener is replaceable so that tests open nothing.
#pragma once

#include "core/Command.h"
#include "datamodel/CaptureString.h"
#include "datamodel/Connect.h"

#include <functional>

namespace Tessik::AppEngine {

class COpenUrlFunctionWrapperCommand : public virtual Core::ICommand,
                                       public virtual Core::IDisconnect,
                                       public virtual Core::TIConnect<DataModel::Objects::TIConstCaptureString>
{
public:
    // (path, application or null) -> whether it opened.
    using Opener = std::function<bool(const char*, const char*)>;

    // An empty opener takes the system shell.
    explicit COpenUrlFunctionWrapperCommand(Opener opener = {});

    // Opens the connected string's current text; without a string nothing happens.
    void Execute() override;
    void Disconnect() override { m_string = nullptr; }
    void Connect(DataModel::Objects::TIConstCaptureString* text) override { m_string = text; }
    // The deferred link's form of Connect.
    void ConnectString(DataModel::Objects::TIConstCaptureString& text) { m_string = &text; }

    DataModel::Objects::TIConstCaptureString* GetString() const { return m_string; }

private:
    DataModel::Objects::TIConstCaptureString* m_string = nullptr;
    Opener m_opener;
};

} // namespace Tessik::AppEngine
