// What the parts of the plug-in editor share: the editor's lock, the skin chosen (its file, whether it is the
// global skin, the zoom and the host's scale), the plug-in's connections, the skin widget with its vocabulary,
// the editor's events, and the calls posted to the skin window's thread.
#pragma once

#include "core/CharString.h"
#include "core/EventProvider.h"
#include "plugin-ui/AudioPluginSkinGUIPaths.h"
#include "plugin/GUIConnections.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace Tessik::GUI::Dialogs {
class CFileDialog;
} // namespace Tessik::GUI::Dialogs

namespace Tessik::AppEngine {
class CGUISkinWidget;
class CSkinUIVocabulary;
} // namespace Tessik::AppEngine

namespace Tessik::Audio::Plugin {

// The copies of the GUI state that other threads write: told when a change of the state ends, and when the
// skin's own values changed.
class IStateWriteListener
{
public:
    virtual ~IStateWriteListener() = default;
    virtual void OnStateWritten() = 0;
    virtual void OnSkinValuesChanged() = 0;
};

class CSkinGUIContext
{
public:
    CSkinGUIContext();
    CSkinGUIContext(const CSkinGUIContext&) = delete;
    CSkinGUIContext& operator=(const CSkinGUIContext&) = delete;
    ~CSkinGUIContext();

    // Held for every change of the GUI state (see CStateWrite).
    std::recursive_mutex& GetLock() const { return m_lock; }

    // The skin to load: the global skin of the global settings, or one chosen for this plug-in state.
    bool IsUsingGlobalSkin() const { return m_useGlobalSkin; }
    void SetUsingGlobalSkin(bool useGlobal) { m_useGlobalSkin = useGlobal; }
    const Core::CCharString& GetSkinFile() const { return m_skinFile; }
    void SetSkinFile(const Core::CCharString& path) { m_skinFile = path; }
    double GetZoom() const { return m_zoom; }
    void SetZoom(double zoom) { m_zoom = zoom; }
    // The host's scale: the skin window does not scale itself.
    double GetScaleFactor() const { return m_scaleFactor; }
    void SetScaleFactor(double factor) { m_scaleFactor = factor; }
    // Every load: the zoom times the host's scale.
    double GetLoadScale() const { return m_zoom * m_scaleFactor; }
    // A generic editor for a hosted plug-in shows its one skin file: no global or factory skin stands in
    // for it and none is stored.
    bool IsGenericEditor() const { return m_genericEditor; }
    void SetGenericEditor(bool generic) { m_genericEditor = generic; }

    // The editor's own copy of the plug-in's connections.
    CGUIConnections& GetConnections() { return m_connections; }
    const CGUIConnections& GetConnections() const { return m_connections; }
    const CSkinPaths& GetSkinPaths() const { return m_skinPaths; }

    // Null before the first Open and after a Connect.
    AppEngine::CGUISkinWidget* GetSkin() const { return m_skin.get(); }
    bool IsSkinCreated() const;
    // A new skin widget on the connections' model; the vocabulary outlives it (until the next one).
    AppEngine::CGUISkinWidget& MakeSkin(std::unique_ptr<AppEngine::CSkinUIVocabulary> vocabulary);
    void DeleteSkin();

    // Fired on an edit of the skin's model and when the zoom, the skin or confirmed settings changed the
    // plug-in's state.
    Core::CEventProvider& GetChangedEvent() { return m_changedEvent; }
    // Fired when what enables the editor's actions may have changed.
    Core::CEventProvider& GetActionsChangedEvent() { return m_actionsChangedEvent; }

    // The loaded skin's window runs on the caller's thread.
    bool IsWindowThread() const;
    // Onto the thread of the loaded skin's window; false without one. The call runs there later, or on the
    // thread that ends the window, and without the editor's lock: it takes CStateWrite itself for the state
    // other threads read. The window's invoker runs one call at a time, and the window's end and the skin
    // widget's end wait for a call in progress. Once the posts ended (the first step of the editor's
    // destructor) a call that has not begun touches nothing: not the editor, whose parts it holds by
    // reference, nor the skin; only what it holds by value is released, on the thread that drops it.
    bool Post(std::function<void()> call);
    void EndPosts();

    // The loaded skin's window, the owner of the editor's boxes and dialogs; null while none is shown.
    void* GetWindow() const;
    // An error box over the window, logged unless the plug-in's own boxes log it.
    int ShowError(const char* text, const char* caption) const;
    // The dialog owned by the window; false when cancelled.
    bool AskForFile(GUI::Dialogs::CFileDialog& dialog, Core::CCharString& path) const;

    // The scopes of CStateWrite: the outermost one's end tells the listener.
    void BeginWrite() { ++m_writeDepth; }
    void EndWrite();
    void SetWriteListener(IStateWriteListener* listener) { m_writeListener = listener; }
    // The skin's own values are in the state too.
    void NotifySkinValuesChanged();

private:
    mutable std::recursive_mutex m_lock;
    bool m_useGlobalSkin = true;
    Core::CCharString m_skinFile;
    double m_zoom = 1.0;
    double m_scaleFactor = 1.0;
    bool m_genericEditor = false;
    CGUIConnections m_connections;
    CSkinPaths m_skinPaths{m_connections};
    Core::CEventProvider m_changedEvent;
    Core::CEventProvider m_actionsChangedEvent;
    // Outlives the skin widget, which reads it.
    std::unique_ptr<AppEngine::CSkinUIVocabulary> m_vocabulary;
    std::unique_ptr<AppEngine::CGUISkinWidget> m_skin;
    // False once the posts ended: posted calls that outlive the editor do nothing.
    std::shared_ptr<std::atomic<bool>> m_posting = std::make_shared<std::atomic<bool>>(true);
    // CStateWrite scopes open on the lock's thread.
    int m_writeDepth = 0;
    IStateWriteListener* m_writeListener = nullptr;
};

// Holds the editor's lock for a change of the GUI state. When the outermost one ends, the copy of the state
// that other threads serialise is written again.
class CStateWrite
{
public:
    explicit CStateWrite(CSkinGUIContext& context);
    CStateWrite(const CStateWrite&) = delete;
    CStateWrite& operator=(const CStateWrite&) = delete;
    ~CStateWrite();

private:
    std::unique_lock<std::recursive_mutex> m_lock;
    CSkinGUIContext& m_context;
};

} // namespace Tessik::Audio::Plugin
