// Reference-counted items that share one immutable function object between copies and threads.
#pragma once

#include <memory>

#include "core/RefCountItem.h"
#include "math/TypedObjects.h"

namespace Tessik::Math::Detail {

template <class T>
using TFunctionItem = Core::IRefCountItem<const T&>;

// A new item with the count 1 that owns the function.
template <class T>
TFunctionItem<T>* MakeFunctionItem(const T* function)
{
    return new Core::MTRefCountItem<const T&, const T>(function);
}

// Points `item` at a new item over `function` (none for null), then releases the old item, so that
// other holders of the old item keep their function.
template <class T>
void ReplaceFunctionItem(TFunctionItem<T>*& item, const T* function)
{
    TFunctionItem<T>* old = item;
    item = function ? MakeFunctionItem(function) : nullptr;
    if (old)
        old->Release();
}

// Outcome of reading a shared function: what was read, and the private copy made for an update (freed
// with the outcome unless it is the target that gets installed).
template <class T>
struct TSharedRead
{
    bool ok = false;
    T* target = nullptr;
    std::unique_ptr<T> copy;
};

// The target for installing; the private copy goes with it when it is the target.
template <class T>
T* ReleaseTarget(TSharedRead<T>& read)
{
    if (read.copy.get() == read.target)
        static_cast<void>(read.copy.release());
    return read.target;
}

// Reads the typed object `name` for a holder whose current function is shared and never written:
// an update of values only works on a private copy of the current function.
template <class T>
TSharedRead<T> ReadSharedFunction(Serialization::IReadDataStream& stream, const char* name, const T* current)
{
    TSharedRead<T> result;
    CTypedObjectProbe probe;
    stream.ReadObject(name, probe);
    if (probe.IsPartialUpdate() && current) {
        result.copy.reset(current->Clone());
        result.target = result.copy.get();
    }
    auto reader = ReaderInto(&result.target);
    result.ok = stream.ReadObject(name, reader);
    if (!result.ok && !stream.IsIncremental())
        result.target = nullptr;
    return result;
}

} // namespace Tessik::Math::Detail
