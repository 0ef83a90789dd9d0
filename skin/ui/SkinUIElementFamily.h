// The vocabulary of the user-interface section comes in families: one class per family of elements (layout
// cells, collections, windows, the controls of a widgets folder...) that registers its tags with the elements
// handler of every load. Families come from a vocabulary, so that a folder above this one adds its own with
// CSkinUIVocabulary::AddFamily and no file here changes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::AppEngine {

class CSkinModelFactory;
class CSkinUIElementsHandler;
class IDragDropObjects;

class ISkinUIElementFamily
{
public:
    // The pre-pass: the identifiers the elements use (CSkinUIElementsHandler::RegisterPreParse, UseNames).
    virtual void RegisterPreParseHandlers(CSkinUIElementsHandler& handler) { (void)handler; }
    // The main pass: CSkinUIElementsHandler::RegisterStart and RegisterEnd.
    virtual void RegisterElementHandlers(CSkinUIElementsHandler& handler) = 0;
    // Between two loads: drop what the family kept of the last one.
    virtual void Reset() {}
    virtual ~ISkinUIElementFamily() = default;
};

class CSkinUIVocabulary
{
public:
    // One family instance per elements handler; it lives as long as the handler.
    using FamilyMaker = std::function<std::unique_ptr<ISkinUIElementFamily>(CSkinUIElementsHandler&)>;
    // Action types that need a user interface, added to every elements handler's model factory.
    using ActionTypesMaker = std::function<void(CSkinModelFactory&)>;

    // Families register in the order they were added; a tag registered again replaces the earlier handler.
    // Adding a name that is there already replaces that family at its place.
    void AddFamily(const char* name, FamilyMaker maker);
    void RemoveFamily(const char* name);
    bool HasFamily(const char* name) const;
    void AddActionTypes(ActionTypesMaker maker);

    // The serialised forms of model objects that drag and drop exchanges (the skin actions provide them).
    void SetDragDropObjects(std::shared_ptr<IDragDropObjects> objects) { m_dragDropObjects = std::move(objects); }
    IDragDropObjects* GetDragDropObjects() const { return m_dragDropObjects.get(); }

    std::vector<std::unique_ptr<ISkinUIElementFamily>> MakeFamilies(CSkinUIElementsHandler& handler) const;
    void RegisterActionTypes(CSkinModelFactory& factory) const;

    // The vocabulary loads use when they are given none: the families of this folder, and what higher folders
    // added to it at their start (user-interface thread only). Both are composed in SkinUICoreFamilies.cpp,
    // above the families.
    static CSkinUIVocabulary& GetDefault();
    // This folder's families alone.
    static void AddCoreFamilies(CSkinUIVocabulary& vocabulary);

private:
    std::vector<std::pair<std::string, FamilyMaker>> m_families;
    std::vector<ActionTypesMaker> m_actionTypes;
    std::shared_ptr<IDragDropObjects> m_dragDropObjects;
};

} // namespace Tessik::AppEngine
