// What the action tests share: a skin model loaded from a MODEL document in a folder of its own, scripted
// file and folder dialogs, and a timer provider the test ticks by hand.
#pragma once

#include "actions/GUIActions.h"
#include "core/DynamicObject.h"
#include "core/TimerProvider.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureObjectIds.h"
#include "platform/win/Dialogs.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"
#include "tests/datamodel/QueueInvoker.h"
#include "tests/skin/model/CustomActionTestLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace Tessik::Testing {

// Answers every dialog with the path given and keeps the requests.
struct CScriptedDialogs : Win::IDialogProvider
{
    CScriptedDialogs() { m_previous = Win::SetDialogProvider(this); }
    ~CScriptedDialogs() override { Win::SetDialogProvider(m_previous); }

    Win::DialogAnswer ChooseFile(const Win::FileDialogRequest& request, std::string* path) override
    {
        files.push_back(request);
        *path = chosen;
        return chosen.empty() ? Win::DialogAnswer::Cancelled : Win::DialogAnswer::Chosen;
    }
    Win::DialogAnswer ChooseFolder(Win::HWND, const std::string&, const std::string& folder, std::string* path) override
    {
        folders.push_back(folder);
        *path = chosen;
        return chosen.empty() ? Win::DialogAnswer::Cancelled : Win::DialogAnswer::Chosen;
    }
    Win::DialogAnswer ChooseColour(Win::HWND, Win::COLORREF, Win::IColourPreview*, Win::COLORREF*) override
    {
        return Win::DialogAnswer::Cancelled;
    }

    std::string chosen;
    std::vector<Win::FileDialogRequest> files;
    std::vector<std::string> folders;

private:
    Win::IDialogProvider* m_previous;
};

// Keeps the running timers; Tick runs each once.
class CManualTimers : public System::ITimerProvider
{
public:
    bool StartTimer(int periodMs, Core::ICommand* command) override
    {
        StopTimer(command, false);
        running.emplace_back(command, periodMs);
        return true;
    }
    void StopTimer(Core::ICommand* command, bool) override
    {
        running.erase(std::remove_if(running.begin(), running.end(), [&](const auto& t) { return t.first == command; }),
                      running.end());
    }
    void Tick()
    {
        const auto timers = running;
        for (const auto& timer : timers)
            timer.first->Execute();
    }

    std::vector<std::pair<Core::ICommand*, int>> running;
};

// The model action types every factory of the program knows, given as the program's start gives them, before
// the fixture's factory is made.
struct CProgramActionTypes
{
    CProgramActionTypes() { AppEngine::GUIActions::InstallModelActionTypes(); }
};

class CSkinActionsTest : public ::testing::Test, private CProgramActionTypes
{
protected:
    CSkinActionsTest() : model(&timers, &invoker, nullptr, &log), parser(log), factory(&log, &parser, &model)
    {
        static int counter = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("skin-actions-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder);
    }
    ~CSkinActionsTest() override
    {
        factory.Reset();
        model.Clear();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    bool Load(const std::string& body)
    {
        const std::filesystem::path file = folder / "model.xml";
        std::ofstream(file) << "<MODEL>" + body + "</MODEL>";
        return factory.ParseModel(file.c_str(), true);
    }
    // "alive" exists when something uses it; a skin starts awake.
    bool Wake()
    {
        if (auto* alive = Get<DataModel::Objects::TICaptureParam>("alive"))
            alive->SetValue(1);
        return true;
    }
    void Unload()
    {
        factory.Reset();
        model.Clear();
    }
    bool Logged(const std::string& text) const
    {
        for (const auto& entry : log.entries)
            if (entry.text == text)
                return true;
        return false;
    }
    template <class T>
    T* Get(const char* id)
    {
        Runtime::IDynamicObject* object = model.GetExposedObjects().GetObject(id);
        return object != nullptr ? Runtime::GetInterfaceOf<T>(*object) : nullptr;
    }
    void Run(const char* id) { Get<DataModel::Objects::IConstAction>(id)->Execute(); }
    std::string Text(const char* id) { return Get<DataModel::Objects::TIConstCaptureString>(id)->GetValue(); }
    double Value(const char* id) { return Get<DataModel::Objects::TIConstCaptureParam>(id)->GetValue(); }
    void SetText(const char* id, const char* text) { Get<DataModel::Objects::TICaptureString>(id)->SetValue(text); }
    void SetValue(const char* id, double value) { Get<DataModel::Objects::TICaptureParam>(id)->SetValue(value); }
    // The objects a file dialog works on: path and name strings, result and root-index parameters.
    static std::string DialogObjects(const char* path, const char* name)
    {
        return std::string("<STRING id='path' default='") + path + "'/><STRING id='name' default='" + name +
               "'/><PARAM id='done' min='0' max='1' default='0.5'/><PARAM id='root' min='-1' max='3' default='0'/>";
    }

    Testing::CRecordingLog log;
    CManualTimers timers;
    CQueueInvoker invoker;
    AppEngine::CSkinModel model;
    AppEngine::CSkinParser parser;
    AppEngine::CSkinModelFactory factory;
    std::filesystem::path folder;
};

} // namespace Tessik::Testing
