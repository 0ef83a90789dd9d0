// The native widget that loads a skin file and shows it: it owns the skin's parser, factory, data and model,
// opens the skin when its window exists and closes it when the window goes, applies the SKIN element's
// settings, counts model changes for its owner and saves and restores the skin's state.
#pragma once

#include "core/CharString.h"
#include "core/EventProvider.h"
#include "core/MemMessageLog.h"
#include "datamodel/ModelState.h"
#include "gui/LightWidget.h"
#include "gui/LightWidgetAdapter.h"
#include "serialization/DataStream.h"
#include "skin/bindings/GUISkinData.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/SkinUIFactory.h"

#include <atomic>
#include <memory>

namespace Tessik::AppEngine {

// The skin's root: draws the skin background, which the skin may replace.
class CSkinRootWidget : public GUI::CLightWidget
{
public:
    CSkinRootWidget();
    ~CSkinRootWidget() override;
    Graphics::I2DGraphics* GetWidgetGraphics() override { return m_background.get(); }
    // Owned; keeps the present size.
    void SetBackground(Graphics::I2DGraphics* drawer);

private:
    std::unique_ptr<Graphics::I2DGraphics> m_background;
};

// Constructed before the adapter that hosts it.
struct CSkinRootHolder
{
    CSkinRootWidget root;
};

class CGUISkinWidget : private CSkinRootHolder,
                       public GUI::CLightWidgetAdapter,
                       public virtual ISkinWidget,
                       public virtual Serialization::ISerializable
{
public:
    explicit CGUISkinWidget(SkinModelContext* context = nullptr, const CSkinUIVocabulary& vocabulary =
                                                                     CSkinUIVocabulary::GetDefault());
    CGUISkinWidget(const CGUISkinWidget&) = delete;
    CGUISkinWidget& operator=(const CGUISkinWidget&) = delete;
    ~CGUISkinWidget() override;

    // The native window inside the parent window (the host's).
    using CLightWidgetAdapter::Create;
    bool CreateIn(Win::HWND parent) { return CreateChildWindow(parent, true, true, 0); }
    // Loads the file at the scale; a load that logged an error fails and leaves the widget empty.
    bool Load(const char* path, double scale);
    bool IsLoaded(const char* path, double scale) const;
    void Unload();
    int GetChangeCount() const { return m_changeCount.load(); }
    void SetSystemScale(double scale) { m_skinData.SetSystemScale(scale); }
    // Loads a state into the live model without counting it as a change.
    bool ApplyState(CModelState& state);
    CGUISkinData& GetSkinData() { return m_skinData; }
    Core::IEventProvider& GetOpacityChangedEvent() { return m_opacityChanged; }

    const char* GetAuthor() const { return m_author.GetCString(); }
    const char* GetComment() const { return m_comment.GetCString(); }
    const char* GetName() const { return m_name.GetCString(); }
    const char* GetLanguageVersion() const { return m_languageVersion.GetCString(); }
    const char* GetEngineVersion() const { return m_engineVersion.GetCString(); }
    bool GetShowInfo() const { return m_showInfo; }
    bool GetShowWarnings() const { return m_showWarnings; }
    bool GetShowMessages() const { return m_showMessages; }
    const char* GetLogFilePath() const { return m_logFilePath.GetCString(); }

    // ISkinWidget
    GUI::IWidget* GetWidget() override { return this; }
    GUI::ILightWidget* GetLightWidget() override { return &root; }
    void SetAuthor(const char* text) override { m_author = text != nullptr ? text : ""; }
    void SetComment(const char* text) override { m_comment = text != nullptr ? text : ""; }
    void SetName(const char* text) override { m_name = text != nullptr ? text : ""; }
    void SetLanguageVersion(const char* text) override { m_languageVersion = text != nullptr ? text : ""; }
    void SetEngineVersion(const char* text) override { m_engineVersion = text != nullptr ? text : ""; }
    void SetShowInfo(bool show) override { m_showInfo = show; }
    void SetShowWarnings(bool show) override { m_showWarnings = show; }
    void SetShowMessages(bool show) override { m_showMessages = show; }
    void SetLogFilePath(const char* path) override { m_logFilePath = path != nullptr ? path : ""; }
    ISkinUI& GetSkinUI() override { return m_skinData; }
    void SetRefreshPriority(int priority) override;
    bool IsLoaded() const override { return m_skinData.IsOpen(); }
    Core::IEventProvider& GetLoadedChangedEvent() override { return m_skinData.GetOpenChangedEvent(); }
    void SetBackground(Graphics::I2DGraphics* drawer) override;
    void SetWindowOpacity(double opacity) override;
    double GetWindowOpacity() const override;
    void SetRightClickAction(DataModel::Objects::IConstAction* action, bool owned) override;
    void ConnectRightClickAction(DataModel::Objects::IConstAction* action) override
    {
        SetRightClickAction(action, false);
    }
    DataModel::Objects::IConstAction* GetRightClickAction() const override { return m_rightClick; }

    // The state record: "version" 2, then the kept model state as "state".
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // Window events.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    void OnDestroy(const GUI::IEvent& event) override;
    void OnTopLevelChanged(const GUI::IEvent& event) override;

private:
    void Open();
    void Close();
    void UnloadSkin();
    void CountChange() { m_changeCount.fetch_add(1); }
    void ResetChangeCount() { m_changeCount.exchange(0); }
    void ReleaseRightClickAction();
    Win::HWND ParentWindow() const;

    CoreUtilities::CMemMessageLog m_log;
    Core::TCommand<CGUISkinWidget> m_changeCounter{this, &CGUISkinWidget::CountChange};
    Core::TCommand<CGUISkinWidget> m_captureBegin{this, &CGUISkinWidget::ResetChangeCount};
    std::atomic<int> m_changeCount{0};
    Core::CCharString m_author, m_name, m_comment, m_languageVersion, m_engineVersion, m_logFilePath;
    bool m_showWarnings = true;
    bool m_showInfo = false;
    bool m_showMessages = true;
    Core::CEventProvider m_opacityChanged;
    CGUISkinData m_skinData;
    CSkinParser m_parser;
    CSkinUIFactory m_factory;
    Core::CCharString m_loadedPath;
    double m_loadedScale = 0.0;
    double m_opacity = 1.0;
    bool m_parentWasLayered = false;
    bool m_listening = false;
    DataModel::Objects::IConstAction* m_rightClick = nullptr;
    bool m_ownedRightClick = false;
    CModelState m_keptState;
};

} // namespace Tessik::AppEngine
