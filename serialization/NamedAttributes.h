// Dictionaries of owned name and value texts: the context attributes of a stream ("ApplicativeContext"), the
// attributes a saved model state keeps, and a skin element's attributes as its handler sees them.
#pragma once

#include "core/CharString.h"
#include "core/Color.h"
#include "core/HashMap.h"
#include "core/Iterator.h"

namespace Tessik::Containers {

class INamedAttributes;

class IConstNamedAttributes
{
public:
    // Null for a null or absent name and for a pair stored with a null value.
    virtual const char* GetValue(const char* name) const = 0;
    // New iterators, deleted by the caller; both walk the pairs in the same order.
    virtual IConstValueIterator<const char*>* CreateNamesIterator() const = 0;
    virtual IConstValueIterator<const char*>* CreateValuesIterator() const = 0;
    virtual ~IConstNamedAttributes() = default;

    // Readers every element handler uses (NamedAttributesReaders.cpp). Numbers are read in the "C"
    // convention; "true" and "false" stand for 1 and 0 where a number is expected. An absent attribute is
    // neither true nor false.
    bool IsTrue(const char* name) const;
    bool IsFalse(const char* name) const;
    // An absent attribute equals only a null text.
    bool IsValueEqual(const char* name, const char* text) const;
    // A leading number counts (trailing text is ignored).
    int GetIntValue(const char* name, int defaultValue) const;
    double GetDoubleValue(const char* name, double defaultValue) const;
    float GetFloatValue(const char* name, float defaultValue) const;
    // Only a text that is wholly a number counts; an empty text is 0.0 for the double reader and the
    // default for the int reader.
    int GetStrictIntValue(const char* name, int defaultValue) const;
    double GetStrictDoubleValue(const char* name, double defaultValue) const;
    // The hexadecimal number after a '#' anywhere in the text, as 0xRRGGBB; otherwise the default.
    Core::CColor GetColorValue(const char* name, const Core::CColor& defaultValue) const;
    // A new[] normalised path, resolved against the base folder when relative; null when absent.
    char* GetFilePathValue(const char* name, const char* baseFolder) const;

    // Copies the attributes whose names begin with the prefix, under their names without it.
    void CopyValuesWithPrefix(INamedAttributes& target, const char* prefix) const;
    // Replaces the names found between two delimiters by this set's values; true when any was replaced
    // (the text is left byte for byte as it was otherwise).
    bool SubstituteInText(Core::CCharString& text, char delimiter) const;
    // SubstituteInText over every value of the target, with this set as the dictionary.
    bool SubstituteInAttributes(INamedAttributes& target, char delimiter) const;
};

class INamedAttributes : public virtual IConstNamedAttributes
{
public:
    // A null or empty name is ignored; both texts are copied.
    virtual void SetValue(const char* name, const char* value) = 0;
    virtual void RemoveValue(const char* name) = 0;
    virtual void Clear() = 0;
};

class CNamedAttributes : public virtual INamedAttributes
{
public:
    CNamedAttributes();
    CNamedAttributes(const CNamedAttributes& other);
    explicit CNamedAttributes(const IConstNamedAttributes& other);
    CNamedAttributes& operator=(const CNamedAttributes& other);
    CNamedAttributes& operator=(const IConstNamedAttributes* other);
    ~CNamedAttributes() override;

    virtual int GetCount() const;

    const char* GetValue(const char* name) const override;
    IConstValueIterator<const char*>* CreateNamesIterator() const override;
    IConstValueIterator<const char*>* CreateValuesIterator() const override;
    void SetValue(const char* name, const char* value) override;
    void RemoveValue(const char* name) override;
    void Clear() override;

    // Copies every pair of the source, walking its names and values together.
    void CopyFrom(const IConstNamedAttributes& source);

private:
    THashMap<char*> m_pairs;
};

} // namespace Tessik::Containers
