#include "plugin-ui/GUISkinAboutDialog.h"

#include "core/AsyncCommand.h"
#include "gui/Placement.h"
#include "plugin-ui/SkinModelPublisher.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/model/SkinModelFactory.h"

#include <string>

namespace Tessik::AppEngine {

CGUISkinAboutDialog::CGUISkinAboutDialog(const char* skinPath, double scale)
    : GUI::CWidgetEventsTarget(GUI::CWindow::GetWidgetEventsTarget()), m_skinPath(skinPath != nullptr ? skinPath : ""),
      m_scale(scale), m_productInfo("", "", "", "", ""), m_vocabulary(CSkinUIVocabulary::GetDefault())
{
    // The first factory is the skin widget's own; sub-skins made later get theirs from the same vocabulary.
    m_vocabulary.AddActionTypes([this](CSkinModelFactory& factory) {
        if (m_modelFactory == nullptr)
            m_modelFactory = &factory;
    });
    // Made for every load, so that the skin finds it while it is read.
    Audio::Plugin::AddSkinModelPublisher(
        m_vocabulary, "about box", [this](ISkinModel& model, const ISkinModel::IdSet&) {
            if (model.GetExposedObjects().GetObject("CloseWindow") != nullptr)
                return;
            auto* close =
                new DataModel::Objects::CAction(new System::TAsyncCommand<CGUISkinAboutDialog>(
                                                    this, &CGUISkinAboutDialog::CloseWindow, &GetThreadInvoker()),
                                                true);
            model.ExposeAction("CloseWindow", static_cast<DataModel::Objects::IConstAction*>(close), nullptr, 1);
        });
    m_skin = std::make_unique<CGUISkinWidget>(nullptr, m_vocabulary);
}

CGUISkinAboutDialog::~CGUISkinAboutDialog()
{
    // The window goes while the skin widget inside it still exists.
    SetContentWidget(nullptr, false);
    Destroy();
}

void CGUISkinAboutDialog::SetProductInfo(const DataModel::Objects::IConstProductInfo& info)
{
    m_productInfo.Assign(info);
}

void CGUISkinAboutDialog::SetSkinConstant(const char* name, const char* value)
{
    if (m_modelFactory != nullptr && name != nullptr)
        m_modelFactory->SetVariable(name, value != nullptr ? value : "");
}

bool CGUISkinAboutDialog::Create(Win::HWND owner)
{
    if (!CreateDialogWindow(owner, 0))
        return false;
    // Over the editor that opened it (the screen's centre without one), once the skin has sized it; the
    // editor's window is a child, which the layer keeps as no owner.
    Core::C2DSize size;
    GetSize(size);
    SetPosition(GUI::GetCenteredPosition(owner, size));
    return true;
}

bool CGUISkinAboutDialog::OnCreate(const GUI::IWindowCreateEvent& event)
{
    SetCloseOnEscape(true);
    GUI::CWidgetEventsTarget::OnCreate(event);
    SetTitle((std::string("About ") + m_productInfo.GetName()).c_str());
    if (GetWindowHandle() == nullptr)
        return false;
    m_skin->Unload();
    SetSkinConstant("SOFTWARE_NAME", m_productInfo.GetName());
    SetSkinConstant("SOFTWARE_VERSION", m_productInfo.GetVersion());
    SetSkinConstant("SOFTWARE_COPYRIGHT", m_productInfo.GetLegalNotice());
    SetSkinConstant("SOFTWARE_COMMENT", m_productInfo.GetComment());
    if (!m_skin->Load(m_skinPath.GetCString(), m_scale))
        return false;
    m_skin->SetPosition(Core::C2DPoint(0, 0));
    m_skin->SetVisible(true);
    if (!m_skin->CreateIn(GetWindowHandle()))
        return false;
    SetContentWidget(m_skin.get(), false);
    return true;
}

// Posted: the window goes once the skin's click handling has returned.
void CGUISkinAboutDialog::CloseWindow()
{
    Destroy();
}

} // namespace Tessik::AppEngine
