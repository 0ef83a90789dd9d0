// Sets of identifiers and wildcard patterns that decide which objects a skin model creates: the identifiers
// a skin uses, those it shows to scripts, those whose values are saved. "[]" (or "[*]") in an identifier
// stands for every item of a collection, so one entry covers volumes[0].gain, volumes[1].gain and so on.
#pragma once

#include <set>
#include <string>
#include <unordered_set>

namespace Tessik::AppEngine {

class ISkinModelExposure
{
public:
    // Records an identifier or a pattern ('*' any run, '?' one character).
    virtual void ExposeObjects(const char* identifier) = 0;
    virtual bool IsExposed(const char* identifier) const = 0;
    // Records every entry of this set into the target; entries under prefix move under replacement (or
    // lose the prefix when there is none).
    virtual void TransferExposures(ISkinModelExposure& target, const char* prefix, const char* replacement) const = 0;
    virtual ~ISkinModelExposure() = default;

    // The name the factory code uses for the transfer.
    void ExposeObject(ISkinModelExposure& target, const char* prefix, const char* replacement) const
    {
        TransferExposures(target, prefix, replacement);
    }
};

class CSkinModelExposure : public virtual ISkinModelExposure
{
public:
    // With addPrefixes, recording a.b[].c also records a, a.b, a.b[] and the text before each '['.
    explicit CSkinModelExposure(bool addPrefixes);
    CSkinModelExposure(const CSkinModelExposure&) = delete;
    CSkinModelExposure& operator=(const CSkinModelExposure&) = delete;
    ~CSkinModelExposure() override;

    void ExposeObjects(const char* identifier) override;
    bool IsExposed(const char* identifier) const override;
    void TransferExposures(ISkinModelExposure& target, const char* prefix, const char* replacement) const override;

    void Clear();
    bool IsEmpty() const { return m_exact.empty() && m_patterns.empty(); }
    bool AddsPrefixes() const { return m_addPrefixes; }

private:
    void Record(const std::string& text);
    bool Contains(const char* identifier) const;

    std::unordered_set<std::string> m_exact;
    std::set<std::string> m_patterns;
    bool m_addPrefixes;
};

} // namespace Tessik::AppEngine
