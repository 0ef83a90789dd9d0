// What the settings dialog tests share: a few parameters with their descriptions, their controller settings,
// painting and the injector's clock, and clicks and typing on native controls through the injector.
#pragma once

#include "core/Collections.h"
#include "datamodel/CaptureParam.h"
#include "graphics/GuiPainting.h"
#include "gui/GuiTestSupport.h"
#include "gui/NativeWidget.h"
#include "platform/win/Controls.h"
#include "platform/win/InputInjector.h"
#include "platform/win/Window.h"
#include "plugin-ui/MIDICCSettingsPane.h"
#include "plugin/MIDIController.h"
#include "tests/platform/win/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace SettingsTest {

using namespace Tessik;
namespace Plugin = Tessik::Audio::Plugin;
namespace Objects = Tessik::DataModel::Objects;
namespace Inject = Tessik::Win::Injector;

using CSettings = CoreUtilities::TDynamicCollection<Plugin::CMIDICCSetting, Plugin::IMIDICCSetting>;

// Parameters as the host sees them, by index.
class CParams : public virtual Containers::IVector<Objects::TICaptureParam>
{
public:
    void Add(const char* name, double min, double max, const char* unit = "")
    {
        auto param = std::make_unique<Objects::CCaptureParam>();
        Objects::CParamInfo info(2, min, max, min, name);
        info.SetUnit(unit);
        param->GetWritableInfo().CopyFrom(info);
        m_params.push_back(std::move(param));
    }
    int GetCount() const override { return static_cast<int>(m_params.size()); }
    Objects::TICaptureParam& Get(int index) override { return *m_params[static_cast<std::size_t>(index)]; }
    const Objects::TICaptureParam& Get(int index) const override { return *m_params[static_cast<std::size_t>(index)]; }
    Plugin::CParamDescriptions Descriptions() const
    {
        Plugin::CParamDescriptions out;
        for (const auto& param : m_params)
            out.push_back(&param->GetInfo());
        return out;
    }

private:
    std::vector<std::unique_ptr<Objects::CCaptureParam>> m_params;
};

// The same parameters as the plug-in's read-only outputs.
class CConstParams : public virtual Containers::IConstVector<Objects::TIConstCaptureParam>
{
public:
    explicit CConstParams(const CParams& params) : m_params(params) {}
    int GetCount() const override { return m_params.GetCount(); }
    const Objects::TIConstCaptureParam& Get(int index) const override { return m_params.Get(index); }

private:
    const CParams& m_params;
};

// The descriptions of parameters, as the global settings take them.
class CParamsInfo : public virtual Containers::IConstVector<Objects::IConstParamInfo>
{
public:
    explicit CParamsInfo(const CParams& params) : m_params(params) {}
    int GetCount() const override { return m_params.GetCount(); }
    const Objects::IConstParamInfo& Get(int index) const override { return m_params.Get(index).GetInfo(); }

private:
    const CParams& m_params;
};

// Painting, the injected clock and no dialogs left open.
class GuiFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Graphics::InstallGuiPainting();
        Inject::UseInjectedClock(5000000);
    }
    void TearDown() override
    {
        Inject::Pump();
        Inject::RestoreClock();
        Graphics::UninstallGuiPainting();
    }
    static Win::POINT Centre(Win::HWND window)
    {
        Win::RECT rect;
        Win::GetWindowRect(window, &rect);
        return Win::POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    // Long after the click before, so that it never makes a double click.
    static void Click(GUI::CWidget& control)
    {
        Inject::AdvanceClock(2000);
        const Win::POINT at = Centre(control.GetWindowHandle());
        Inject::Click(at.x, at.y);
        Inject::Pump();
    }
    // Replaces the box's text by typing, then Enter.
    static void Type(GUI::CWidget& box, const std::string& text)
    {
        Click(box);
        Win::SendMessageW(box.GetWindowHandle(), Win::EM_SETSEL, 0, -1);
        Inject::TypeText(text);
        Inject::TypeKey(Win::VK_RETURN);
        Inject::Pump();
    }
    static std::string Text(Win::HWND window)
    {
        char text[256] = {};
        Win::GetWindowTextA(window, text, sizeof text);
        return text;
    }
    static std::vector<std::string> Items(Win::HWND list)
    {
        std::vector<std::string> items;
        const int count = static_cast<int>(Win::SendMessageW(list, Win::CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[64] = {};
            Win::SendMessageW(list, Win::CB_GETLBTEXT, static_cast<Win::WPARAM>(i),
                              reinterpret_cast<Win::LPARAM>(text));
            items.emplace_back(text);
        }
        return items;
    }
};

} // namespace SettingsTest
