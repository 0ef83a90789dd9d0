/*
 * Exercises CAction through its enabled flag, its command, its description and the events around
 * them. CFunctionCommand turns a lambda into a command, so a test can count runs or call back into
 * the action from inside a run. It and CIcon report their deletion through a bool outside
 * themselves, which lets a test see who freed them without touching freed memory. Those bools must
 * therefore outlive the action that may delete the objects.
 */
#include "datamodel/Action.h"

#include "datamodel/Listeners.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using Tessik::DataModel::Objects::CAction;
using Tessik::Tests::CScopedListener;

namespace {

class CFunctionCommand : public virtual Tessik::Core::ICommand
{
public:
    // A null deleted suits a command whose end is not checked; otherwise the destructor writes
    // through the pointer, so the flag must outlive the command.
    explicit CFunctionCommand(std::function<void()> body, bool* deleted = nullptr)
        : m_body(std::move(body)), m_deleted(deleted)
    {
    }
    ~CFunctionCommand() override
    {
        if (m_deleted != nullptr)
            *m_deleted = true;
    }
    void Execute() override { m_body(); }

private:
    std::function<void()> m_body;
    bool* m_deleted;
};

// The data model only holds and deletes its icons: every drawing operation is a stub.
class CIcon : public Tessik::Graphics::I2DGraphics
{
public:
    explicit CIcon(bool& deleted) : m_deleted(deleted) {}
    ~CIcon() override { m_deleted = true; }

    void Draw(Tessik::Graphics::IDrawSurface&) override {}
    bool HitTest(const Tessik::Core::C2DPoint&) const override { return false; }
    bool SetOpacity(double) override { return false; }
    Tessik::Core::C2DSize& GetSize(Tessik::Core::C2DSize& out) const override { return out; }
    Tessik::Core::IEventProvider& GetSizeChangedEvent() override { return m_event; }
    void SetSize(const Tessik::Core::C2DSize&) override {}
    Tessik::Core::TIArgEventProvider<const Tessik::Core::C2DRectangle&>& GetRedrawEvent() override { return m_redraw; }
    bool IsTransparent() const override { return true; }
    void ExcludeOpaqueArea(Tessik::Graphics::IDrawSurface&, const Tessik::Core::C2DPoint&,
                           const Tessik::Core::C2DRectangle&) override
    {
    }
    void SetScaleFactor(double) override {}

private:
    bool& m_deleted;
    Tessik::Core::CEventProvider m_event;
    Tessik::Core::TArgEventProvider<const Tessik::Core::C2DRectangle&> m_redraw;
};

} // namespace

TEST(Action, EnableNotifiesOnlyChanges)
{
    CAction action;
    CScopedListener changed(action.GetEnableChangedEvent());
    EXPECT_TRUE(action.IsEnabled());
    action.Enable(true);
    EXPECT_EQ(changed.count, 0);
    action.Enable(false);
    action.Enable(true);
    // Enable(true) on an enabled action counts nothing; switching to false and back to true adds
    // one each, giving 2.
    EXPECT_EQ(changed.count, 2);
}

TEST(Action, DisabledOrDisconnectedActionsDoNothing)
{
    int runs = 0;
    bool deleted = false;
    CAction action(new CFunctionCommand([&] { ++runs; }, &deleted), true);
    CScopedListener executing(action.GetExecutingChangedEvent());
    action.Enable(false);
    action.Execute();
    EXPECT_EQ(runs, 0);
    action.Enable(true);
    action.Execute();
    EXPECT_EQ(runs, 1);
    // Only the run made while enabled fires: once at its start and once at its end. The refused
    // call before it added nothing.
    EXPECT_EQ(executing.count, 2);
    // The command was handed over with true, so Disconnect deletes it. The Execute that follows
    // finds no command and leaves both counts as they were.
    action.Disconnect();
    EXPECT_TRUE(deleted);
    action.Execute();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(executing.count, 2);
    EXPECT_FALSE(action.IsExecuting());

    CAction empty;
    empty.Execute();
    EXPECT_FALSE(empty.IsExecuting());
}

TEST(Action, NestedRunsFireTheExecutingEventOnceAtEachEnd)
{
    CAction action;
    std::vector<bool> executingInside;
    int runs = 0;
    CFunctionCommand command([&] {
        executingInside.push_back(action.IsExecuting());
        // Only the first run re-enters the action; without this condition the two would call each
        // other without end.
        if (++runs == 1) {
            action.Execute();
            // Disabling from inside does not stop the running call.
            action.Enable(false);
        }
    });
    // The command lives on the stack, so it is passed with false; with true the action would
    // delete it.
    action.SetCommand(&command, false);
    std::vector<bool> seen;
    // The listener reads the state during the notification, so {true, false} proves that the state
    // is already updated when the event fires.
    CScopedListener executing(action.GetExecutingChangedEvent(), [&] { seen.push_back(action.IsExecuting()); });
    action.Execute();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(executingInside, (std::vector<bool>{true, true}));
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(Action, CommandAndIconOwnership)
{
    bool commandDeleted = false;
    bool iconDeleted = false;
    {
        auto* command = new CFunctionCommand([] {}, &commandDeleted);
        CAction action(command, true);
        // Handing over the command already held must not free it as the old one, or the action
        // would keep a dangling pointer. The same holds for the icon below.
        action.SetCommand(command, true);
        EXPECT_FALSE(commandDeleted);

        auto* icon = new CIcon(iconDeleted);
        CScopedListener infoChanged(action.GetWritableInfo().GetInfoChangedEvent());
        action.GetWritableInfo().SetGraphics(icon, true);
        action.GetWritableInfo().SetGraphics(icon, true);
        EXPECT_FALSE(iconDeleted);
        EXPECT_EQ(action.GetInfo().GetGraphics(), icon);
        // Setting the graphics does not fire the description's changed event, neither for the new
        // icon nor for the repeated one.
        EXPECT_EQ(infoChanged.count, 0);
        action.GetWritableInfo().SetName("Undo");
        EXPECT_STREQ(action.GetInfo().GetName(), "Undo");
    }
    EXPECT_TRUE(commandDeleted);
    EXPECT_TRUE(iconDeleted);
}
