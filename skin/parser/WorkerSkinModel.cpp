// A skin model switched on and off on its own message-loop thread.
#include "skin/parser/WorkerSkinModel.h"

namespace Tessik::AppEngine {

CWorkerSkinModel::CWorkerSkinModel()
    : m_model(&m_loop, &m_loop), m_enableCommand(this, &CWorkerSkinModel::EnableModel),
      m_disableCommand(this, &CWorkerSkinModel::DisableModel)
{
}

CWorkerSkinModel::~CWorkerSkinModel()
{
    // Stop joins the loop thread unless called on it; the model then goes on this thread.
    if (m_loop.IsStarted())
        m_loop.Stop();
}

bool CWorkerSkinModel::Start()
{
    return m_loop.InvokeAsync(&m_enableCommand, false);
}

void CWorkerSkinModel::Disconnect()
{
    // A loop that does not run has no thread that could touch the model: disable it here.
    if (!m_loop.Invoke(&m_disableCommand, false))
        DisableModel();
}

void CWorkerSkinModel::EnableModel()
{
    m_model.Enable(true);
}

void CWorkerSkinModel::DisableModel()
{
    m_model.Enable(false);
}

} // namespace Tessik::AppEngine
