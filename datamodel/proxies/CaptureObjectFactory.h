// Model objects whose getter hands out a private copy of the value instead of a reference to the held one:
// a reader on another thread then never shares a text or object that the owner may replace meanwhile.
#pragma once

#include "datamodel/Capture.h"
#include "datamodel/CaptureObject.h"

#include <memory>
#include <type_traits>

namespace Tessik::Core {

// What CreateValue hands out for a value type: a new text for strings, a new object otherwise.
template <class T>
struct TFactoryValue;

template <>
struct TFactoryValue<const char*>
{
    using Owned = char*;
    using Holder = std::unique_ptr<char[]>;
};

template <class X>
struct TFactoryValue<const X&>
{
    using Owned = X*;
    using Holder = std::unique_ptr<X>;
};

template <class T>
class TIConstValueFactory
{
public:
    // A new copy of the current value, owned by the caller.
    virtual typename TFactoryValue<T>::Owned CreateValue() const = 0;
    virtual ~TIConstValueFactory() = default;
};

template <class T>
class TIValueFactory
{
public:
    // Copies the value in.
    virtual void SetValue(T value) = 0;
    virtual ~TIValueFactory() = default;
};

} // namespace Tessik::Core

namespace Tessik::DataModel {

template <class T>
class TIConstCaptureValueFactory : public virtual Core::TIConstValueFactory<T>,
                                   public virtual Core::IValueChangedEventProvider,
                                   public virtual Core::IConstCapture
{
};

template <class T>
class TICaptureValueFactory : public virtual TIConstCaptureValueFactory<T>,
                              public virtual Core::TIValueFactory<T>,
                              public virtual Core::ICapture
{
};

template <class T, class I>
class TIConstCaptureObjectFactory : public virtual TIConstCaptureValueFactory<T>
{
public:
    virtual const I& GetInfo() const = 0;
    // A new text the caller frees.
    virtual char* GetValueAsText() const = 0;
};

template <class T, class I>
class TICaptureObjectFactory : public virtual TIConstCaptureObjectFactory<T, I>, public virtual TICaptureValueFactory<T>
{
public:
    virtual bool SetValueAsText(const char* text) = 0;
};

} // namespace Tessik::DataModel
