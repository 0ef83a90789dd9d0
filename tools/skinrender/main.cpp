// skinrender: shows a TUIML skin file without a display and saves what it draws as a PNG.
//
//   skinrender SKIN.xml OUT.png [--zoom Z] [--size WxH] [--wait MS] [--plugin stereo|mono|none] [--about]
//
// The skin is loaded at the zoom into a top-level window of the window layer (no X server involved), given
// WAIT milliseconds of messages and timers, painted, and its back buffer written out. Without --size the
// window takes the size the skin asks for. By default the skin is shown by the analyser's own editor over
// stand-ins for the plug-in (the stereo build's descriptions and constants, or the mono build's): the
// parameters at their defaults and every spectrum as a test spectrum. "--plugin none" shows the skin alone,
// "--about" shows it as the about box does. The load's errors and warnings, and the tags it skipped as
// unknown, go to standard error once each, whatever the skin says of its messages.
#include "actions/GUIActions.h"
#include "core/MessageBoxProvider.h"
#include "dsp/FilterProductInfo.h"
#include "graphics/GuiPainting.h"
#include "platform/win/InputInjector.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin-ui/AudioPluginSkinGUISkinChoice.h"
#include "plugin-ui/GUISkinAboutDialog.h"
#include "plugin-ui/PluginUIStartup.h"
#include "scripting/ASAppScriptEngine.h"
#include "scripting/ScriptCanvas.h"
#include "skin/bindings/GUISkinWidget.h"
#include "tools/skinrender/PluginStandIns.h"

#include <cairo.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

using namespace Tessik;

// Measuring text loads fontconfig's configuration, of which fontconfig keeps a block unreachable until the
// process ends; sanitizer builds should not report it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: skinrender SKIN.xml OUT.png [--zoom Z] [--size WxH] [--wait MS] "
                         "[--plugin stereo|mono|none] [--about]\n");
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
    AppEngine::GUIActions::InstallModelActionTypes();
    // Scripted skins draw in every mode, as in the plug-in.
    AppEngineAngelScript::InstallSkinScripting();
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

// Every skin load's messages, each once, as lines on standard error: errors and warnings, and of the
// information the tags the skin uses that nothing here draws, which a skin's author wants to hear of.
class CStderrLoadLog : public virtual Core::IMessageLog
{
public:
    void LogMessage(int type, const char* text, int) override
    {
        if (text == nullptr)
            return;
        m_text.append(text).push_back('\n');
        const char* kind = nullptr;
        if (type == Error)
            kind = "error";
        else if (type == Warning || (type == Information && std::strstr(text, "': unknown tag") != nullptr))
            kind = "warning";
        if (kind == nullptr)
            return;
        if (type == Error)
            m_errors = true;
        std::fprintf(stderr, "skinrender: %s: %s\n", kind, text);
    }
    bool HadErrors() const { return m_errors; }
    // Every message, information too: what a failed load needed is named there.
    const std::string& Text() const { return m_text; }

private:
    bool m_errors = false;
    std::string m_text;
};

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    if (argc < 3)
        return Usage();
    const std::string skinPath = argv[1], outPath = argv[2];
    double zoom = 1.0;
    int width = 0, height = 0, waitMs = 300;
    std::string plugin = "stereo";
    bool aboutBox = false;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--about") {
            aboutBox = true;
            continue;
        }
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
        } else if (option == "--plugin") {
            if (value != "stereo" && value != "mono" && value != "none")
                return Usage();
            plugin = value;
        } else {
            return Usage();
        }
    }

    InstallVocabulary();
    CStderrBoxes boxes;
    Core::SetMessageBoxProvider(&boxes);
    int result = 0;
    {
        CStderrLoadLog report;
        std::unique_ptr<Tools::CPluginStandIns> standIns;
        if (plugin != "none")
            standIns = std::make_unique<Tools::CPluginStandIns>(plugin == "stereo", skinPath);
        Win::HWND top = nullptr;
        bool loaded = false;
        std::unique_ptr<AppEngine::CGUISkinAboutDialog> about;
        std::unique_ptr<Audio::Plugin::CAudioPluginSkinGUI> editor;
        std::unique_ptr<AppEngine::CGUISkinWidget> skin;
        Core::C2DSize wanted;
        if (aboutBox) {
            about = std::make_unique<AppEngine::CGUISkinAboutDialog>(skinPath.c_str(), zoom);
            if (standIns != nullptr)
                about->SetProductInfo(standIns->GetProductInfo());
            about->GetSkinWidget().SetReportLog(&report);
            loaded = about->Create(nullptr);
            if (loaded) {
                top = about->GetWindowHandle();
                about->SetVisible(true);
                about->GetSkinWidget().GetSize(wanted);
            }
        } else if (standIns != nullptr) {
            editor = std::make_unique<Audio::Plugin::CAudioPluginSkinGUI>();
            editor->Connect(&standIns->GetConnections());
            editor->SetSkinReportLog(&report);
            editor->GetSkinChoice().SetGenericEditor(true);
            editor->GetSkinChoice().SetSkinForPreset(std::filesystem::absolute(skinPath).string().c_str());
            editor->SetScaleFactor(zoom);
            top = MakeTopLevel(16, 16);
            // The editor opens on a failed skin too (an empty window): only the file asked for, loaded, counts.
            loaded = top != nullptr && editor->Open(top) && editor->GetSkinWidget() != nullptr &&
                     editor->GetSkinWidget()->IsLoaded(std::filesystem::absolute(skinPath).string().c_str(),
                                                       editor->GetSkinChoice().GetLoadScale());
            if (loaded)
                editor->GetSkinWidget()->GetSize(wanted);
        } else {
            skin = std::make_unique<AppEngine::CGUISkinWidget>();
            skin->SetReportLog(&report);
            loaded = skin->Load(skinPath.c_str(), zoom);
            if (loaded) {
                skin->GetSize(wanted);
                top = MakeTopLevel(std::max(1, static_cast<int>(wanted.width)),
                                   std::max(1, static_cast<int>(wanted.height)));
                if (top == nullptr || !skin->CreateIn(top)) {
                    std::fprintf(stderr, "skinrender: no window for the skin\n");
                    result = 1;
                }
            }
        }
        if (!loaded) {
            std::fprintf(stderr, "skinrender: could not load %s\n", skinPath.c_str());
            if (!report.HadErrors())
                std::fprintf(stderr, "skinrender: the loader reported nothing\n");
            if (aboutBox)
                std::fprintf(stderr, "skinrender: --about draws the skin given as the about box draws its own skin "
                                     "(the plug-in's is data/About/about.xml), without the editor's objects: draw "
                                     "an editor's skin without --about\n");
            if (standIns == nullptr && !aboutBox) {
                for (const std::string& name : Tools::CPluginStandIns::PluginNamesIn(report.Text()))
                    std::fprintf(stderr,
                                 "skinrender: the skin needs the plug-in's %s, which --plugin none does not offer: "
                                 "draw it with --plugin stereo or --plugin mono\n",
                                 name.c_str());
            }
            result = 1;
        } else if (result == 0) {
            if (width == 0) {
                width = std::max(1, static_cast<int>(wanted.width));
                height = std::max(1, static_cast<int>(wanted.height));
            }
            Win::SetWindowPos(top, nullptr, 0, 0, width, height, Win::SWP_NOZORDER | Win::SWP_NOACTIVATE);
            if (skin != nullptr)
                skin->SetSize(Core::C2DSize(width, height));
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
        if (editor != nullptr) {
            editor->Close();
            editor->Connect(nullptr);
        }
        if (skin != nullptr)
            skin->Destroy();
        if (about != nullptr)
            about->Destroy();
        if (top != nullptr && about == nullptr && Win::IsWindow(top))
            Win::DestroyWindow(top);
    }
    Core::SetMessageBoxProvider(nullptr);
    return result;
}
