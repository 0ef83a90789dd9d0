/*
 * Keeps the named family makers and the action type makers of a vocabulary. The constructor of an
 * elements handler applies the action types to its model factory and then makes its own set of
 * families, in the stored order.
 */
#include "skin/ui/SkinUIElementFamily.h"

#include <algorithm>

namespace Tessik::AppEngine {

void CSkinUIVocabulary::AddFamily(const char* name, FamilyMaker maker)
{
    auto found =
        std::find_if(m_families.begin(), m_families.end(), [name](const auto& family) { return family.first == name; });
    // Assigning in place keeps the family's position, and with it which family wins a tag that two
    // of them register.
    if (found != m_families.end())
        found->second = std::move(maker);
    else
        m_families.emplace_back(name, std::move(maker));
}

void CSkinUIVocabulary::RemoveFamily(const char* name)
{
    std::erase_if(m_families, [name](const auto& family) { return family.first == name; });
}

bool CSkinUIVocabulary::HasFamily(const char* name) const
{
    return std::any_of(m_families.begin(), m_families.end(),
                       [name](const auto& family) { return family.first == name; });
}

void CSkinUIVocabulary::AddActionTypes(ActionTypesMaker maker)
{
    m_actionTypes.push_back(std::move(maker));
}

std::vector<std::unique_ptr<ISkinUIElementFamily>>
CSkinUIVocabulary::MakeFamilies(CSkinUIElementsHandler& handler) const
{
    std::vector<std::unique_ptr<ISkinUIElementFamily>> families;
    // A maker may return null, which leaves its family out of this handler.
    for (const auto& family : m_families)
        if (auto made = family.second(handler))
            families.push_back(std::move(made));
    return families;
}

void CSkinUIVocabulary::RegisterActionTypes(CSkinModelFactory& factory) const
{
    for (const auto& maker : m_actionTypes)
        maker(factory);
}

} // namespace Tessik::AppEngine
