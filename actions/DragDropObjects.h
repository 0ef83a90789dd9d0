// The model-object data that skins drag and drop: the clipboard provider and receiver of the copy and paste
// actions, the object file loader of the file actions, and the reset of a moved object, offered to the skin
// user-interface layer's drag and drop bindings.
#pragma once

#include "skin/ui/DragDropBindings.h"

namespace Tessik::AppEngine::GUIActions {

class CDragDropObjects : public virtual IDragDropObjects
{
public:
    GUI::IClipboardDataProvider* CreateProvider(const char* context, const char* applicativeType,
                                                Runtime::IDynamicObject& object) override;
    GUI::IClipboardDataReceiver* CreateReceiver(const char* context, const char* applicativeType,
                                                Runtime::IDynamicObject& object, Alive* alive) override;
    bool LoadFile(Runtime::IDynamicObject& object, const char* applicativeType, Alive* alive,
                  const char* path) override;
    bool ResetToDefault(Runtime::IDynamicObject& object) override;
};

} // namespace Tessik::AppEngine::GUIActions
