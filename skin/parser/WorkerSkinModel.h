// A skin model on a thread of its own: its message loop is the model's thread invoker and timer provider, so
// the links and timers of the model's objects run there. The host skin sees the objects through proxies.
#pragma once

#include "core/Command.h"
#include "core/MessageLoop.h"
#include "datamodel/Connect.h"
#include "skin/parser/SkinModel.h"

namespace Tessik::AppEngine {

class CWorkerSkinModel : public virtual Core::IDisconnect
{
public:
    // The loop is not started here: the owner starts it (GetMessageLoop().Start) before filling the model.
    CWorkerSkinModel();
    CWorkerSkinModel(const CWorkerSkinModel&) = delete;
    CWorkerSkinModel& operator=(const CWorkerSkinModel&) = delete;
    // Stops the loop first, so that no command or timer of the worker runs while the model goes.
    ~CWorkerSkinModel() override;

    // Enables the model later, on the worker's thread; returns at once.
    bool Start();
    // Disables the model on the worker's thread and waits for it.
    void Disconnect() override;

    System::CMessageLoop& GetMessageLoop() { return m_loop; }
    ISkinModel& GetModel() { return m_model; }
    CSkinModel& GetSkinModel() { return m_model; }
    // What a post-build command hands to the loop to switch the model on.
    Core::ICommand& GetEnableCommand() { return m_enableCommand; }
    Core::ICommand& GetDisableCommand() { return m_disableCommand; }

private:
    void EnableModel();
    void DisableModel();

    System::CMessageLoop m_loop;
    CSkinModel m_model;
    Core::TCommand<CWorkerSkinModel> m_enableCommand;
    Core::TCommand<CWorkerSkinModel> m_disableCommand;
};

} // namespace Tessik::AppEngine
