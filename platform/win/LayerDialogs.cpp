// The layer's own dialogs, for machines without a dialog program.
#include "platform/win/Dialogs.h"

namespace Tessik::Win::Detail {

namespace {

class CLayerDialogs final : public IDialogProvider {
public:
    DialogAnswer ChooseFile(const FileDialogRequest&, std::string*) override { return DialogAnswer::Failed; }
    DialogAnswer ChooseFolder(HWND, const std::string&, const std::string&, std::string*) override
    {
        return DialogAnswer::Failed;
    }
    DialogAnswer ChooseColour(HWND, COLORREF, IColourPreview*, COLORREF*) override { return DialogAnswer::Failed; }
};

} // namespace

IDialogProvider& LayerDialogs()
{
    static CLayerDialogs dialogs;
    return dialogs;
}

} // namespace Tessik::Win::Detail
