// The popup menus of a skin: POPUP_MENU, MENU_ITEM (nested items make sub-menus), MENU_SEPARATOR and
// FILE_SELECT_MENU (a menu that lists the files of folders). The items are filled in when the model links, so
// they can name any action and tick on any parameter; "<id>.Popup" shows the menu at the mouse over the widget
// the menu was declared in.
#pragma once

#include "core/Command.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "serialization/NamedAttributes.h"

#include <functional>

namespace Tessik::GUI {
class IMenu;
}

namespace Tessik::AppEngine {

class CSkinUIVocabulary;

// The folder listing behind FILE_SELECT_MENU. The directory menus of a higher folder implement it.
class IFileMenuBuilder : public virtual Core::IDisconnect
{
public:
    // "directories", "file_types" and "root_path".
    virtual void Configure(const Containers::IConstNamedAttributes& attributes) = 0;
    virtual void SetSubItemsFirst(bool first) = 0;
    // Records the items the skin writes inside the element; they come back around the files at every rebuild.
    virtual GUI::IMenu& GetSubItemsMenu() = 0;
    virtual void Rebuild() = 0;
    virtual void SetPathString(DataModel::Objects::TICaptureString* string) = 0;
    virtual void SetNameString(DataModel::Objects::TICaptureString* string) = 0;
    virtual void SetRootIndexParam(DataModel::Objects::TICaptureParam* param) = 0;
    virtual void SetIndexParam(DataModel::Objects::TICaptureParam* param) = 0;
};

// A new builder over the menu it fills (not owned).
using FileMenuBuilderMaker = std::function<IFileMenuBuilder*(GUI::IMenu& target)>;

// Without a maker FILE_SELECT_MENU stays unknown. Adding the family again replaces it at its place.
void AddMenuElementFamily(CSkinUIVocabulary& vocabulary, FileMenuBuilderMaker maker = nullptr);

} // namespace Tessik::AppEngine
