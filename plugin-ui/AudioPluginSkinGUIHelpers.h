// Small helpers the parts of the plug-in editor share.
#pragma once

#include "core/CStringUtils.h"
#include "core/CharString.h"
#include "core/FilePath.h"
#include "plugin-ui/AudioPluginSkinGUI.h"

#include <functional>
#include <memory>

namespace Tessik::Audio::Plugin {

struct CAudioPluginSkinGUI::CAliveToken
{
    CAudioPluginSkinGUI* gui = nullptr;
};

// A call posted to the window's thread; nothing once the editor is gone.
class CAudioPluginSkinGUI::CPostedCall : public virtual Core::ICommand
{
public:
    CPostedCall(std::shared_ptr<CAliveToken> token, std::function<void(CAudioPluginSkinGUI&)> call)
        : m_token(std::move(token)), m_call(std::move(call))
    {
    }
    void Execute() override
    {
        if (m_token->gui != nullptr)
            m_call(*m_token->gui);
    }

private:
    std::shared_ptr<CAliveToken> m_token;
    std::function<void(CAudioPluginSkinGUI&)> m_call;
};

} // namespace Tessik::Audio::Plugin

namespace Tessik::Audio::Plugin::SkinGUIDetail {

// A framework string that takes over a text allocated for the caller (null gives the empty text).
inline Core::CCharString AdoptText(char* text)
{
    Core::CCharString s;
    if (text != nullptr)
        s.Adopt(text);
    return s;
}

inline const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Whether the normalised path lies inside the folder.
inline bool IsInside(const char* path, const char* folder)
{
    if (Core::StrIsEmpty(path) || Core::StrIsEmpty(folder))
        return false;
    System::CFilePath candidate(path);
    candidate.Normalize();
    System::CFilePath base(folder);
    base.Normalize();
    return candidate.MakeRelativeTo(base.GetPath());
}

} // namespace Tessik::Audio::Plugin::SkinGUIDetail
