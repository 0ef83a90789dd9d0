// Small edits and readings of model objects that the host actions share: a write made as one undoable
// gesture, positions through a parameter's own mapper, attribute texts.
#pragma once

#include "core/Command.h"
#include "core/ThreadInvoker.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "serialization/NamedAttributes.h"

#include <memory>

namespace Tessik::Audio::PluginHost {

inline void SetWithinCapture(DataModel::Objects::TICaptureParam& param, double value)
{
    param.BeginCapture();
    param.SetValue(value);
    param.EndCapture();
}

inline void SetWithinCapture(DataModel::Objects::TICaptureString& text, const char* value)
{
    text.BeginCapture();
    text.SetValue(value);
    text.EndCapture();
}

// Without a mapper the position is the value.
inline double PositionOf(const DataModel::Objects::IConstParamInfo& info, double value)
{
    const DataModel::Objects::IParamPositionMapper* mapper = info.GetPositionMapper();
    return mapper != nullptr ? mapper->ValueToPosition(value) : value;
}

inline double ValueAtPosition(const DataModel::Objects::IConstParamInfo& info, double position)
{
    const DataModel::Objects::IParamPositionMapper* mapper = info.GetPositionMapper();
    return mapper != nullptr ? mapper->PositionToValue(position) : position;
}

// The attribute's text, or absent when there is none.
inline const char* AttributeText(const Containers::IConstNamedAttributes& attributes, const char* name,
                                 const char* absent = "")
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : absent;
}

// A posted operation of a target that may be gone when it runs: the target keeps the token and clears it
// as it goes, so that an operation still queued then does nothing. Owned by the invoker it is posted to.
template <class T>
class TGuardedHandOver : public virtual Core::ICommand
{
public:
    TGuardedHandOver(std::weak_ptr<T*> target, void (*operation)(T&))
        : m_target(std::move(target)), m_operation(operation)
    {
    }
    void Execute() override
    {
        if (const auto target = m_target.lock(); target != nullptr && *target != nullptr)
            m_operation(**target);
    }

private:
    std::weak_ptr<T*> m_target;
    void (*m_operation)(T&);
};

// Runs operations of its target on a model thread: at once on that thread, else posted behind what is queued
// there; a posted one still queued when the poster goes does nothing.
template <class T>
class TModelThreadPoster
{
public:
    explicit TModelThreadPoster(T* target) : m_target(std::make_shared<T*>(target)) {}
    TModelThreadPoster(const TModelThreadPoster&) = delete;
    TModelThreadPoster& operator=(const TModelThreadPoster&) = delete;
    ~TModelThreadPoster() { Forget(); }

    // Nothing without an invoker.
    void Run(System::IThreadInvoker* invoker, void (*operation)(T&))
    {
        if (invoker == nullptr)
            return;
        if (invoker->IsInvokerThread()) {
            if (T* target = *m_target)
                operation(*target);
            return;
        }
        // Owned by the invoker.
        invoker->InvokeAsync(new TGuardedHandOver<T>(m_target, operation), true);
    }
    // Operations still queued then do nothing.
    void Forget() { *m_target = nullptr; }

private:
    std::shared_ptr<T*> m_target;
};

} // namespace Tessik::Audio::PluginHost
