// The plug-in's editor: one skin widget that builds the whole user interface from a skin file, inside the
// host's window. The editor answers the host's interfaces; what its parts share (the link to the plug-in in its
// own copy of the connections, the skin widget, the skin and zoom chosen) is a CSkinGUIContext, and each part,
// in files of its own, takes that and the parts it calls: the modified tracking, the presets, the GUI state and
// its copies for other threads, the skin window, the skin's loading with its fallbacks and reports, the user's
// choice of skin and zoom, the help, the menus, the settings dialogs' side, the built-in actions and what the
// plug-in adds to every skin. The editor makes and deletes the skin widget with what goes with it.
#pragma once

#include "core/EventProvider.h"
#include "core/MessageLog.h"
#include "plugin-ui/AudioPluginSkinGUIContext.h"
#include "plugin-ui/AudioPluginSkinGUILoader.h"
#include "plugin-ui/PluginGUIExtensions.h"
#include "plugin/GUIConnections.h"
#include "plugin/PluginGUI.h"
#include "serialization/DataStream.h"
#include "skin/model/CustomAction.h"

#include <memory>

namespace Tessik::AppEngine {
class CGUISkinWidget;
} // namespace Tessik::AppEngine

namespace Tessik::Audio::Plugin {

class CModifiedTracking;
class CPresetCommands;
class CSkinChoice;
class CSkinGUIBuiltIns;
class CSkinGUIExtensions;
class CSkinGUIHelp;
class CSkinGUIMenus;
class CSkinGUISettings;
class CSkinWindow;
class CStateCopies;
class CStateFormat;
struct CStateSnapshot;

class CAudioPluginSkinGUI : public virtual ICustomPluginGUI,
                            public virtual Serialization::ISerializable,
                            public virtual AppEngine::ICustomAppModel
{
public:
    // The editor's size when no skin loads at all: a host makes its window from it, and X refuses an empty one.
    static constexpr int kFallbackWidth = 400;
    static constexpr int kFallbackHeight = 300;
    static constexpr const char* kLoadErrorText = CSkinLoader::kLoadErrorText;
    static constexpr const char* kRetryErrorText = CSkinLoader::kRetryErrorText;
    static constexpr const char* kFactoryErrorText = CSkinLoader::kFactoryErrorText;

    // Touches no file and makes no window.
    CAudioPluginSkinGUI();
    CAudioPluginSkinGUI(const CAudioPluginSkinGUI&) = delete;
    CAudioPluginSkinGUI& operator=(const CAudioPluginSkinGUI&) = delete;
    ~CAudioPluginSkinGUI() override;

    // The factory a deliverable puts into its record.
    static IPluginGUI* Create() { return new CAudioPluginSkinGUI(); }

    // IPluginGUI
    void Connect(IPluginGUIConnections* connections) override;
    // parentWindow is a window of the layer. A second Open into another parent moves the loaded skin there
    // without reading it again. Open runs inside a host's call (the VST 2 editor's rectangle or open): a skin
    // that fails falls back at once, and its reports and the choice of another skin wait for OnEditorIdle.
    bool Open(void* parentWindow) override;
    void Close() override;
    void Show(bool visible) override;
    void SetBounds(const Core::C2DRectangle& bounds) override;
    // The host idles the shown editor: what Open held back is shown now.
    void OnEditorIdle() override;
    Core::C2DSize GetSize() const override;
    const char* GetInfoText() const override { return ""; }
    void* GetWindow() const override;
    Core::IEventProvider* GetSizeChangedEvent() override;
    // Fired on an edit of the skin's model and when the zoom, the skin or confirmed settings changed the
    // plug-in's state.
    Core::IEventProvider* GetChangedEvent() override { return &m_context.GetChangedEvent(); }
    // The host's scale: the skin window does not scale itself.
    double GetContentScaleFactor() const override { return m_context.GetScaleFactor(); }
    // Whether the skin is loaded and open, changing with it.
    Core::IEventProvider* GetSkinWidgetEvent() override;
    // On the window's thread; posted from another.
    void SuspendSkinModel() override;
    void ResumeSkinModel() override;
    void BeginStateLoad() override;
    void EndStateLoad() override;

    // ICustomPluginGUI: for skin widgets made from now on (the first Open makes one, so does an Open after a
    // Connect).
    bool AddCustomWidgetFactory(const char* elementName, const AppEngine::ICustomWidgetFactory* factory,
                                bool owned) override;

    // ICustomAppModel: action types for every skin loaded from now on (each load registers a copy);
    // variables likewise.
    bool AddCustomActionFactory(const char* typeName, AppEngine::ICustomActionFactory* factory, bool owned) override;
    void SetVariable(const char* name, const char* value) override;

    // When the value differs: stored, and the skin reloads at the new scale on the window's thread.
    bool SetScaleFactor(double factor) override;
    // Which skin and which zoom, as the user or a hosting editor chooses them.
    CSkinChoice& GetSkinChoice() { return *m_skinChoice; }

    // The GUI state: which skin, the zoom, the modified flag and the skin's own state. Read from a thread
    // other than the window's, it is applied on the window's thread; written from such a thread while the
    // window lives, it is the copy the window's thread keeps (see CStateWrite).
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // Whether the current preset was changed since it was loaded.
    CModifiedTracking& GetModifiedTracking() { return *m_tracking; }
    // Null before the first Open.
    AppEngine::CGUISkinWidget* GetSkinWidget() const { return m_context.GetSkin(); }
    // Every skin load's messages into the log in place of the message boxes, for this skin widget and the next
    // ones (see CSkinWidgetInfo::SetReportLog).
    void SetSkinReportLog(Core::IMessageLog* log);
    const CGUIConnections& GetConnections() const { return m_context.GetConnections(); }

    // The preset operations, with the current preset and the clipboard.
    CPresetCommands& GetPresets() { return *m_presetCommands; }

    // The presets menu and the main menu.
    CSkinGUIMenus& GetMenus() { return *m_menus; }

    // The about box, the manual, the legal information and the product's page.
    CSkinGUIHelp& GetHelp() { return *m_help; }

    // The settings dialogs' side; made with the skin widget (null before the first Open).
    CSkinGUISettings* GetSettings() const { return m_settings.get(); }

private:
    // The skin widget with the built-in actions, when there is none: the first Open makes it, so does an Open
    // after a Connect. Its vocabulary holds what the plug-in and the process add to every skin it parses.
    void MakeSkinWidget();
    // With its window; the skin's own state stays for the next skin widget.
    void DeleteSkinWidget();
    // On the window's thread: a skin that changed reloads as a host's call loads it.
    void ApplySnapshot(const CStateSnapshot& snapshot);

    CSkinGUIContext m_context;
    std::unique_ptr<CModifiedTracking> m_tracking;
    std::unique_ptr<CPresetCommands> m_presetCommands;
    std::unique_ptr<CStateFormat> m_stateFormat;
    std::unique_ptr<CStateCopies> m_stateCopies;
    std::unique_ptr<CSkinWindow> m_window;
    std::unique_ptr<CSkinLoader> m_loader;
    std::unique_ptr<CSkinChoice> m_skinChoice;
    std::unique_ptr<CSkinGUIHelp> m_help;
    std::unique_ptr<CSkinGUIMenus> m_menus;
    std::unique_ptr<CSkinGUIExtensions> m_extensions;
    // Made with the skin widget, whose thread runs them; gone after it.
    std::unique_ptr<CSkinGUISettings> m_settings;
    std::unique_ptr<CSkinGUIBuiltIns> m_builtIns;
    Core::IMessageLog* m_skinReportLog = nullptr;
};

} // namespace Tessik::Audio::Plugin
