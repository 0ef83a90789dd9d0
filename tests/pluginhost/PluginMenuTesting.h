// What the plug-in menu's tests share: the menu shown to the test, the menu tree as lines of text, an entry chosen by its path as the
// popup's loop chooses it, message boxes recorded instead of shown, and file dialogs answered from a list.
#pragma once

#include "core/MessageBoxProvider.h"
#include "gui/Menu.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageBox.h"
#include "pluginhost/LoadAudioPluginAction.h"
#include "tests/platform/win/ScriptedFileDialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace Tessik::Tests {

using MenuText = std::vector<std::string>;

// One line per entry, nested entries indented: text, then " [grey]" and " [x]" where they apply; "-" for a
// separator and ">" after a sub-menu's text.
inline void DescribeMenu(Win::HMENU menu, int depth, MenuText& lines)
{
    for (int i = 0; i < Win::GetMenuItemCount(menu); ++i) {
        char text[256] = {};
        Win::MENUITEMINFOA info;
        info.fMask = Win::MIIM_STRING | Win::MIIM_STATE | Win::MIIM_FTYPE | Win::MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = sizeof text;
        Win::GetMenuItemInfoA(menu, static_cast<Win::UINT>(i), Win::TRUE, &info);
        std::string line(static_cast<std::size_t>(depth) * 2, ' ');
        if ((info.fType & Win::MFT_SEPARATOR) != 0) {
            lines.push_back(line + "-");
            continue;
        }
        line += text;
        if (info.hSubMenu != nullptr)
            line += " >";
        if ((info.fState & Win::MFS_GRAYED) != 0)
            line += " [grey]";
        if ((info.fState & Win::MFS_CHECKED) != 0)
            line += " [x]";
        lines.push_back(line);
        if (info.hSubMenu != nullptr)
            DescribeMenu(info.hSubMenu, depth + 1, lines);
    }
}

// The top level, or the whole tree below one top-level entry.
inline MenuText LinesOf(GUI::CPopupMenu& menu, const char* below = nullptr)
{
    MenuText all;
    DescribeMenu(menu.GetHandle(), 0, all);
    MenuText lines;
    bool inside = false;
    for (const std::string& line : all) {
        const bool top = line.empty() || line[0] != ' ';
        if (below == nullptr) {
            if (top)
                lines.push_back(line);
            continue;
        }
        if (top)
            inside = line.rfind(below, 0) == 0;
        else if (inside)
            lines.push_back(line.substr(2));
    }
    return lines;
}

// Runs the entry at a path of texts as the popup's loop does when the user picks it.
inline void Choose(GUI::CPopupMenu& popup, std::initializer_list<const char*> path)
{
    Win::HMENU menu = popup.GetHandle();
    for (auto step = path.begin(); step != path.end(); ++step)
        for (int i = 0; i < Win::GetMenuItemCount(menu); ++i) {
            char text[256] = {};
            Win::MENUITEMINFOA info;
            info.fMask = Win::MIIM_STRING | Win::MIIM_SUBMENU;
            info.dwTypeData = text;
            info.cch = sizeof text;
            Win::GetMenuItemInfoA(menu, static_cast<Win::UINT>(i), Win::TRUE, &info);
            if (std::string(text) != *step)
                continue;
            if (step + 1 != path.end()) {
                menu = info.hSubMenu;
                break;
            }
            GUI::CMenuBase::CItemData* data = GUI::CMenuBase::GetItemData(menu, i);
            ASSERT_NE(data, nullptr) << *step;
            data->action.GetObject()->Execute();
            data->menu->NotifyItemChosen();
            return;
        }
    ADD_FAILURE() << "no entry " << *(path.end() - 1);
}

// Builds the action's menu and hands it to look while it would be shown.
inline void ShowMenu(Audio::PluginHost::CLoadAudioPluginAction& action,
                     const std::function<void(GUI::CPopupMenu&)>& look)
{
    bool shown = false;
    action.SetMenuShowForTests([&](GUI::CPopupMenu& popup) {
        shown = true;
        look(popup);
    });
    action.Execute();
    EXPECT_TRUE(shown);
}

// Records the boxes instead of showing them: "kind|caption|text"; the window layer's own boxes (which the
// skin actions show) as kind "box".
struct CBoxRecorder : Core::IMessageBoxProvider, Win::IMessageBoxProvider
{
    int ShowMessageBox(Win::HWND, const char* text, const char* caption, Win::UINT) override
    {
        return Record("box", text, caption);
    }
    int ShowCustomMessageBox(Win::HWND, const char* text, const char* caption, Win::UINT, const char*, int) override
    {
        return Record("box", text, caption);
    }
    int ShowErrorMessageBox(void*, const char* text, const char* caption) override
    {
        return Record("error", text, caption);
    }
    int ShowWarningMessageBox(void*, const char* text, const char* caption) override
    {
        return Record("warning", text, caption);
    }
    int ShowInformationMessageBox(void*, const char* text, const char* caption) override
    {
        return Record("information", text, caption);
    }
    int Record(const char* kind, const char* text, const char* caption)
    {
        boxes.push_back(std::string(kind) + "|" + (caption != nullptr ? caption : "") + "|" +
                        (text != nullptr ? text : ""));
        return 1;
    }
    std::vector<std::string> boxes;
};

using CScriptedFiles = CScriptedFileDialogs;

} // namespace Tessik::Tests
