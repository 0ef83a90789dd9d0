// A message-box provider that records what would be shown and answers from a script.
#pragma once

#include "platform/win/MessageBox.h"

#include <string>
#include <vector>

// Stands in for the real message boxes during a test: while the object lives it is the installed
// provider, and each request is recorded in shown instead of being displayed. Modal requests
// return the next entry of answers, or IDOK when none is left. The destructor puts the previous
// provider back, so nested objects must end in reverse order.
struct ScriptedMessageBoxes : Tessik::Win::IMessageBoxProvider
{
    struct Shown
    {
        Tessik::Win::HWND owner;
        std::string text, caption, buttons;
        Tessik::Win::UINT type;
        int defaultButton;
        // Set only by ShowModelessMessageBox, which uses up no answer.
        bool modeless = false;
    };
    std::vector<Shown> shown;
    std::vector<int> answers;

    ScriptedMessageBoxes() { m_previous = Tessik::Win::SetMessageBoxProvider(this); }
    ~ScriptedMessageBoxes() override { Tessik::Win::SetMessageBoxProvider(m_previous); }

    int ShowMessageBox(Tessik::Win::HWND owner, const char* text, const char* caption, Tessik::Win::UINT type) override
    {
        // Copies the strings, so the caller's buffers may go away; neither may be null.
        shown.push_back({owner, text, caption, "", type, 0});
        return Next();
    }
    int ShowCustomMessageBox(Tessik::Win::HWND owner, const char* text, const char* caption, Tessik::Win::UINT type,
                             const char* buttons, int defaultButton) override
    {
        shown.push_back({owner, text, caption, buttons, type, defaultButton});
        return Next();
    }

    bool ShowModelessMessageBox(Tessik::Win::HWND owner, const char* text, const char* caption,
                                Tessik::Win::UINT type) override
    {
        shown.push_back({owner, text, caption, "", type, 0, true});
        return true;
    }

private:
    int Next()
    {
        if (answers.empty())
            return Tessik::Win::IDOK;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    Tessik::Win::IMessageBoxProvider* m_previous = nullptr;
};
