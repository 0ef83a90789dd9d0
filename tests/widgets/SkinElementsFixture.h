// The interpreter's box fixture with the skin data's unload order: the model's objects are disconnected, then
// the skin's disconnect commands cut the widgets' bindings off, and only then do the objects and widgets go.
#pragma once

#include "../skin/ui/BoxesFixture.h"

namespace Tessik::Testing {

class CSkinElementsFixture : public CBoxesFixture
{
protected:
    // The lookups of the bindings report to the model's log, as the skin data's model does.
    CSkinElementsFixture() { widget.skinUI.model.SetMessageLog(&log); }
    ~CSkinElementsFixture() override { Unload(); }
    void Unload()
    {
        factory.reset();
        widget.skinUI.model.Disconnect();
        for (auto& command : widget.skinUI.commands)
            command->Execute();
        widget.skinUI.commands.clear();
        CBoxesFixture::Unload();
    }
};

} // namespace Tessik::Testing
