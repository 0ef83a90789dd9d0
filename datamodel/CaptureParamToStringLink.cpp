/*
 * Formats a parameter through m_text and writes the result to a string object. Changes of the text
 * settings or of the source's description arrive as commands that run Update unless the link is
 * modify-only. With either end missing, the string keeps its last text.
 */
#include "datamodel/CaptureParamToStringLink.h"

#include <memory>

namespace Tessik::DataModel::Objects {

CCaptureParamToStringLink::CCaptureParamToStringLink(TIConstCaptureParam* source, TICaptureString* target)
    : TBaseCaptureObjectLink(source, target)
{
    m_text.GetChangedEvent().AddListener(&m_textChanged);
    ConnectToSource();
}

CCaptureParamToStringLink::~CCaptureParamToStringLink()
{
    // Comes before m_text and the commands are destroyed, while this class's overrides still
    // answer.
    Disconnect();
    m_text.GetChangedEvent().RemoveListener(static_cast<Core::INotify*>(&m_textChanged));
}

void CCaptureParamToStringLink::UpdateUnlessModifyOnly()
{
    if (!IsModifyOnly())
        Update();
}

void CCaptureParamToStringLink::Update()
{
    if (GetSource() == nullptr || GetTarget() == nullptr)
        return;
    char* text = nullptr;
    m_text.ParamToText(*GetSource(), text);
    // Frees the formatted buffer when Update returns, after the target was written.
    const std::unique_ptr<char[]> owned(text);
    GetTarget()->SetValue(owned.get());
}

void CCaptureParamToStringLink::DisconnectFromSource()
{
    if (GetSource() == nullptr)
        return;
    GetSource()->GetInfo().GetInfoChangedEvent().RemoveListener(static_cast<Core::INotify*>(&m_sourceInfoChanged));
    // The source is still set here, so its text is written once more.
    UpdateUnlessModifyOnly();
}

void CCaptureParamToStringLink::ConnectToSource()
{
    if (GetSource() != nullptr)
        GetSource()->GetInfo().GetInfoChangedEvent().AddListener(&m_sourceInfoChanged);
    UpdateUnlessModifyOnly();
}

} // namespace Tessik::DataModel::Objects
