// The windowless widget that shows a second skin inside the current one, read from a file or from the
// element's own text, with its own parser, model and log. It shares the parent skin's timers, invoker and the
// parent model's objects the sub-skin uses; writing a new source reloads it, asynchronously while it is live.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/MemMessageLog.h"
#include "datamodel/Connect.h"
#include "datamodel/ModelState.h"
#include "skin/bindings/GUISkinData.h"
#include "skin/bindings/SkinRootWidget.h"
#include "skin/model/CustomAction.h"
#include "skin/parser/PreprocessorState.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/SkinUIFactory.h"
#include "skin/ui/SkinWidgetInfo.h"

#include <memory>
#include <string>

namespace Tessik::AppEngine {

class CGUISubSkinLightWidget : public CSkinRootWidget, public CSkinWidgetInfo, public virtual Core::IDisconnect
{
public:
    enum ESourceKind
    {
        kFile = 0,
        kInnerText = 1
    };

    // The parent skin holds this widget; the inherited state is where the element stood (its fonts, colours
    // and layout cell): the sub-skin's content goes inside this widget from there. The preprocessor state
    // (owned, may be null) seeds every load.
    CGUISubSkinLightWidget(ISkinUI& parent, GUI::IResourcesManager* resources,
                           const CSkinUIElementsHandler::CHandlerState& inherited, CPreprocessorState* preprocessor,
                           const CSkinUIVocabulary& vocabulary = CSkinUIVocabulary::GetDefault());
    CGUISubSkinLightWidget(const CGUISubSkinLightWidget&) = delete;
    CGUISubSkinLightWidget& operator=(const CGUISubSkinLightWidget&) = delete;
    ~CGUISubSkinLightWidget() override;

    // Where the content goes, once the element has placed this widget (its own cell).
    void SetInheritedState(const CSkinUIElementsHandler::CHandlerState& inherited);
    // The element's settings, before the first load.
    void SetSource(const char* text, int kind);
    void SetDefaultSource(const char* path) { m_defaultSource = NormalisePath(path); }
    void SetFallbackToDefault(bool fallback) { m_fallbackToDefault = fallback; }
    // The sub-skin's base folder, against the folder of the document that names it.
    void SetRootPath(const char* path) { m_rootPath = NormalisePath(path); }
    // The sub-skin's own action types: the element gives it clones of the parent's.
    CCustomActionTypes& GetActionTypes() { return m_actionTypes; }
    // The pre-pass of the parent skin: the sub-skin's own pre-pass alone, reporting to the log; the used
    // names are then in the sub-skin model's used-identifier set.
    bool PrePass(const char* text, int kind, Core::IMessageLog& log);

    // Once the parent skin is built: loads, or holds a request while loading is disabled.
    bool LoadAfterBuild();
    // A new source (and a state to apply, copied); the same source again only applies the state.
    void RequestReload(const char* text, int kind, const CModelState* state);
    void SetLoadEnabled(bool enabled);
    bool IsLoadEnabled() const { return m_loadEnabled; }
    bool DoLoad(const CModelState* state);
    void Unload();
    // The parent skin goes: requests still queued do nothing when they run.
    void Disconnect() override;

    bool IsSourceLoaded() const { return m_loaded; }
    int GetSourceKind() const { return m_sourceKind; }
    const char* GetCurrentSource() const { return m_sources[m_sourceKind].c_str(); }
    // What the exposed source strings read (null while the other kind is loaded) and write (a reload).
    const char* GetFileSource() const { return m_sourceKind == kFile ? m_sources[kFile].c_str() : nullptr; }
    const char* GetInnerSource() const { return m_sourceKind == kInnerText ? m_sources[kInnerText].c_str() : nullptr; }
    void SetFileSource(const char* path) { RequestReload(path, kFile, nullptr); }
    void SetInnerSource(const char* text) { RequestReload(text, kInnerText, nullptr); }
    bool SaveModelState(CModelState& state) { return m_skinData.GetModel().SaveState(state, nullptr, false); }
    Core::IEventProvider& GetSourceChangedEvent() { return m_sourceChanged; }
    Core::IEventProvider& GetInnerTextChangedEvent() { return m_innerTextChanged; }
    CGUISkinData& GetSkinData() { return m_skinData; }

    // ISkinWidget: no native widget; this widget is the sub-skin's root, sized by its SKIN element.
    GUI::IWidget* GetWidget() override { return nullptr; }
    GUI::ILightWidget* GetLightWidget() override { return this; }
    ISkinUI& GetSkinUI() override { return m_skinData; }
    void SetRefreshPriority(int) override {}
    bool IsLoaded() const override { return m_skinData.IsOpen(); }
    Core::IEventProvider& GetLoadedChangedEvent() override { return m_skinData.GetOpenChangedEvent(); }
    void SetBackground(Graphics::I2DGraphics* drawer) override { CSkinRootWidget::SetBackground(drawer); }
    void SetWindowOpacity(double) override {}
    double GetWindowOpacity() const override { return 1.0; }
    void SetRightClickAction(DataModel::Objects::IConstAction* action, bool owned) override
    {
        GetRightClickTarget().SetAction(action, owned);
    }
    void ConnectRightClickAction(DataModel::Objects::IConstAction* action) override
    {
        SetRightClickAction(action, false);
    }
    DataModel::Objects::IConstAction* GetRightClickAction() const override { return GetRightClickTarget().GetAction(); }

    // Backslashes as slashes: two spellings of one file are one source.
    static std::string NormalisePath(const char* path);

private:
    struct CToken;
    class CReloadCommand;

    bool LoadSubSkin(const std::string& text, int kind, CModelState* state, bool& fileExists);
    // A new parser and factory on the log, with the preprocessor state, the action types, the inherited state
    // and the root path.
    void MakeLoader(Core::IMessageLog& log);
    void Report(const char* name);
    void RunRequest(const CModelState* state);
    // Through the skin's invoker; false when it could not be queued.
    bool Post(const CModelState* state);
    void FollowParentEnable();
    std::string Resolve(const std::string& path) const;

    ISkinUI& m_parent;
    GUI::IResourcesManager* m_resources;
    CSkinUIElementsHandler::CHandlerState m_inherited;
    std::unique_ptr<CPreprocessorState> m_preprocessor;
    const CSkinUIVocabulary& m_vocabulary;
    CoreUtilities::CMemMessageLog m_log;
    CGUISkinData m_skinData;
    std::unique_ptr<CSkinParser> m_parser;
    std::unique_ptr<CSkinUIFactory> m_factory;

    CCustomActionTypes m_actionTypes;
    std::string m_rootPath;
    std::string m_defaultSource;
    std::string m_sources[2];
    int m_sourceKind = kFile;
    bool m_loadEnabled = true;
    bool m_fallbackToDefault = false;
    bool m_loaded = false;
    bool m_acceptReloads = true;
    // The one request kept while loading is disabled.
    bool m_holding = false;
    std::unique_ptr<CModelState> m_heldState;
    // Shared with the queued requests, which the invoker owns: cleared when this widget goes.
    std::shared_ptr<CToken> m_token;

    Core::CEventProvider m_sourceChanged;
    Core::CEventProvider m_innerTextChanged;
    Core::TCommand<CGUISubSkinLightWidget> m_parentEnableRelay{this, &CGUISubSkinLightWidget::FollowParentEnable};
};

} // namespace Tessik::AppEngine
