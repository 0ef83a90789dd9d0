/*
 * Keeps a list of state snapshots with a cursor on the one last recorded or restored, and moves
 * that cursor for undo and redo. PushState serialises the target against the snapshot under the
 * cursor and appends the result; a step lets the target read the neighbouring snapshot back. A
 * cursor at the end means an empty list. The change events fire after the list or cursor has
 * moved, so a listener that asks CanStepBack or CanStepForward gets the new answer.
 */
#include "plugin/HistoryManager.h"

namespace Tessik::Serialization {

CIncrementalHistoryManager::CIncrementalHistoryManager(ISerializable* target)
    : m_current(m_snapshots.end()), m_target(target)
{
    // Tells the target that it restores an undo step.
    m_attributes.SetValue("ApplicativeContext", "Undo");
}

CIncrementalHistoryManager::~CIncrementalHistoryManager()
{
    Clear();
}

bool CIncrementalHistoryManager::CanStepForward() const
{
    return m_current != m_snapshots.end() && std::next(m_current) != m_snapshots.end();
}

bool CIncrementalHistoryManager::CanStepBack() const
{
    return m_current != m_snapshots.end() && m_current != m_snapshots.begin();
}

void CIncrementalHistoryManager::PushState()
{
    const bool couldForward = CanStepForward();
    const bool couldBack = CanStepBack();
    if (m_target == nullptr || m_maxDepth == 0)
        return;
    CIncrementalMemDataObject* base = m_current != m_snapshots.end() ? m_current->get() : nullptr;
    auto snapshot = std::make_unique<CIncrementalMemDataObject>(base, false, &m_attributes);
    m_target->Serialize(*snapshot);
    // The redo tail is cut only past this point, so a push without a change keeps redo available.
    if (snapshot->IsUnchanged())
        return;
    if (m_current != m_snapshots.end()) {
        for (auto it = std::next(m_current); it != m_snapshots.end();) {
            it = m_snapshots.erase(it);
            --m_count;
        }
    }
    m_current = m_snapshots.insert(m_snapshots.end(), std::move(snapshot));
    ++m_count;
    if (m_maxDepth != -1 && m_count > m_maxDepth) {
        const bool wasCurrent = m_current == m_snapshots.begin();
        m_snapshots.pop_front();
        --m_count;
        // The popped snapshot was this one's base, and the pointer would dangle.
        m_snapshots.front()->SetBase(nullptr);
        if (wasCurrent)
            m_current = m_snapshots.begin();
    }
    m_statePushed.Notify();
    if (!couldBack && m_current != m_snapshots.begin())
        m_undoChanged.Notify();
    if (couldForward)
        m_redoChanged.Notify();
}

void CIncrementalHistoryManager::Apply(Snapshots::iterator from, Snapshots::iterator to)
{
    // Moved before the target reads, so code that asks for the position during the restore sees
    // the new one.
    m_current = to;
    if (m_applyDifferences) {
        CIncrementalMemDataObject difference(&m_attributes);
        // False when the two are not neighbours in the base chain; the target then reads the whole
        // snapshot.
        if ((*from)->ComputeDifference(**to, difference)) {
            m_target->DeSerialize(difference);
            return;
        }
    }
    m_target->DeSerialize(**to);
}

void CIncrementalHistoryManager::StepBack()
{
    if (!CanStepBack() || m_target == nullptr)
        return;
    const bool couldForward = CanStepForward();
    m_applying = true;
    Apply(m_current, std::prev(m_current));
    if (!CanStepBack())
        m_undoChanged.Notify();
    if (!couldForward)
        m_redoChanged.Notify();
    // Cleared after the events, so a gesture that ends inside a listener still counts as part of
    // the restore and records nothing.
    m_applying = false;
}

void CIncrementalHistoryManager::StepForward()
{
    if (!CanStepForward() || m_target == nullptr)
        return;
    const bool couldBack = CanStepBack();
    m_applying = true;
    Apply(m_current, std::next(m_current));
    if (!CanStepForward())
        m_redoChanged.Notify();
    if (!couldBack)
        m_undoChanged.Notify();
    m_applying = false;
}

void CIncrementalHistoryManager::UpdateCurrentState()
{
    if (m_target == nullptr)
        return;
    if (m_snapshots.empty()) {
        PushState();
        return;
    }
    CIncrementalMemDataObject& current = **m_current;
    // Rewritten in place and against the same base: the object must keep its address, as the next
    // snapshot may have it as its base.
    current.Clear();
    current.ResetUnchangedFlag();
    m_target->Serialize(current);
}

void CIncrementalHistoryManager::Clear()
{
    const bool couldForward = CanStepForward();
    const bool couldBack = CanStepBack();
    m_snapshots.clear();
    m_current = m_snapshots.end();
    m_count = 0;
    if (couldForward)
        m_redoChanged.Notify();
    if (couldBack)
        m_undoChanged.Notify();
}

} // namespace Tessik::Serialization
