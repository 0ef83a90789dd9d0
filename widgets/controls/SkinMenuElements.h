// The popup menus of a skin: POPUP_MENU, MENU_ITEM (nested items make sub-menus) and MENU_SEPARATOR. The items
// are filled in when the model links, so they can name any action and tick on any parameter; "<id>.Popup"
// shows the menu at the mouse over the widget the menu was declared in.
#pragma once

namespace Tessik::AppEngine {

class CSkinUIVocabulary;

void AddMenuElementFamily(CSkinUIVocabulary& vocabulary);

} // namespace Tessik::AppEngine
