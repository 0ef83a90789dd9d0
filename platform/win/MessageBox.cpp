#include "platform/win/MessageBox.h"

#include <atomic>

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
    return g_provider.load();
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    IMessageBoxProvider* provider = g_provider.load();
    return provider ? provider->ShowMessageBox(owner, text ? text : "", caption ? caption : "", type) : 0;
}

} // namespace Tessik::Win
