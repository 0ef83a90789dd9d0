// What the skin widget tests share: message boxes that record what a loading report shows.
#pragma once

#include "core/MessageBoxProvider.h"

#include <string>
#include <vector>

namespace Tessik::Testing {

class CRecordingBoxes : public virtual Core::IMessageBoxProvider
{
public:
    struct Box
    {
        std::string caption;
        std::string text;
    };
    int ShowErrorMessageBox(void*, const char* text, const char* caption) override { return Record(text, caption); }
    int ShowWarningMessageBox(void*, const char* text, const char* caption) override { return Record(text, caption); }
    int ShowInformationMessageBox(void*, const char* text, const char* caption) override
    {
        return Record(text, caption);
    }
    std::vector<Box> boxes;

private:
    int Record(const char* text, const char* caption)
    {
        boxes.push_back({caption, text});
        return 1;
    }
};

} // namespace Tessik::Testing
