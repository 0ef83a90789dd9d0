/*
 * Holds what the editor's parts share and carries two mechanisms for them. A function given to
 * Post travels as a command to the skin window's thread and looks at a flag just before it runs,
 * so EndPosts disarms queued calls without having to find them. Changes of the GUI state run
 * inside CStateWrite, which takes the lock and then counts itself in; when the count is back at
 * zero, the listener is told.
 */
#include "plugin-ui/AudioPluginSkinGUIContext.h"

#include "core/Command.h"
#include "core/MessageBoxProvider.h"
#include "gui/FileDialog.h"
#include "platform/win/Window.h"
#include "plugin-ui/AudioPluginSkinGUIReports.h"
#include "skin/bindings/GUISkinWidget.h"

#include <cstdio>
#include <utility>

namespace Tessik::Audio::Plugin {

namespace {

// A call posted to the window's thread; nothing once the posts ended. The flag is read on the window's thread,
// or on the thread that ends the window, which runs what was still queued, while the editor's destructor
// clears it on the host's thread.
class CPostedCall : public virtual Core::ICommand
{
public:
    CPostedCall(std::shared_ptr<std::atomic<bool>> posting, std::function<void()> call)
        : m_posting(std::move(posting)), m_call(std::move(call))
    {
    }
    void Execute() override
    {
        // Pairs with the release store in EndPosts. The test comes first because the function may
        // hold references to editor parts that are already gone.
        if (m_posting->load(std::memory_order_acquire))
            m_call();
    }

private:
    std::shared_ptr<std::atomic<bool>> m_posting;
    std::function<void()> m_call;
};

} // namespace

CSkinGUIContext::CSkinGUIContext() = default;

CSkinGUIContext::~CSkinGUIContext()
{
    EndPosts();
}

bool CSkinGUIContext::IsSkinCreated() const
{
    return m_skin != nullptr && m_skin->IsCreated();
}

AppEngine::CGUISkinWidget& CSkinGUIContext::MakeSkin(std::unique_ptr<AppEngine::CSkinUIVocabulary> vocabulary)
{
    // This destroys the previous vocabulary, so a previous skin widget, which reads it, must have
    // gone through DeleteSkin before.
    m_vocabulary = std::move(vocabulary);
    m_skin = std::make_unique<AppEngine::CGUISkinWidget>(m_connections.GetModelContext(), *m_vocabulary);
    return *m_skin;
}

void CSkinGUIContext::DeleteSkin()
{
    m_skin.reset();
}

bool CSkinGUIContext::IsWindowThread() const
{
    return IsSkinCreated() && m_skin->GetThreadInvoker().IsInvokerThread();
}

bool CSkinGUIContext::Post(std::function<void()> call)
{
    if (m_skin == nullptr)
        return false;
    // The command shares ownership of the flag, so it can still read it after the context is
    // destroyed.
    return m_skin->GetThreadInvoker().InvokeAsync(new CPostedCall(m_posting, std::move(call)), true);
}

void CSkinGUIContext::EndPosts()
{
    m_posting->store(false, std::memory_order_release);
}

void* CSkinGUIContext::GetWindow() const
{
    return IsSkinCreated() ? m_skin->GetWindowHandle() : nullptr;
}

int CSkinGUIContext::ShowError(const char* text, const char* caption) const
{
    // The plug-in's own boxes log what they show.
    Core::IMessageBoxProvider* boxes = Core::GetMessageBoxProvider();
    if (boxes != &GetPluginReportBoxes())
        std::fprintf(stderr, "%s\n", text);
    return boxes != nullptr ? boxes->ShowErrorMessageBox(GetWindow(), text, caption) : 0;
}

bool CSkinGUIContext::AskForFile(GUI::Dialogs::CFileDialog& dialog, Core::CCharString& path) const
{
    char* chosen = nullptr;
    if (!dialog.Show(static_cast<Win::HWND>(GetWindow()), &chosen))
        return false;
    path.Adopt(chosen);
    return true;
}

void CSkinGUIContext::EndWrite()
{
    // Two nested scopes count 1, 2, 1, 0, so the listener is told once, at the last step.
    if (--m_writeDepth == 0 && m_writeListener != nullptr)
        m_writeListener->OnStateWritten();
}

void CSkinGUIContext::NotifySkinValuesChanged()
{
    if (m_writeListener != nullptr)
        m_writeListener->OnSkinValuesChanged();
}

CStateWrite::CStateWrite(CSkinGUIContext& context) : m_lock(context.GetLock()), m_context(context)
{
    m_context.BeginWrite();
}

CStateWrite::~CStateWrite()
{
    // Runs before the member m_lock is released, so the listener is told with the lock still held.
    m_context.EndWrite();
}

} // namespace Tessik::Audio::Plugin
