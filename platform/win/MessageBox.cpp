/*
 * Keeps the installed provider in one atomic pointer, where null stands for the layer's own boxes,
 * so a swap needs no lock; MessageBoxA turns null strings into empty ones before it passes the
 * call on.
 */
#include "platform/win/MessageBox.h"

#include <atomic>

#include "platform/win/MessageBoxWindow.h"

namespace Tessik::Win {

namespace {
std::atomic<IMessageBoxProvider*> g_messageBoxProvider{nullptr};
}

IMessageBoxProvider* SetMessageBoxProvider(IMessageBoxProvider* provider)
{
    return g_messageBoxProvider.exchange(provider);
}

IMessageBoxProvider* GetMessageBoxProvider()
{
    IMessageBoxProvider* provider = g_messageBoxProvider.load();
    return provider ? provider : &Detail::LayerMessageBoxes();
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    return GetMessageBoxProvider()->ShowMessageBox(owner, text ? text : "", caption ? caption : "", type);
}

} // namespace Tessik::Win
