#include "platform/win/MessageBox.h"

#include <atomic>

#include "platform/win/MessageBoxWindow.h"

namespace Tessik::Win {

namespace {
std::atomic<IMessageBoxProvider*> g_provider{nullptr};
}

IMessageBoxProvider* SetMessageBoxProvider(IMessageBoxProvider* provider)
{
    return g_provider.exchange(provider);
}

IMessageBoxProvider* GetMessageBoxProvider()
{
    IMessageBoxProvider* provider = g_provider.load();
    return provider ? provider : &Detail::LayerMessageBoxes();
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    return GetMessageBoxProvider()->ShowMessageBox(owner, text ? text : "", caption ? caption : "", type);
}

} // namespace Tessik::Win
