// Undo and redo over the whole state of one serialisable object: each step is a snapshot written against the
// previous one, so unchanged values are shared, and a step restores by default only the values that differ.
#pragma once

#include "core/EventProvider.h"
#include "plugin/IncrementalMemDataObject.h"
#include "serialization/NamedAttributes.h"

#include <list>
#include <memory>

namespace Tessik::Serialization {

class IHistoryManager
{
public:
    virtual bool CanStepForward() const = 0;
    virtual bool CanStepBack() const = 0;
    virtual void StepForward() = 0;
    virtual void StepBack() = 0;
    virtual void PushState() = 0;
    virtual void UpdateCurrentState() = 0;
    virtual void Clear() = 0;
    virtual bool IsApplyingState() const = 0;
    virtual Core::IEventProvider& GetCanStepForwardChangedEvent() = 0;
    virtual Core::IEventProvider& GetCanStepBackChangedEvent() = 0;
    virtual ~IHistoryManager() = default;
};

// Single-threaded: the owner's user-interface thread runs every operation and receives the events.
class CIncrementalHistoryManager : public virtual IHistoryManager
{
public:
    // Null disables recording.
    explicit CIncrementalHistoryManager(ISerializable* target);
    CIncrementalHistoryManager(const CIncrementalHistoryManager&) = delete;
    CIncrementalHistoryManager& operator=(const CIncrementalHistoryManager&) = delete;
    ~CIncrementalHistoryManager() override;

    virtual Core::IEventProvider& GetStatePushedEvent() { return m_statePushed; }
    // -1 unlimited, 0 records nothing, n keeps at most n snapshots.
    virtual void SetMaxDepth(int depth) { m_maxDepth = depth; }
    virtual void SetApplyDifferences(bool apply) { m_applyDifferences = apply; }

    bool CanStepForward() const override;
    bool CanStepBack() const override;
    void StepForward() override;
    void StepBack() override;
    void PushState() override;
    void UpdateCurrentState() override;
    void Clear() override;
    bool IsApplyingState() const override { return m_applying; }
    Core::IEventProvider& GetCanStepForwardChangedEvent() override { return m_redoChanged; }
    Core::IEventProvider& GetCanStepBackChangedEvent() override { return m_undoChanged; }

    int GetCount() const { return m_count; }

private:
    using Snapshots = std::list<std::unique_ptr<CIncrementalMemDataObject>>;
    // Moves the current position to to and lets the target read the step from from.
    void Apply(Snapshots::iterator from, Snapshots::iterator to);

    Snapshots m_snapshots;
    Snapshots::iterator m_current;
    ISerializable* m_target;
    Core::CEventProvider m_undoChanged;
    Core::CEventProvider m_redoChanged;
    Core::CEventProvider m_statePushed;
    Containers::CNamedAttributes m_attributes;
    int m_count = 0;
    int m_maxDepth = -1;
    bool m_applyDifferences = false;
    bool m_applying = false;
};

} // namespace Tessik::Serialization
