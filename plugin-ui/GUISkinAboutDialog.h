// The about box as a skin: a top-level window holding a skin widget that loads the about skin, gives it the
// product's texts as constants and lets it close the window with its "CloseWindow" action.
#pragma once

#include "core/CharString.h"
#include "datamodel/ProductInfo.h"
#include "gui/NativeTargets.h"
#include "gui/Window.h"
#include "skin/ui/SkinUIElementFamily.h"

#include <memory>

namespace Tessik::AppEngine {

class CGUISkinWidget;

class CGUISkinAboutDialog : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
    // Nothing is read before the window is created.
    CGUISkinAboutDialog(const char* skinPath, double scale);
    CGUISkinAboutDialog(const CGUISkinAboutDialog&) = delete;
    CGUISkinAboutDialog& operator=(const CGUISkinAboutDialog&) = delete;
    ~CGUISkinAboutDialog() override;

    void SetProductInfo(const DataModel::Objects::IConstProductInfo& info);
    // A constant of the skin; a name defined already takes the new value.
    void SetSkinConstant(const char* name, const char* value);
    const DataModel::Objects::IConstProductInfo& GetProductInfo() const { return m_productInfo; }
    CGUISkinWidget& GetSkinWidget() { return *m_skin; }

    // A dialog window over the owner; fails when the skin cannot be shown.
    bool Create(Win::HWND owner) override;
    GUI::IWidgetEventsTarget* GetWidgetEventsTarget() override { return this; }
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;

private:
    void CloseWindow();

    Core::CCharString m_skinPath;
    double m_scale;
    DataModel::Objects::CProductInfo m_productInfo;
    // The skin's constants are the variables of the skin widget's model factory, which the vocabulary hands
    // over when the widget is made.
    CSkinUIVocabulary m_vocabulary;
    CSkinModelFactory* m_modelFactory = nullptr;
    std::unique_ptr<CGUISkinWidget> m_skin;
};

} // namespace Tessik::AppEngine
