// The action model object that buttons, menu entries, key bindings and scripts run: a command with a
// description (and optional icon), an enabled state and an executing state, each observable.
#pragma once

#include "core/Command.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "core/Ownership.h"
#include "datamodel/2DGraphics.h"
#include "datamodel/Connect.h"
#include "datamodel/ObjectInfo.h"

namespace Tessik::DataModel::Objects {

class IConstActionInfo : public virtual IConstObjectInfo
{
public:
    // Null when there is no icon.
    virtual const Graphics::I2DGraphics* GetGraphics() const = 0;
};

class IActionInfo : public virtual IConstActionInfo, public virtual IObjectInfo
{
public:
    virtual void SetGraphics(const Graphics::I2DGraphics* graphics, bool owned) = 0;
};

// A read-only holder can still run the action; it cannot change whether it is enabled.
class IConstAction : public virtual Core::IConstEnable, public virtual Core::ICommand
{
public:
    virtual bool IsExecuting() const = 0;
    virtual Core::IEventProvider& GetExecutingChangedEvent() const = 0;
    virtual const IConstActionInfo& GetInfo() const = 0;
};

class IAction : public virtual IConstAction, public virtual Core::IEnable
{};

class IConstActionWrapper : public virtual IAction, public virtual Core::IDisconnect
{};

class CActionInfo : public CObjectInfo, public virtual IActionInfo
{
public:
    explicit CActionInfo(const char* name = nullptr, const char* comment = nullptr,
                         const Graphics::I2DGraphics* graphics = nullptr, bool owned = true);

    const Graphics::I2DGraphics* GetGraphics() const override { return m_graphics.GetObject(); }
    // Fires no info-changed event. CopyFrom copies the description without the icon.
    void SetGraphics(const Graphics::I2DGraphics* graphics, bool owned) override { m_graphics.Set(graphics, owned); }

private:
    Core::TOwnership<const Graphics::I2DGraphics> m_graphics;
};

class CAction : public virtual IConstActionWrapper
{
public:
    explicit CAction(Core::ICommand* command = nullptr, bool owned = true);
    CAction(const CAction&) = delete;
    CAction& operator=(const CAction&) = delete;
    ~CAction() override;

    // Nested runs from inside the command fire no event: listeners see one start and one end.
    void Execute() override;
    bool IsExecuting() const override { return m_depth != 0; }
    Core::IEventProvider& GetExecutingChangedEvent() const override { return m_executingChangedEvent; }
    const IConstActionInfo& GetInfo() const override { return m_info; }
    CActionInfo& GetWritableInfo() { return m_info; }

    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enableChangedEvent; }
    void Enable(bool enable) override;

    // Cuts the action off from its command; later runs do nothing.
    void Disconnect() override;
    void SetCommand(Core::ICommand* command, bool owned);

protected:
    // For runs that go on after Execute returns: the action stays executing until each one is ended.
    void BeginBackgroundRun();
    void EndBackgroundRun();

private:
    CActionInfo m_info;
    int m_depth = 0;
    mutable Core::CEventProvider m_executingChangedEvent;
    Core::TOwnership<Core::ICommand> m_command;
    Core::CEventProvider m_enableChangedEvent;
    bool m_enabled = true;
};

} // namespace Tessik::DataModel::Objects

template <>
struct Tessik::Runtime::TTypeId<Tessik::DataModel::Objects::IConstAction>
{
    static constexpr char Id[] = "{4C631B07-8FDD-4987-9124-736B79C0F3E0}";
    static constexpr char Name[] = "IConstAction";
};
