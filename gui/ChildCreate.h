// Creation of an object inside a parent of any kind: a top-level window, a native widget or a
// windowless widget (whose host window is used).
#pragma once

namespace Tessik::GUI {

class IWindow;
class IWidget;
class IWidgetBase;

class IChildCreate
{
public:
    virtual bool CreateChild(IWindow* parent) = 0;
    virtual bool CreateChild(IWidget* parent) = 0;
    virtual bool CreateChild(IWidgetBase* parent) = 0;
    virtual ~IChildCreate() = default;
};

} // namespace Tessik::GUI
