// FILE_SELECT_MENU (through the menu family) and TEXT_FIELD.
#include "actions/SkinActionElements.h"

#include "actions/DirectoryMenu.h"
#include "skin/ui/SkinUIElementFamily.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "widgets/SkinControlBindings.h"
#include "widgets/SkinTextAttributes.h"
#include "widgets/controls/NativeEditBox.h"
#include "widgets/controls/SkinMenuElements.h"
#include "widgets/viewers/StringViewer.h"

namespace Tessik::AppEngine {

namespace {

using Attributes = Containers::IConstNamedAttributes;

// Adds the menu and text-field elements to a skin vocabulary. AddActionElementFamilies registers a
// maker that builds a CTextFieldFamily for a handler, and the family then registers the callbacks
// for TEXT_FIELD: the start one creates, binds and attaches the viewer, and the end one closes the
// widget.
class CTextFieldFamily : public ISkinUIElementFamily
{
public:
    explicit CTextFieldFamily(CSkinUIElementsHandler& handler) : m_handler(handler) { InstallFontAttributes(handler); }

    void RegisterPreParseHandlers(CSkinUIElementsHandler& handler) override
    {
        // Names string_id ahead of the element handlers, so the string it refers to is recorded as
        // used.
        handler.RegisterUsedNames("TEXT_FIELD", {"string_id"}, true);
    }

    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        // This callback captures the family and the end one captures the handler by reference, so
        // both must outlive the registrations.
        handler.RegisterStart("TEXT_FIELD",
                              [this](const Attributes& attributes) { return StartTextField(attributes); });
        handler.RegisterEnd("TEXT_FIELD", [&handler] { return handler.EndWidget(); });
    }

private:
    bool StartTextField(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        auto* field = new DataModel::GUIWidgets::CGUIStringEditableViewer(nullptr, true, false);
        field->SetEditBoxMaker(&DataModel::GUIWidgets::MakeNativeStringFineEditBox);
        BindStringControl(m_handler, "string_id", field->GetBinding(), attributes);
        // A failure here does not stop the work: the field is still attached, and the failure is
        // reported through the result.
        const bool applied = ApplyTextDrawerAttributes(m_handler, field->GetTextDrawer(), attributes);
        bool widthFixed = false, heightFixed = false;
        ApplyTextDrawerSize(m_handler, field->GetTextDrawer(), attributes, widthFixed, heightFixed);
        const bool attached = m_handler.AttachLightWidget(field, attributes, true, false, true, true, true);
        // An edit is a gesture of the whole skin.
        m_handler.GetSkinUI().AddCaptureSource(&field->GetBinding());
        return attached && applied;
    }

    CSkinUIElementsHandler& m_handler;
};

} // namespace

void AddActionElementFamilies(CSkinUIVocabulary& vocabulary)
{
    AddMenuElementFamily(vocabulary,
                         [](GUI::IMenu& target) -> IFileMenuBuilder* { return new CDirectoryMenuBuilder(&target); });
    // A family keeps a reference to its handler, so it is made anew for the handler passed in.
    vocabulary.AddFamily("text fields",
                         [](CSkinUIElementsHandler& handler) { return std::make_unique<CTextFieldFamily>(handler); });
}

} // namespace Tessik::AppEngine
