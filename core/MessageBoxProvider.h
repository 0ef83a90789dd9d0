// Modal message boxes, shown by the window layer. The core only needs them for reports, so it reaches them
// through this interface; with none installed (no editor, tests) nothing is shown.
#pragma once

namespace Tessik::Core {

class IMessageBoxProvider
{
public:
    // Each returns the button pressed; owner is the parent window handle or null.
    virtual int ShowErrorMessageBox(void* owner, const char* text, const char* caption) = 0;
    virtual int ShowWarningMessageBox(void* owner, const char* text, const char* caption) = 0;
    virtual int ShowInformationMessageBox(void* owner, const char* text, const char* caption) = 0;
    virtual ~IMessageBoxProvider() = default;
};

// Installs the provider (not owned) and returns the previous one.
IMessageBoxProvider* SetMessageBoxProvider(IMessageBoxProvider* provider);
IMessageBoxProvider* GetMessageBoxProvider();

} // namespace Tessik::Core
