// The selector elements: an object that stands for one of a list of targets, chosen by index.
#pragma once

#include "serialization/NamedAttributes.h"
#include "skin/parser/SkinModel.h"

namespace Tessik::AppEngine {

class CSkinModelAttributeReader;

class CSkinModelSelectorElements
{
public:
    using Attributes = Containers::IConstNamedAttributes;

    // The context outlives the family.
    explicit CSkinModelSelectorElements(CSkinModelAttributeReader& context) : m_context(context) {}
    CSkinModelSelectorElements(const CSkinModelSelectorElements&) = delete;
    CSkinModelSelectorElements& operator=(const CSkinModelSelectorElements&) = delete;

    bool StartConstPropertySelector(const Attributes& attributes);
    bool StartPropertySelector(const Attributes& attributes);
    bool StartConstStringSelector(const Attributes& attributes);
    bool StartStringSelector(const Attributes& attributes);
    bool StartConstParamSelector(const Attributes& attributes);
    bool StartParamSelector(const Attributes& attributes);

private:
    // Publishes the selector through publish (owned), queues one connect command per target of the list attribute
    // and publishes <id>.selected_index (and <id>.is_target_valid with validity set) when used; kind names the
    // selector in messages.
    template <class Selector, class Target, class Exposed>
    bool StartSelector(const Attributes& attributes, const char* kind, const char* listName, bool weakLinkAllowed,
                       bool validity,
                       bool (ISkinModel::*publish)(const char*, Exposed*, const ISkinModelExposure*, int));

    CSkinModelAttributeReader& m_context;
};

} // namespace Tessik::AppEngine
