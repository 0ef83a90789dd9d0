// A stand-in for the native edit box of the fine-edit dialogs: a plain child window with the box's Return
// event, counting its select-alls and keeping the parameter it was bound to.
#pragma once

#include "tests/gui/GuiTestSupport.h"
#include "widgets/FineEditDialog.h"

namespace WidgetTest {

using namespace Tessik;

class FakeEditBox : public DataModel::GUIWidgets::IParamFineEditBox
{
public:
    FakeEditBox() { widget.SetSize(Core::C2DSize(75, 23)); }
    GUI::CWidget& GetWidget() override { return widget; }
    Core::IEventProvider& GetEnterEvent() override { return enter; }
    void SelectAll() override { ++selected; }
    void ConnectParam(DataModel::Objects::TICaptureParam* bound) override { param = bound; }

    GuiTest::CTestWidget widget;
    Core::CEventProvider enter;
    int selected = 0;
    DataModel::Objects::TICaptureParam* param = nullptr;
};

} // namespace WidgetTest
