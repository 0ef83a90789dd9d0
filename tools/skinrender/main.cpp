// skinrender: shows a TUIML skin file without a display and saves what it draws as a PNG.
//
//   skinrender SKIN.xml OUT.png [--zoom Z] [--size WxH] [--wait MS]
//
// The skin is loaded at the zoom into a top-level window of the window layer (no X server involved), given
// WAIT milliseconds of messages and timers, painted, and its back buffer written out. Without --size the
// window takes the size the skin asks for. Objects a host publishes (a plug-in's, for one) are absent, so
// widgets bound to them show their defaults. Load errors and warnings go to standard error.
#include "actions/GUIActions.h"
#include "core/MessageBoxProvider.h"
#include "graphics/GuiPainting.h"
#include "platform/win/InputInjector.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "plugin-ui/PluginUIStartup.h"
#include "scripting/ASAppScriptEngine.h"
#include "scripting/ScriptCanvas.h"
#include "skin/bindings/GUISkinWidget.h"

#include <cairo.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace Tessik;

// Measuring text loads fontconfig's configuration, of which fontconfig keeps a block unreachable until the
// process ends; sanitizer builds should not report it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: skinrender SKIN.xml OUT.png [--zoom Z] [--size WxH] [--wait MS]\n");
    return 2;
}

// What a skin would show in message boxes goes to standard error: nobody is there to close a box.
class CStderrBoxes : public virtual Core::IMessageBoxProvider
{
public:
    int ShowErrorMessageBox(void*, const char* text, const char* caption) override
    {
        return Print("error", text, caption);
    }
    int ShowWarningMessageBox(void*, const char* text, const char* caption) override
    {
        return Print("warning", text, caption);
    }
    int ShowInformationMessageBox(void*, const char* text, const char* caption) override
    {
        return Print("info", text, caption);
    }

private:
    static int Print(const char* kind, const char* text, const char* caption)
    {
        std::fprintf(stderr, "skinrender: %s: %s%s%s\n", kind, caption != nullptr ? caption : "",
                     caption != nullptr ? ": " : "", text != nullptr ? text : "");
        return 1;
    }
};

// The element families and action types a plug-in's skin may use, on the headless window layer.
void InstallVocabulary()
{
    Graphics::InstallGuiPainting();
    AppEngine::CSkinUIVocabulary& vocabulary = AppEngine::CSkinUIVocabulary::GetDefault();
    Audio::Plugin::AddSkinElementFamilies(vocabulary);
    AppEngine::GUIActions::AddGUIActionTypes(vocabulary);
    AppEngineAngelScript::AddScriptElementFamilies(vocabulary);
}

Win::LRESULT PlainProcedure(Win::HWND window, Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    return Win::DefWindowProcA(window, message, wParam, lParam);
}

Win::HWND MakeTopLevel(int width, int height)
{
    Win::WNDCLASSEXA record{};
    record.cbSize = sizeof record;
    record.lpfnWndProc = &PlainProcedure;
    record.lpszClassName = "SkinRenderTop";
    Win::RegisterClassExA(&record);
    return Win::CreateWindowExA(0, "SkinRenderTop", "", Win::WS_POPUP | Win::WS_VISIBLE, 0, 0, width, height, nullptr,
                                nullptr, nullptr, nullptr);
}

bool ParseSize(const std::string& text, int& width, int& height)
{
    return std::sscanf(text.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0 && width <= 16384 &&
           height <= 16384;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    if (argc < 3)
        return Usage();
    const std::string skinPath = argv[1], outPath = argv[2];
    double zoom = 1.0;
    int width = 0, height = 0, waitMs = 300;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        char* end = nullptr;
        if (option == "--zoom") {
            zoom = std::strtod(value.c_str(), &end);
            if (end == value.c_str() || *end != '\0' || !std::isfinite(zoom) || zoom < 0.25 || zoom > 8.0)
                return Usage();
        } else if (option == "--size") {
            if (!ParseSize(value, width, height))
                return Usage();
        } else if (option == "--wait") {
            const long parsed = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || parsed < 0 || parsed > 60000)
                return Usage();
            waitMs = static_cast<int>(parsed);
        } else {
            return Usage();
        }
    }

    InstallVocabulary();
    CStderrBoxes boxes;
    Core::SetMessageBoxProvider(&boxes);
    int result = 0;
    {
        AppEngine::CGUISkinWidget skin;
        skin.GetSkinData().GetSkinModel().SetScriptEngineFactory(
            &AppEngineAngelScript::GetDefaultAppScriptEngineFactory());
        if (!skin.Load(skinPath.c_str(), zoom)) {
            std::fprintf(stderr, "skinrender: could not load %s\n", skinPath.c_str());
            result = 1;
        } else {
            Core::C2DSize wanted;
            skin.GetSize(wanted);
            if (width == 0) {
                width = std::max(1, static_cast<int>(wanted.width));
                height = std::max(1, static_cast<int>(wanted.height));
            }
            Win::HWND top = MakeTopLevel(width, height);
            skin.SetSize(Core::C2DSize(width, height));
            if (top == nullptr || !skin.CreateIn(top)) {
                std::fprintf(stderr, "skinrender: no window for the skin\n");
                result = 1;
            } else {
                // Timers and posted work of the skin run while the messages are pumped.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
                do {
                    Win::Injector::Pump();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                } while (std::chrono::steady_clock::now() < until);
                Win::InvalidateRect(top, nullptr, 1);
                Win::UpdateWindow(top);
                cairo_surface_t* surface = nullptr;
                if (!Win::Detail::GetTopLevelSurface(top, &surface) || surface == nullptr) {
                    std::fprintf(stderr, "skinrender: the window has no picture\n");
                    result = 1;
                } else {
                    cairo_surface_flush(surface);
                    if (cairo_surface_write_to_png(surface, outPath.c_str()) != CAIRO_STATUS_SUCCESS) {
                        std::fprintf(stderr, "skinrender: cannot write %s\n", outPath.c_str());
                        result = 1;
                    } else {
                        std::printf("%s: %dx%d at %g%%\n", outPath.c_str(), width, height, zoom * 100.0);
                    }
                }
            }
            skin.Destroy();
            if (top != nullptr)
                Win::DestroyWindow(top);
        }
    }
    Core::SetMessageBoxProvider(nullptr);
    return result;
}
