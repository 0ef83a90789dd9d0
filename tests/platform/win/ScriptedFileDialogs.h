#pragma once
// A dialog provider for tests: each file dialog takes the next scripted path, and an empty answer, or none
// left, cancels it. Folder and colour dialogs are cancelled. It keeps what the dialogs were asked.

#include "platform/win/Dialogs.h"

#include <string>
#include <utility>
#include <vector>

namespace Tessik::Tests {

struct CScriptedFileDialogs : Win::IDialogProvider
{
    Win::DialogAnswer ChooseFile(const Win::FileDialogRequest& request, std::string* path) override
    {
        titles.push_back(request.title);
        fileNames.push_back(request.fileName);
        filters = request.filters;
        const std::string answer = answers.empty() ? std::string() : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        if (answer.empty())
            return Win::DialogAnswer::Cancelled;
        *path = answer;
        return Win::DialogAnswer::Chosen;
    }
    Win::DialogAnswer ChooseFolder(Win::HWND, const std::string&, const std::string&, std::string*) override
    {
        return Win::DialogAnswer::Cancelled;
    }
    Win::DialogAnswer ChooseColour(Win::HWND, Win::COLORREF, Win::IColourPreview*, Win::COLORREF*) override
    {
        return Win::DialogAnswer::Cancelled;
    }

    std::vector<std::string> answers;
    std::vector<std::string> titles;
    std::vector<std::string> fileNames;
    std::vector<std::pair<std::string, std::string>> filters;
};

} // namespace Tessik::Tests
