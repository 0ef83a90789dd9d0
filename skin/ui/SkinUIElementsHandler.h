// The object the skin parser hands every user-interface element to. It keeps one stack per kind of context
// (cells, tables, widget hosts, insertion points, text attributes, menus, open lists) over a base state that
// answers while a stack is empty, so that content built later (collection items, sub-skins) lands where its
// element stood in the document. The elements themselves are handled by families (SkinUIElementFamily.h).
#pragma once

#include "core/Color.h"
#include "core/Command.h"
#include "graphics/Font.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/ui/LayoutAttributes.h"
#include "skin/ui/SkinUIElementFamily.h"

#include <functional>
#include <memory>
#include <vector>

namespace Tessik::GUI {
class CGenericWindow;
class CLightWidgetLayoutCell;
class CWidgetLayoutCell;
class CWidgetCursor;
class IChildCreate;
class IResourcesManager;
class IWidgetBase;
class ILightWidget;
class IWidget;
class IWindow;
} // namespace Tessik::GUI

namespace Tessik::Layout {
class ILayoutCell;
class IGroupLayoutCell;
class CTableLayoutCell;
} // namespace Tessik::Layout

namespace Tessik::AppEngine {

class CSkinParser;
class ISkinUI;
class ISkinWidgetOpenList;

class CSkinUIElementsHandler : public virtual ILayoutAttributesReader
{
public:
    using Attributes = Containers::IConstNamedAttributes;
    using StartHandler = std::function<bool(const Attributes&)>;
    using EndHandler = std::function<bool()>;

    // One level of widget nesting.
    struct CHostRecord
    {
        GUI::IWindow* window = nullptr;
        GUI::IWidget* widgetParent = nullptr;
        GUI::ILightWidget* lightParent = nullptr;
        void* tooltip = nullptr;
    };

    // The last native and light widget added at one level.
    struct CInsertionRecord
    {
        GUI::IWidget* lastWidget = nullptr;
        GUI::ILightWidget* lastLightWidget = nullptr;
    };

    struct CTextAttributes
    {
        CTextAttributes() = default;
        CTextAttributes(const CTextAttributes& other) = default;
        CTextAttributes& operator=(const CTextAttributes& other)
        {
            font.Assign(other.font);
            fontSizeMode = other.fontSizeMode;
            return *this;
        }

        Graphics::CFontDescription font;
        // 1 character, 0 cell.
        int fontSizeMode = 1;
    };

    // What the stacks answer while empty; captured and handed to nested content. Copied by value.
    struct CHandlerState
    {
        CHandlerState();

        Layout::IGroupLayoutCell* cell = nullptr;
        Layout::ILayoutCell* cellInsertPosition = nullptr;
        Layout::CTableLayoutCell* table = nullptr;
        void* tableInsertRow = nullptr;
        CHostRecord host;
        CInsertionRecord insertion;
        void* container3D = nullptr;
        void* last3DObject = nullptr;
        ISkinWidgetOpenList* openList = nullptr;
        CTextAttributes text;
        double fontEscapement = 0.0;
        Core::CColor textColor;
        bool lightMode = true;
    };

    // The skin UI keeps what the elements create; the root skin UI is the outermost one when this skin is
    // nested in another (its model's dictionary serves the lookups), else null.
    CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser* parser, ISkinUI& skinUI,
                           GUI::IResourcesManager* resources, ISkinUI* rootSkinUI,
                           const CSkinUIVocabulary& vocabulary = CSkinUIVocabulary::GetDefault());
    CSkinUIElementsHandler(const CSkinUIElementsHandler&) = delete;
    CSkinUIElementsHandler& operator=(const CSkinUIElementsHandler&) = delete;
    ~CSkinUIElementsHandler() override;

    // ---- registration (families call these from their Register operations) ----
    void RegisterPreParseHandlers();
    void RegisterElementHandlers();
    void RegisterPreParse(const char* tag, StartHandler start);
    void RegisterStart(const char* tag, StartHandler start);
    void RegisterEnd(const char* tag, EndHandler end);
    // Pre-pass handler that records the identifiers held by the named attributes (each one identifier) as
    // used; with common, also the drag and drop lists.
    void RegisterUsedNames(const char* tag, std::vector<const char*> attributes, bool common);
    void UseCommonNames(const Attributes& attributes);

    // ---- state ----
    void Reset();
    CHandlerState GetCurrentState() const;
    CHandlerState GetBaseState() const;
    void SetBaseState(const CHandlerState& state);

    Layout::IGroupLayoutCell* GetCurrentCell() const;
    Layout::CTableLayoutCell* GetCurrentTable() const;
    GUI::IWindow* GetCurrentWindow() const { return CurrentHost().window; }
    GUI::IWidget* GetCurrentWidgetParent() const { return CurrentHost().widgetParent; }
    GUI::ILightWidget* GetCurrentLightParent() const { return CurrentHost().lightParent; }
    void* GetCurrentTooltip() const { return CurrentHost().tooltip; }
    // The innermost host's tooltip, which the next tooltips of the same container share; false (nothing set)
    // outside every host.
    bool SetCurrentTooltip(void* tooltip);
    const CInsertionRecord& GetCurrentInsertionRecord() const;
    const CTextAttributes& GetCurrentFont() const;
    double GetCurrentFontEscapement() const;
    Core::CColor GetCurrentTextColor() const;
    ISkinWidgetOpenList* GetCurrentOpenList() const;
    // The scaling of the element being started times the current cell's absolute scale (or the skin's scale).
    double GetScaleFactor() const;
    double GetScaling() const { return m_scaling; }
    bool IsTopLevel() const { return m_topLevel; }
    // The cell stack, bottom first (none entries included).
    size_t GetCellDepth() const { return m_cells.size(); }
    Layout::IGroupLayoutCell* GetCellAt(size_t index) const { return m_cells[index]; }
    void SetTopLevel(bool topLevel) { m_topLevel = topLevel; }

    // ---- attach operations (start handlers place what they create with these) ----
    bool AddCell(Layout::IGroupLayoutCell* cell, const Attributes& attributes);
    bool AttachLightWidget(GUI::ILightWidget* widget, const Attributes& attributes, bool mouseSensitiveDefault,
                           bool autoSize, bool widthFromWidget, bool heightFromWidget, bool owned);
    bool AttachAdapterWidget(GUI::IWidget* widget, GUI::ILightWidget* inner, const Attributes& attributes,
                             bool autoSize, bool widthFromWidget, bool heightFromWidget, bool attachToParent,
                             bool cellFlag);
    bool AttachWidget(GUI::IWidget* widget, const Attributes& attributes, bool autoSize, bool widthFromWidget,
                      bool heightFromWidget, bool attachToParent, bool cellFlag);
    void PushTextAttributes(const Attributes& attributes, bool topLevel);
    // Reads an element's font attributes into its copy of the inherited font; set by the folder that has them.
    using FontAttributesReader = std::function<void(CTextAttributes& text, const Attributes& attributes)>;
    void SetFontAttributesReader(FontAttributesReader reader) { m_fontAttributesReader = std::move(reader); }
    void PushTable(Layout::CTableLayoutCell* table);
    void PushOpenList(ISkinWidgetOpenList* list);
    // Owned; run by Build.
    void AddPostOpenCommand(Core::TIReturnCommand<bool>* command);
    void AddOpenWidgetCommand(GUI::IWidget& widget);
    // The owner is the current light parent, else native parent, else window.
    void AddOpenWindowCommand(GUI::IWindow& window);
    // The same for any object created in a parent of one of those kinds (a tooltip window).
    void AddOpenChildCommand(GUI::IChildCreate& create);
    // A top-level window: its attributes, its controller and objects, and its own open list as the current one;
    // its content cells are root cells.
    bool AttachWindow(GUI::IWindow* window, const Attributes& attributes);
    // Before the window is created.
    bool ApplyWindowStyleAttributes(GUI::CGenericWindow& window, const Attributes& attributes);
    bool ApplyWindowAttributes(GUI::IWindow& window, const Attributes& attributes);

    // ---- the attributes every widget understands (interactive: the widget reacts to the mouse by nature) ----
    bool ApplyLightWidgetAttributes(GUI::ILightWidget& widget, const Attributes& attributes, bool interactive);
    bool ApplyNativeWidgetAttributes(GUI::IWidget& widget, const Attributes& attributes, bool interactive);
    bool ApplyWidgetBaseAttributes(GUI::IWidgetBase& widget, const Attributes& attributes, bool interactive,
                                   Graphics::I2DGraphics* dragImage);
    // Drag source and drop target of "drag_source_ids" and "drop_target_ids", linked at link time.
    bool ApplyDragDropAttributes(GUI::IWidgetBase& widget, const Attributes& attributes,
                                 Graphics::I2DGraphics* dragImage);
    // Null without a usable "cursor" (after a warning for a wrong one).
    std::unique_ptr<GUI::CWidgetCursor> ReadCursorAttribute(const Attributes& attributes);
    // "width" and "height" in unscaled units; a missing one keeps the current value.
    bool ApplyWidgetSize(Graphics::I2DSize& target, const Attributes& attributes);

    // ---- pops and end handlers ----
    void PopCellScope();
    void PopWidgetHost();
    void PopTextAttributes();
    void PopOpenList();
    bool EndLayoutCell();
    bool EndTable();
    bool EndTableRow();
    bool EndWidget();
    bool EndWindow();
    bool EndNothing() { return true; }

    // ---- the skin scope ----
    bool BeginSkinScope(const Attributes& attributes, bool templateItem);
    bool Build();
    void SetLayoutEnabledAtBuild(bool enabled) { m_layoutEnabledAtBuild = enabled; }
    void SetHostingWidget(GUI::IWidget* widget) { m_hostingWidget = widget; }
    GUI::IWidget* GetHostingWidget() const { return m_hostingWidget; }

    // ---- what start handlers use ----
    CSkinModelFactory& GetModelFactory() override { return m_modelFactory; }
    bool GetNumberOrFormulaAttribute(const Attributes& attributes, const char* name, double& value) override;
    CSkinParser& GetParser() { return *m_parser; }
    ISkinUI& GetSkinUI() { return m_skinUI; }
    ISkinUI* GetRootSkinUI() const { return m_rootSkinUI; }
    GUI::IResourcesManager* GetResourcesManager() const { return m_resources; }
    Core::IMessageLog* GetMessageLog() const { return m_log; }
    const CSkinUIVocabulary& GetVocabulary() const { return m_vocabulary; }
    bool IsTemplateItem() const { return m_modelFactory.IsTemplateItem(); }
    // The "C" locale, 20 significant digits, general notation.
    static std::string FormatScale(double scale);

private:
    const CHostRecord& CurrentHost() const;
    void PushHost(const CHostRecord& host, const CInsertionRecord& insertion);
    // The group cell of a widget, with the element's arrangement and cell attributes, pushed on the cell
    // stack; null when a step failed (the cell is in the layout all the same). The auto flag lets a dimension
    // the element does not give follow the content; a width (height) flag takes the widget's present width
    // (height) as the least the cell declares.
    GUI::CLightWidgetLayoutCell* CreateLightWidgetLayoutCell(GUI::ILightWidget& widget, const Attributes& attributes,
                                                             bool autoSize, bool widthFromWidget,
                                                             bool heightFromWidget);
    GUI::CWidgetLayoutCell* CreateWidgetLayoutCell(GUI::IWidget& widget, const Attributes& attributes, bool autoSize,
                                                   bool widthFromWidget, bool heightFromWidget);
    template <class Cell, class Widget>
    Cell* CreateBoundCell(Widget& widget, const Attributes& attributes, bool autoSize, bool widthFromWidget,
                          bool heightFromWidget);

    Core::IMessageLog* m_log;
    CSkinParser* m_parser;
    ISkinUI& m_skinUI;
    GUI::IResourcesManager* m_resources;
    ISkinUI* m_rootSkinUI;
    const CSkinUIVocabulary& m_vocabulary;
    CSkinModelFactory m_modelFactory;

    bool m_topLevel = false;
    double m_scaling = 1.0;
    bool m_layoutEnabledAtBuild = true;
    GUI::IWidget* m_hostingWidget = nullptr;

    std::vector<Layout::IGroupLayoutCell*> m_cells;
    std::vector<Layout::CTableLayoutCell*> m_tables;
    std::vector<CHostRecord> m_hosts;
    std::vector<CInsertionRecord> m_insertions;
    std::vector<CTextAttributes> m_fonts;
    std::vector<double> m_escapements;
    std::vector<Core::CColor> m_textColors;
    std::vector<ISkinWidgetOpenList*> m_openLists;
    std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> m_postOpenCommands;
    std::vector<Layout::ILayoutCell*> m_rootCells;
    CHandlerState m_base;

    std::vector<std::unique_ptr<ISkinUIElementFamily>> m_families;
    FontAttributesReader m_fontAttributesReader;
};

} // namespace Tessik::AppEngine
