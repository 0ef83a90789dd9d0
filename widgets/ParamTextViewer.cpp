#include "widgets/ParamTextViewer.h"

#include <memory>

namespace Tessik::DataModel::Controls {

CBaseParamTextViewer::CBaseParamTextViewer(const Objects::TIConstCaptureParam* param)
    : CParamDataToText("%.1f", false, "{as_string}")
{
    m_text.AssignWithoutNotify("");
    SetParam(param);
    if (param != nullptr) {
        const int type = param->GetInfo().GetType();
        if (type == 0 || type == 1 || type == 3)
            GetNumberConverter().SetFormat("%.0f");
    }
    GetChangedEvent().AddListener(m_formatCommand);
}

CBaseParamTextViewer::~CBaseParamTextViewer()
{
    GetChangedEvent().RemoveListener(&m_formatCommand);
    SetParam(nullptr);
}

void CBaseParamTextViewer::SetParam(const Objects::TIConstCaptureParam* param)
{
    if (m_param != nullptr) {
        m_param->GetValueChangedEvent().RemoveListener(&m_valueCommand);
        m_param->GetInfo().GetInfoChangedEvent().RemoveListener(&m_infoCommand);
    }
    m_param = param;
    if (m_param == nullptr)
        return;
    m_param->GetValueChangedEvent().AddListener(m_valueCommand);
    m_param->GetInfo().GetInfoChangedEvent().AddListener(m_infoCommand);
    Update();
}

bool CBaseParamTextViewer::Update()
{
    if (m_param == nullptr)
        return true;
    char* text = nullptr;
    ParamToText(*m_param, text);
    const std::unique_ptr<char[]> owned(text);
    m_text.SetValue(text != nullptr ? text : "");
    return true;
}

} // namespace Tessik::DataModel::Controls
