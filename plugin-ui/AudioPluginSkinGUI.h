// The plug-in's editor: one skin widget that builds the whole user interface from a skin file, inside the
// host's window. The editor holds the link to the plug-in (its own copy of the connections), the skin widget and
// the skin and zoom chosen, answers the host's interfaces, and owns the parts that do the rest, each in files of
// its own: the skin's loading with its fallbacks and reports, the skin window, the user's choice of skin and
// zoom, the presets, the menus, the help, the modified tracking, the GUI state and its copies for other threads,
// the built-in actions and what the plug-in adds to every skin.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/Lock.h"
#include "plugin-ui/PluginGUIExtensions.h"
#include "plugin-ui/PluginMenus.h"
#include "plugin/GUIConnections.h"
#include "plugin/PluginGUI.h"
#include "serialization/DataStream.h"
#include "serialization/MemDataObject.h"
#include "skin/model/CustomAction.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tessik::DataModel::Objects {
class IConstAction;
} // namespace Tessik::DataModel::Objects

namespace Tessik::System {
class CTimerCommandAdapter;
} // namespace Tessik::System

namespace Tessik::GUI::Dialogs {
class CFileDialog;
} // namespace Tessik::GUI::Dialogs

namespace Tessik::AppEngine {
class CGUISkinAboutDialog;
class CGUISkinWidget;
class CSkinModelFactory;
class CSkinUIVocabulary;
class ISkinModelExposure;
class ISkinModel;
} // namespace Tessik::AppEngine

namespace Tessik::Audio::Plugin {

class CAudioPluginSkinGUI : public virtual ICustomPluginGUI,
                            public virtual Serialization::ISerializable,
                            public virtual AppEngine::ICustomAppModel
{
public:
    // The editor's size when no skin loads at all: a host makes its window from it, and X refuses an empty one.
    static constexpr int kFallbackWidth = 400;
    static constexpr int kFallbackHeight = 300;
    static constexpr const char* kLoadErrorText =
        "Could not load skin. Please choose a valid skin file or cancel to load default.";
    static constexpr const char* kRetryErrorText = "Could not load skin. Please choose a valid skin file or cancel.";
    static constexpr const char* kFactoryErrorText =
        "Could not load factory default skin. Please reinstall the software.";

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
    Core::IEventProvider* GetChangedEvent() override { return &m_changedEvent; }
    // The host's scale: the skin window does not scale itself.
    double GetContentScaleFactor() const override { return m_scaleFactor; }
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
    class CSkinChoice;
    CSkinChoice& GetSkinChoice() { return *m_skinChoice; }

    // The GUI state: which skin, the zoom, the modified flag and the skin's own state. Read from a thread
    // other than the window's, it is applied on the window's thread; written from such a thread while the
    // window lives, it is the copy the window's thread keeps (see CStateWrite).
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // Whether the current preset was changed since it was loaded.
    class CModifiedTracking;
    CModifiedTracking& GetModifiedTracking() { return *m_tracking; }
    // Null before the first Open.
    AppEngine::CGUISkinWidget* GetSkinWidget() const { return m_skin.get(); }
    const CGUIConnections& GetConnections() const { return m_connections; }

    // The preset operations, with the current preset and the clipboard.
    class CPresetState;
    class CPresetClipboard;
    class CPresetCommands;
    CPresetCommands& GetPresets() { return *m_presetCommands; }

    // The presets menu and the main menu.
    class CMenus;
    CMenus& GetMenus() { return *m_menus; }

    // The about box, the manual, the legal information and the product's page.
    class CHelp;
    CHelp& GetHelp() { return *m_help; }

private:
    class CSkinPaths;
    class CExtensions;
    class CSkinLoader;
    class CSkinWindow;
    struct CStateSnapshot;
    struct CAliveToken;
    struct CBuiltIns;
    class CSettings;
    class CPostedCall;
    class CStateFormat;
    class CStateCopies;
    // Holds the editor's lock for a change of the GUI state. When the outermost one ends on the window's
    // thread, the copy of the state that other threads serialise is written again.
    class CStateWrite
    {
    public:
        explicit CStateWrite(CAudioPluginSkinGUI& gui);
        CStateWrite(const CStateWrite&) = delete;
        CStateWrite& operator=(const CStateWrite&) = delete;
        ~CStateWrite();

    private:
        std::unique_lock<std::recursive_mutex> m_lock;
        CAudioPluginSkinGUI& m_gui;
    };

    mutable std::recursive_mutex m_lock;
    bool m_useGlobalSkin = true;
    Core::CCharString m_skinFile;
    double m_zoom = 1.0;
    double m_scaleFactor = 1.0;
    Core::CEventProvider m_changedEvent;
    CGUIConnections m_connections;
    // Outlives the skin widget: it keeps the widget's vocabulary.
    std::unique_ptr<CSkinLoader> m_loader;
    std::unique_ptr<AppEngine::CGUISkinWidget> m_skin;
    // Made with the skin widget, whose thread runs them; gone after it.
    std::unique_ptr<CBuiltIns> m_builtIns;
    std::unique_ptr<CPresetCommands> m_presetCommands;
    std::unique_ptr<CHelp> m_help;
    std::unique_ptr<CMenus> m_menus;
    std::unique_ptr<CModifiedTracking> m_tracking;
    std::unique_ptr<CSkinPaths> m_skinPaths;
    std::unique_ptr<CSkinWindow> m_window;
    std::unique_ptr<CSkinChoice> m_skinChoice;
    std::unique_ptr<CExtensions> m_extensions;
    std::unique_ptr<CStateFormat> m_stateFormat;
    std::unique_ptr<CStateCopies> m_stateCopies;
    // Cleared when this object goes: posted commands that outlive it do nothing.
    std::shared_ptr<CAliveToken> m_alive;
};

} // namespace Tessik::Audio::Plugin
