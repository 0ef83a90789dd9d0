// The system colour chooser, reporting the colour to a callback also while the user is still choosing
// (live preview) and restoring the initial colour on cancel, and the folder browser.
#pragma once

#include "core/CharString.h"
#include "core/Color.h"

namespace Tessik::GUI {
class IWidget;
} // namespace Tessik::GUI

namespace Tessik::GUI::Dialogs {

class IColorDialogCallback
{
public:
    virtual void OnColorChanged(const Core::CColor& colour) = 0;
    virtual ~IColorDialogCallback() = default;
};

class CColorDialog
{
public:
    CColorDialog() = default;
    virtual ~CColorDialog() = default;

    // Null: no initial colour.
    void SetInitialColor(const Core::CColor* colour);
    // Modal; true when the user confirmed a colour (reported to the callback, which may be null).
    bool Show(IWidget* parent, IColorDialogCallback* callback);

private:
    Core::CColor m_initialColour;
    bool m_hasInitialColour = false;
};

class CFolderSelectDialog
{
public:
    CFolderSelectDialog() = default;
    virtual ~CFolderSelectDialog() = default;

    // Null empties it; otherwise normalised, without a trailing separator.
    void SetInitialDirectory(const char* path);
    const char* GetInitialDirectory() const { return m_initialFolder.GetCString(); }
    // Modal; true when a folder was chosen: *result a new[] UTF-8 path the caller frees, else null.
    bool Show(IWidget* parent, char** result);

private:
    Core::CCharString m_initialFolder;
};

} // namespace Tessik::GUI::Dialogs
