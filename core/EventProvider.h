// Events: a provider calls its listeners synchronously, in insertion order, on the notifying thread.
// Widgets and links rely on the exact rules for listeners removed or added while a notification runs.
#pragma once

#include <list>

namespace Tessik::Core {

class INotify
{
public:
    virtual void Notify() = 0;
    virtual ~INotify() = default;
};

class IEventProvider
{
public:
    virtual void AddListener(INotify& listener) = 0;
    virtual void AddListener(INotify* listener) = 0;
    // Removes every entry of the listener.
    virtual void RemoveListener(INotify* listener) = 0;
    // Removes the first entry; with destroy, deletes the listener (found or not) and nulls the pointer.
    virtual void RemoveListener(INotify*& listener, bool destroy) = 0;
    virtual ~IEventProvider() = default;
};

template <class T>
class TIArgNotify
{
public:
    virtual void Notify(T argument) = 0;
    virtual ~TIArgNotify() = default;
};

template <class T>
class TIArgEventProvider
{
public:
    virtual void AddListener(TIArgNotify<T>& listener) = 0;
    virtual void AddListener(TIArgNotify<T>* listener) = 0;
    virtual void RemoveListener(TIArgNotify<T>* listener) = 0;
    virtual void RemoveListener(TIArgNotify<T>*& listener, bool destroy) = 0;
    virtual ~TIArgEventProvider() = default;
};

namespace Detail {

// The listener list shared by both providers. Every running pass registers a frame; removing an entry fixes
// every frame that refers to it, so no pass ever touches a freed entry.
template <class L>
class TListenerList
{
public:
    struct Entry
    {
        L* listener;
        bool notifying;
    };
    using List = std::list<Entry>;
    using Iterator = typename List::iterator;

    struct Frame
    {
        Iterator cursor;
        Entry* current = nullptr;
        Frame* outer = nullptr;
    };

    List entries;
    Frame* frames = nullptr;

    void Add(L* listener) { entries.push_back(Entry{listener, false}); }

    // Unlinks one entry, first moving every cursor that stands on it and forgetting it as current.
    Iterator Erase(Iterator it)
    {
        Entry* entry = &*it;
        for (Frame* f = frames; f != nullptr; f = f->outer) {
            if (f->current == entry)
                f->current = nullptr;
            if (f->cursor == it)
                ++f->cursor;
        }
        return entries.erase(it);
    }

    bool RemoveFirst(const L* listener)
    {
        for (Iterator it = entries.begin(); it != entries.end(); ++it)
            if (it->listener == listener) {
                Erase(it);
                return true;
            }
        return false;
    }

    void RemoveAll(const L* listener)
    {
        for (Iterator it = entries.begin(); it != entries.end();)
            it = it->listener == listener ? Erase(it) : std::next(it);
    }

    void PushFrame(Frame& frame)
    {
        frame.outer = frames;
        frames = &frame;
    }

    void PopFrame(Frame& frame) { frames = frame.outer; }
};

} // namespace Detail

// The parameterless event. A nested Notify of the same provider restarts from the first entry and, since the
// cursor is shared, the outer pass ends once the nested one is done.
class CEventProvider : public virtual IEventProvider, public virtual INotify
{
public:
    CEventProvider();
    CEventProvider(const CEventProvider&) = delete;
    CEventProvider& operator=(const CEventProvider&) = delete;
    ~CEventProvider() override = default;

    void AddListener(INotify& listener) override;
    void AddListener(INotify* listener) override;
    void RemoveListener(INotify* listener) override;
    void RemoveListener(INotify*& listener, bool destroy) override;
    void Notify() override;

    void EnableNotification(bool enabled);
    bool IsNotificationEnabled() const { return m_enabled; }
    bool HasListeners() const { return !m_listeners.entries.empty(); }

private:
    using Listeners = Detail::TListenerList<INotify>;

    Listeners m_listeners;
    // The shared cursor and current entry live in this frame; each running pass saves the current entry in a
    // frame of its own so that a removal during a nested pass is seen by the outer one.
    Listeners::Frame m_shared;
    bool m_enabled = true;
};

// The one-argument event. Each pass walks with its own cursor, so a nested pass does not end the outer one.
template <class T>
class TArgEventProvider : public virtual TIArgEventProvider<T>, public virtual TIArgNotify<T>
{
public:
    TArgEventProvider() = default;
    TArgEventProvider(const TArgEventProvider&) = delete;
    TArgEventProvider& operator=(const TArgEventProvider&) = delete;

    void AddListener(TIArgNotify<T>& listener) override { m_listeners.Add(&listener); }
    void AddListener(TIArgNotify<T>* listener) override { m_listeners.Add(listener); }
    void RemoveListener(TIArgNotify<T>* listener) override { m_listeners.RemoveAll(listener); }

    void RemoveListener(TIArgNotify<T>*& listener, bool destroy) override
    {
        if (listener == nullptr)
            return;
        m_listeners.RemoveAll(listener);
        if (destroy) {
            delete listener;
            listener = nullptr;
        }
    }

    bool HasListeners() const { return !m_listeners.entries.empty(); }

    void Notify(T argument) override
    {
        typename Listeners::Frame frame;
        frame.cursor = m_listeners.entries.begin();
        m_listeners.PushFrame(frame);
        while (frame.cursor != m_listeners.entries.end()) {
            auto& entry = *frame.cursor;
            frame.current = &entry;
            ++frame.cursor;
            if (entry.notifying)
                continue;
            entry.notifying = true;
            entry.listener->Notify(argument);
            if (frame.current == &entry)
                entry.notifying = false;
        }
        m_listeners.PopFrame(frame);
    }

private:
    using Listeners = Detail::TListenerList<TIArgNotify<T>>;
    Listeners m_listeners;
};

} // namespace Tessik::Core
