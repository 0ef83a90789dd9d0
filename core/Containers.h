// Read and read-write views of indexed collections: components hand out these, never their vectors.
// Object views give elements by reference as an interface I; value views give and take values T.
// No view checks its index: an index outside 0..GetCount() - 1 is a caller error.
#pragma once

namespace Tessik::Containers {

class IConstCount
{
public:
    virtual int GetCount() const = 0;
    virtual ~IConstCount() = default;
};

// The writable count of a resizable collection.
class ICount : public virtual IConstCount
{
public:
    virtual void SetCount(int count) = 0;
    virtual ~ICount() = default;
};

template <typename I>
class IConstVector : public virtual IConstCount
{
public:
    virtual const I& Get(int index) const = 0;
    virtual ~IConstVector() = default;
};

template <typename I>
class IVector : public virtual IConstVector<I>, public virtual IConstCount
{
public:
    using IConstVector<I>::Get;
    virtual I& Get(int index) = 0;
    virtual ~IVector() = default;
};

template <typename T>
class IConstValueVector : public virtual IConstCount
{
public:
    virtual T GetValue(int index) const = 0;
    virtual ~IConstValueVector() = default;
};

template <typename T>
class IValueVector : public virtual IConstValueVector<T>, public virtual IConstCount
{
public:
    virtual void SetValue(int index, T value) = 0;
    virtual ~IValueVector() = default;
};

} // namespace Tessik::Containers
