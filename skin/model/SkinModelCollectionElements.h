// The COLLECTION, FOREACH and GROUP elements: the open collection waits for its item factory, and the build
// pre-compiles every collection of the document before it links the objects.
#pragma once

#include "serialization/NamedAttributes.h"

#include <memory>
#include <vector>

namespace Tessik::AppEngine {

class CSkinModelAttributeReader;
class CSkinModelActionElements;
class CSkinCollection;
class CForEachSkinCollection;
class CSkinCollectionBase;
class ICollectionItemFactory;

class CSkinModelCollectionElements
{
public:
    using Attributes = Containers::IConstNamedAttributes;

    // The context and the action types outlive the family.
    CSkinModelCollectionElements(CSkinModelAttributeReader& context, CSkinModelActionElements& actions)
        : m_context(context), m_actions(actions)
    {
    }
    CSkinModelCollectionElements(const CSkinModelCollectionElements&) = delete;
    CSkinModelCollectionElements& operator=(const CSkinModelCollectionElements&) = delete;

    bool PreStartCollection(const Attributes& attributes);
    bool PreEndCollection();
    bool PreEndForEach();
    bool StartCollection(const Attributes& attributes);
    bool EndCollection();
    bool StartForEach(const Attributes& attributes);
    bool EndForEach();
    bool StartGroup(const Attributes& attributes);

    // Hand an item factory to the open COLLECTION (FOREACH), or destroy it when none is open.
    bool SetPendingCollectionItemFactory(ICollectionItemFactory* factory);
    bool SetPendingForEachItemFactory(ICollectionItemFactory* factory);
    int GetPendingImportFlags() const { return m_pendingImportFlags; }

    // The collection stages of the build, over the collection list (with the collection elements).
    bool PreCompileCollections();
    void ApplyCollectionsPreCompilation();
    void ForgetCollections() { m_collections.clear(); }

private:
    CSkinModelAttributeReader& m_context;
    CSkinModelActionElements& m_actions;
    CSkinCollection* m_pendingCollection = nullptr;
    CForEachSkinCollection* m_pendingForEach = nullptr;
    int m_pendingImportFlags = 0;
    // The attributes a pre-parsed element's start kept for its end; held here, not by the recording, so that a
    // read that stops inside the element loses nothing.
    std::unique_ptr<Containers::CNamedAttributes> m_recordedAttributes;
    std::vector<CSkinCollectionBase*> m_collections;
};

} // namespace Tessik::AppEngine
