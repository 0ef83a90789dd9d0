/*
 * Keeps a product description's texts and category number, and raises one event when they change.
 * Text setters and copying go through AssignText, which compares before it writes; SetCategory
 * makes the same check itself. The name and description belong to the base class.
 */
#include "dsp/FilterProductInfo.h"

namespace Tessik::Audio::DSP {

CFilterProductInfo::CFilterProductInfo(const char* maker, const char* productName, const char* version,
                                       const char* legalNotice, const char* description, int category,
                                       const char* shortName)
    : CObjectInfo(productName, description), m_maker(maker), m_shortName(shortName), m_version(version),
      m_legalNotice(legalNotice), m_category(category)
{
}

// The category needs a value before the copy, because SetCategory compares the new number with it.
CFilterProductInfo::CFilterProductInfo(const IConstFilterProductInfo& other) : m_category(0)
{
    CopyFrom(other);
}

const char* CFilterProductInfo::GetShortName() const
{
    return m_shortName.IsEmpty() ? GetName() : m_shortName.GetCString();
}

bool CFilterProductInfo::AssignText(Core::CCharString& field, const char* text)
{
    if (field == text)
        return false;
    field = text;
    m_productChanged.Notify();
    return true;
}

void CFilterProductInfo::SetMaker(const char* maker)
{
    AssignText(m_maker, maker);
}

void CFilterProductInfo::SetVersion(const char* version)
{
    AssignText(m_version, version);
}

void CFilterProductInfo::SetLegalNotice(const char* legalNotice)
{
    AssignText(m_legalNotice, legalNotice);
}

void CFilterProductInfo::SetCategory(int category)
{
    if (category == m_category)
        return;
    m_category = category;
    m_productChanged.Notify();
}

void CFilterProductInfo::CopyFrom(const IConstFilterProductInfo& other)
{
    if (&other == this)
        return;
    CopyNameAndCommentQuietly(other);
    CopyMetadataQuietly(other);
    AssignText(m_legalNotice, other.GetLegalNotice());
    AssignText(m_maker, other.GetMaker());
    AssignText(m_shortName, other.GetShortName());
    AssignText(m_version, other.GetVersion());
    SetCategory(other.GetCategory());
    // Name, comment and metadata were taken over without an event, so this one also stands for
    // them. When only maker and category change, listeners hear three notifications: one for each
    // field and this one.
    m_productChanged.Notify();
}

} // namespace Tessik::Audio::DSP
