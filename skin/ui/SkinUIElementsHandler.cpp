/*
 * Holds the state of one skin load and the operations with which element families attach cells,
 * widgets and windows. Start handlers push onto stacks of cells, hosts, insertion records and text
 * attributes, and end handlers pop them, so a start must push what its end takes off even when it
 * fails. Where a stack is empty, the getters fall back on m_base, the state a collection item
 * takes from its surroundings. Opening widgets is left to commands in an open list. An item's load
 * runs SetBaseState, BeginSkinScope, the elements, Build and then GetBaseState.
 */
#include "skin/ui/SkinUIElementsHandler.h"

#include "datamodel/EnumToText.h"
#include "gui/ChildCreate.h"
#include "gui/LightWidget.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/Win32Helpers.h"
#include "gui/Window.h"
#include "gui/layout/LayoutCell.h"
#include "gui/layout/LayoutOptions.h"
#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/layout/TableLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/SkinUI.h"
#include "skin/ui/WidgetOpenList.h"
#include "skin/ui/WrapperFactories.h"

#include <cstdio>
#include <locale>
#include <sstream>

namespace Tessik::AppEngine {

namespace {

// A tag registry entry over any callable.
class CStartCommand : public virtual ElementStartCommand
{
public:
    explicit CStartCommand(CSkinUIElementsHandler::StartHandler handler) : m_handler(std::move(handler)) {}
    bool Execute(const Containers::IConstNamedAttributes& attributes) override { return m_handler(attributes); }

private:
    CSkinUIElementsHandler::StartHandler m_handler;
};

class CEndCommand : public virtual ElementEndCommand
{
public:
    explicit CEndCommand(CSkinUIElementsHandler::EndHandler handler) : m_handler(std::move(handler)) {}
    bool Execute() override { return m_handler(); }

private:
    CSkinUIElementsHandler::EndHandler m_handler;
};

template <class T>
void PopIfAny(std::vector<T>& stack)
{
    // pop_back on an empty vector is undefined behaviour, and an end handler may meet a stack on
    // which nothing was pushed.
    if (!stack.empty())
        stack.pop_back();
}

bool IsOn(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    return attributes.IsValueEqual(name, "true") || attributes.IsValueEqual(name, "1");
}

} // namespace

CSkinUIElementsHandler::CHandlerState::CHandlerState() : textColor(GUI::GetSystemColorOfKind(0))
{
    text.font.Assign(Graphics::GetDefaultFontDescription());
    text.font.SetWeight(400);
}

CSkinUIElementsHandler::CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser* parser, ISkinUI& skinUI,
                                               GUI::IResourcesManager* resources, ISkinUI* rootSkinUI,
                                               const CSkinUIVocabulary& vocabulary)
    : m_log(log), m_parser(parser), m_skinUI(skinUI), m_resources(resources), m_rootSkinUI(rootSkinUI),
      m_vocabulary(vocabulary), m_modelFactory(log, parser, &skinUI.GetModel())
{
    if (rootSkinUI != nullptr)
        m_modelFactory.SetOwnerModel(&rootSkinUI->GetModel());
    m_modelFactory.SetGUICapture(&skinUI);
    m_vocabulary.RegisterActionTypes(m_modelFactory);
    // The families must exist before the next two calls, which both walk m_families.
    m_families = m_vocabulary.MakeFamilies(*this);
    Reset();
    RegisterElementHandlers();
}

CSkinUIElementsHandler::~CSkinUIElementsHandler() = default;

// ---- registration -----------------------------------------------------------------------------------------

void CSkinUIElementsHandler::RegisterPreParse(const char* tag, StartHandler start)
{
    m_parser->RegisterElementHandler(tag, new CStartCommand(std::move(start)));
}

void CSkinUIElementsHandler::RegisterStart(const char* tag, StartHandler start)
{
    m_parser->RegisterElementHandler(tag, new CStartCommand(std::move(start)));
}

void CSkinUIElementsHandler::RegisterEnd(const char* tag, EndHandler end)
{
    m_parser->RegisterElementEndHandler(tag, new CEndCommand(std::move(end)));
}

void CSkinUIElementsHandler::UseCommonNames(const Attributes& attributes)
{
    m_modelFactory.AddNamesFromList(attributes.GetValue("drag_source_ids"));
    m_modelFactory.AddNamesFromList(attributes.GetValue("drop_target_ids"));
    // The names below matter only to a drop target, so they are registered only for an element
    // that has drop_target_ids.
    if (attributes.GetValue("drop_target_ids") != nullptr) {
        m_modelFactory.AddNamesFromList("alive");
        m_modelFactory.AddNamesFromList(attributes.GetValue("dropped_file_name_string_ids"));
        m_modelFactory.AddNamesFromList(attributes.GetValue("dropped_file_path_string_ids"));
    }
}

// The list is moved into the handler, which the parser keeps after this call. The strings
// themselves are not copied, so the pointers must stay valid for the whole pass, as those of
// literals do.
void CSkinUIElementsHandler::RegisterUsedNames(const char* tag, std::vector<const char*> names, bool common)
{
    RegisterPreParse(tag, [this, names = std::move(names), common](const Attributes& attributes) {
        for (const char* name : names)
            m_modelFactory.AddUsedAttribute(attributes, name);
        if (common)
            UseCommonNames(attributes);
        return true;
    });
}

void CSkinUIElementsHandler::RegisterPreParseHandlers()
{
    m_modelFactory.RegisterPreParseHandlers();
    for (const auto& family : m_families)
        family->RegisterPreParseHandlers(*this);
}

void CSkinUIElementsHandler::RegisterElementHandlers()
{
    // The order counts, because a later registration of a tag replaces the earlier one. The MODEL
    // end below overrides the model factory's, and the families come last so that they can
    // override in turn, as the COLLECTION and FOREACH ends do.
    m_modelFactory.RegisterParseHandlers();
    // A skin's model is built once, when the whole skin is read (Build): built at the end of its MODEL section
    // too, its scripts would be built and compiled twice over objects the second build replaces.
    RegisterEnd("MODEL", [this] { return EndNothing(); });
    for (const auto& family : m_families)
        family->RegisterElementHandlers(*this);
}

// ---- state ------------------------------------------------------------------------------------------------

void CSkinUIElementsHandler::Reset()
{
    // A pass that stopped early leaves pointers into the skin that unloading destroys.
    m_cells.clear();
    m_rootCells.clear();
    m_openLists.clear();
    m_tables.clear();
    m_hosts.clear();
    m_insertions.clear();
    m_fonts.clear();
    m_escapements.clear();
    m_textColors.clear();
    // Commands still waiting here are dropped without being run.
    m_postOpenCommands.clear();
    m_modelFactory.Reset();
    for (const auto& family : m_families)
        family->Reset();
}

// An empty stack means that no element of this load has opened a host, and then the base state
// holds. The getters below follow the same rule for their own stacks.
const CSkinUIElementsHandler::CHostRecord& CSkinUIElementsHandler::CurrentHost() const
{
    return m_hosts.empty() ? m_base.host : m_hosts.back();
}

Layout::IGroupLayoutCell* CSkinUIElementsHandler::GetCurrentCell() const
{
    return m_cells.empty() ? m_base.cell : m_cells.back();
}

Layout::CTableLayoutCell* CSkinUIElementsHandler::GetCurrentTable() const
{
    return m_tables.empty() ? m_base.table : m_tables.back();
}

const CSkinUIElementsHandler::CInsertionRecord& CSkinUIElementsHandler::GetCurrentInsertionRecord() const
{
    return m_insertions.empty() ? m_base.insertion : m_insertions.back();
}

const CSkinUIElementsHandler::CTextAttributes& CSkinUIElementsHandler::GetCurrentFont() const
{
    return m_fonts.empty() ? m_base.text : m_fonts.back();
}

double CSkinUIElementsHandler::GetCurrentFontEscapement() const
{
    return m_escapements.empty() ? m_base.fontEscapement : m_escapements.back();
}

Core::CColor CSkinUIElementsHandler::GetCurrentTextColor() const
{
    return m_textColors.empty() ? m_base.textColor : m_textColors.back();
}

ISkinWidgetOpenList* CSkinUIElementsHandler::GetCurrentOpenList() const
{
    if (!m_openLists.empty())
        return m_openLists.back();
    return m_base.openList;
}

// Flattens the tops of the stacks into one value that outlives them, so that a collection can
// build its items from it after the surrounding elements have closed.
CSkinUIElementsHandler::CHandlerState CSkinUIElementsHandler::GetCurrentState() const
{
    CHandlerState state;
    state.cell = GetCurrentCell();
    // Stored beside the cell because AddCell moves the cell's insert position with each further
    // element.
    state.cellInsertPosition = state.cell != nullptr ? state.cell->GetInsertAfter() : nullptr;
    state.table = GetCurrentTable();
    state.host = CurrentHost();
    state.host.tooltip = nullptr;
    state.insertion = GetCurrentInsertionRecord();
    // A template item adds no open commands, so collections inside it get no list either.
    state.openList = IsTemplateItem() ? nullptr : GetCurrentOpenList();
    state.text = GetCurrentFont();
    state.textColor = GetCurrentTextColor();
    state.lightMode = m_base.lightMode;
    // Collection items start without the escapement of the element around them.
    state.fontEscapement = 0.0;
    return state;
}

// Gives the state the next item starts from: the base state with its positions moved past this
// item. Cell, host and font come from m_base and not from the stacks, since what an item sets for
// itself must not reach its successor. Call it when the item's elements are closed; the top
// insertion record is then the one SetBaseState pushed.
CSkinUIElementsHandler::CHandlerState CSkinUIElementsHandler::GetBaseState() const
{
    CHandlerState state = m_base;
    state.insertion = GetCurrentInsertionRecord();
    if (state.cell != nullptr)
        state.cellInsertPosition = state.cell->GetInsertAfter();
    return state;
}

void CSkinUIElementsHandler::SetBaseState(const CHandlerState& state)
{
    m_base = state;
    // When the second of three items is rebuilt, this moves the cell's insert position back behind
    // the first; otherwise the new cells would land behind the third.
    if (m_base.cell != nullptr)
        m_base.cell->SetInsertAfter(m_base.cellInsertPosition);
    // Pushed as well as kept in m_base, so that PopWidgetHost finds an outer record to update when
    // an outermost widget of the item closes. GetBaseState reads the result from there.
    m_insertions.push_back(m_base.insertion);
}

double CSkinUIElementsHandler::GetScaleFactor() const
{
    Layout::IGroupLayoutCell* cell = GetCurrentCell();
    // A scaling of 1.5 inside a cell with absolute scale 2 gives 3. Without a cell the skin's own
    // factor takes the cell's part.
    return m_scaling * (cell != nullptr ? cell->GetAbsoluteScale() : m_skinUI.GetScaleFactor());
}

std::string CSkinUIElementsHandler::FormatScale(double scale)
{
    std::ostringstream text;
    // Keeps the decimal separator a point: 1.25 becomes "1.25" and not "1,25", whatever the global
    // locale is. The 20 digits are more than the 17 a double needs to be read back unchanged.
    text.imbue(std::locale::classic());
    text.precision(20);
    text << scale;
    return text.str();
}

bool CSkinUIElementsHandler::GetNumberOrFormulaAttribute(const Attributes& attributes, const char* name, double& value)
{
    return m_parser->GetNumberOrFormulaAttribute(attributes, name, value);
}

// ---- attach operations ------------------------------------------------------------------------------------

bool CSkinUIElementsHandler::AddCell(Layout::IGroupLayoutCell* cell, const Attributes& attributes)
{
    // There are three cases. With no current cell this one becomes a root cell of the skin, the
    // enclosing skin's cell takes it for layout only, and a cell made by this load takes it as its
    // child.
    bool result = true;
    Layout::IGroupLayoutCell* current = GetCurrentCell();
    if (current != nullptr && cell != nullptr) {
        // The last argument is false for the enclosing skin's cell, because the new cell goes to
        // m_skinUI further down.
        Layout::ILayoutOptions* options = current->AddCell(cell, Layout::CLayoutOptions(), current != m_base.cell);
        result = options != nullptr && ApplyLayoutOptionsAttributes(m_modelFactory, options, attributes);
        // Later cells go after this one, so that the document order holds.
        current->SetInsertAfter(cell);
    }
    if (cell != nullptr && (current == nullptr || current == m_base.cell)) {
        if (current == nullptr) {
            m_skinUI.AddRootCell(cell);
            // A root cell has no parent cell to take a scale from, so the skin's factor is
            // multiplied in: 1.5 in a skin at 2 becomes 3.
            cell->SetScale(cell->GetScale() * m_skinUI.GetScaleFactor());
            m_rootCells.push_back(cell);
        } else {
            // A cell of the enclosing skin's cell: this skin keeps it, the enclosing cell only lays it out.
            m_skinUI.AddRootCell(cell);
        }
    }
    // Pushed in every case, also when the cell is null or its options failed, because the end
    // handler pops one cell regardless.
    m_cells.push_back(cell);
    return result;
}

template <class Cell, class Widget>
Cell* CSkinUIElementsHandler::CreateBoundCell(Widget& widget, const Attributes& attributes, bool autoSize,
                                              bool widthFromWidget, bool heightFromWidget)
{
    const CLayoutMargins margins(attributes);
    auto* cell = new Cell(widget, margins.h, margins.v, margins.spacing, ReadLayoutType(attributes));
    if (autoSize) {
        // A side is automatic only if its attribute is missing or -1: with width 200 and no
        // height, the width is fixed and the height automatic.
        cell->SetAutoWidth(attributes.GetDoubleValue("width", -1) == -1);
        cell->SetAutoHeight(attributes.GetDoubleValue("height", -1) == -1);
    }
    // A widget that grows around its children keeps at least the size its element gave it.
    cell->SetWidgetSizeIsMinimum(widthFromWidget, heightFromWidget);
    if (attributes.IsTrue("enable_resize"))
        cell->SetFollowWidgetResize(true);
    bool result = ApplyGroupLayoutAttributes(*this, *cell, attributes);
    // The cell shows and hides its widget: a hidden widget starts with a hidden cell.
    if (attributes.IsFalse("visible"))
        cell->SetVisible(false);
    // AddCell stands before the && so that it runs even after the attributes failed. From here on
    // the cell is on the stack, and a null return does not mean that it was taken off.
    result = AddCell(cell, attributes) && result;
    // <id>.visible shows and hides the widget through its cell, which leaves the layout while hidden.
    const Core::CCharString id = m_modelFactory.UsedDerivedId(attributes, nullptr, "visible");
    // Without an id there is no parameter to expose, and the cell is complete as it is.
    if (!result || id.IsEmpty())
        return result ? cell : nullptr;
    using CellFace = Layout::ILayoutCell;
    DataModel::Objects::CParamInfo info;
    info.SetName(id.GetCString());
    info.SetMin(0);
    info.SetMax(1);
    info.SetType(0);
    // Read after visible="false" has been applied, so the default is 0 for a widget that starts
    // hidden.
    info.SetDefault(cell->IsVisible() ? 1 : 0);
    info.SetValueToText(new DataModel::Objects::CEnumToText("Hide;Show", 0), true);
    // Both results are taken before they are combined, so the parameter is exposed even when its
    // attributes do not parse.
    const bool parsed = m_modelFactory.ParseSubObjectInfo(info, attributes, "visible");
    const bool added = m_modelFactory.GetModel()->ExposeParam(
        id.GetCString(),
        Wrappers::MakeParam<CellFace, bool>(static_cast<CellFace*>(cell), info, &CellFace::IsVisible,
                                            &CellFace::SetVisible),
        &m_modelFactory.GetUsedNames(), 1);
    return parsed && added ? cell : nullptr;
}

GUI::CLightWidgetLayoutCell* CSkinUIElementsHandler::CreateLightWidgetLayoutCell(GUI::ILightWidget& widget,
                                                                                 const Attributes& attributes,
                                                                                 bool autoSize, bool widthFromWidget,
                                                                                 bool heightFromWidget)
{
    return CreateBoundCell<GUI::CLightWidgetLayoutCell>(widget, attributes, autoSize, widthFromWidget,
                                                        heightFromWidget);
}

GUI::CWidgetLayoutCell* CSkinUIElementsHandler::CreateWidgetLayoutCell(GUI::IWidget& widget,
                                                                       const Attributes& attributes, bool autoSize,
                                                                       bool widthFromWidget, bool heightFromWidget)
{
    return CreateBoundCell<GUI::CWidgetLayoutCell>(widget, attributes, autoSize, widthFromWidget, heightFromWidget);
}

// Hosts and insertion records are pushed in pairs, and PopWidgetHost takes one of each. After
// SetBaseState there is one more record, at the bottom, that belongs to no host.
void CSkinUIElementsHandler::PushHost(const CHostRecord& host, const CInsertionRecord& insertion)
{
    m_hosts.push_back(host);
    m_insertions.push_back(insertion);
}

bool CSkinUIElementsHandler::AttachLightWidget(GUI::ILightWidget* widget, const Attributes& attributes,
                                               bool mouseSensitiveDefault, bool autoSize, bool widthFromWidget,
                                               bool heightFromWidget, bool owned)
{
    const bool interactive = mouseSensitiveDefault;
    const bool ownHost = IsOn(attributes, "opengl") || IsOn(attributes, "system_widget");
    GUI::ILightWidget* parent = GetCurrentLightParent();
    // The widget stays light if it has a light parent, light mode is on and its element does not
    // ask for a host of its own. Otherwise an adapter makes it a native widget.
    if (parent != nullptr && m_base.lightMode && !ownHost) {
        const bool cell =
            CreateLightWidgetLayoutCell(*widget, attributes, autoSize, widthFromWidget, heightFromWidget) != nullptr;
        parent->AddChild(widget, false, GetCurrentInsertionRecord().lastLightWidget);
        if (owned)
            m_skinUI.AddLightWidget(widget);
        // The native parent stays the same, so lastWidget carries over. The new light parent has
        // no children yet, so its last light child starts as null.
        CInsertionRecord insertion = GetCurrentInsertionRecord();
        insertion.lastLightWidget = nullptr;
        PushHost({GetCurrentWindow(), GetCurrentWidgetParent(), widget, GetCurrentTooltip()}, insertion);
        // The attributes are applied even when the cell failed. Host and cell are pushed by now,
        // so the end handler finds its scope either way.
        return ApplyLightWidgetAttributes(*widget, attributes, interactive) && cell;
    }
    // The OpenGL host comes with the OpenGL widgets; until then such an element gets a plain host.
    auto* adapter = new GUI::CLightWidgetAdapter(widget, owned);
    // The adapter is handed to the skin here because AttachAdapterWidget does not do it;
    // AttachWidget does the same for its own widgets.
    m_skinUI.AddWidget(adapter);
    const bool applied = ApplyNativeWidgetAttributes(*adapter, attributes, interactive);
    return AttachAdapterWidget(adapter, widget, attributes, autoSize, widthFromWidget, heightFromWidget, true, true) &&
           applied;
}

bool CSkinUIElementsHandler::AttachAdapterWidget(GUI::IWidget* widget, GUI::ILightWidget* inner,
                                                 const Attributes& attributes, bool autoSize, bool widthFromWidget,
                                                 bool heightFromWidget, bool attachToParent, bool cellFlag)
{
    (void)cellFlag;
    const bool cell =
        CreateWidgetLayoutCell(*widget, attributes, autoSize, widthFromWidget, heightFromWidget) != nullptr;
    // Must come before PushHost: the command takes its parent from the current host, which after
    // the push would be the widget itself.
    if (attachToParent && widget->GetParent() == nullptr)
        AddOpenWidgetCommand(*widget);
    // A native host starts a sibling order of its own, hence the empty insertion record.
    PushHost({GetCurrentWindow(), widget, inner, nullptr}, CInsertionRecord());
    return cell;
}

bool CSkinUIElementsHandler::AttachWidget(GUI::IWidget* widget, const Attributes& attributes, bool autoSize,
                                          bool widthFromWidget, bool heightFromWidget, bool attachToParent,
                                          bool cellFlag)
{
    // A widget that already has a parent is not given to the skin, and AttachAdapterWidget adds no
    // open command for it.
    if (attachToParent && widget->GetParent() == nullptr)
        m_skinUI.AddWidget(widget);
    return AttachAdapterWidget(widget, nullptr, attributes, autoSize, widthFromWidget, heightFromWidget, attachToParent,
                               cellFlag);
}

// Queues the creation of the widget and does not perform it. Nothing is queued for a template
// item, without a list, or for a widget that lacks IChildCreate.
void CSkinUIElementsHandler::AddOpenWidgetCommand(GUI::IWidget& widget)
{
    ISkinWidgetOpenList* list = GetCurrentOpenList();
    if (IsTemplateItem() || list == nullptr)
        return;
    auto* create = dynamic_cast<GUI::IChildCreate*>(&widget);
    if (create == nullptr)
        return;
    // The last native sibling goes into the command as well, so that the order of the widgets can
    // follow the document.
    GUI::IWidget* previous = GetCurrentInsertionRecord().lastWidget;
    // The closest kind of parent wins: light widget, then native widget, then window. With none of
    // them no command is added.
    if (GUI::ILightWidget* light = GetCurrentLightParent())
        list->AddCommand(new TOpenWidgetCommand<GUI::ILightWidget>(widget, *create, light, previous));
    else if (GUI::IWidget* parent = GetCurrentWidgetParent())
        list->AddCommand(new TOpenWidgetCommand<GUI::IWidget>(widget, *create, parent, previous));
    else if (GUI::IWindow* window = GetCurrentWindow())
        list->AddCommand(new TOpenWidgetCommand<GUI::IWindow>(widget, *create, window, previous));
}

void CSkinUIElementsHandler::AddOpenWindowCommand(GUI::IWindow& window)
{
    if (auto* create = dynamic_cast<GUI::IChildCreate*>(&window))
        AddOpenChildCommand(*create);
}

// Chooses the parent as AddOpenWidgetCommand does, but passes no previous sibling.
void CSkinUIElementsHandler::AddOpenChildCommand(GUI::IChildCreate& create)
{
    ISkinWidgetOpenList* list = GetCurrentOpenList();
    if (IsTemplateItem() || list == nullptr)
        return;
    if (GUI::ILightWidget* light = GetCurrentLightParent())
        list->AddCommand(new TOpenWindowCommand<GUI::ILightWidget>(create, light));
    else if (GUI::IWidget* parent = GetCurrentWidgetParent())
        list->AddCommand(new TOpenWindowCommand<GUI::IWidget>(create, parent));
    else if (GUI::IWindow* owner = GetCurrentWindow())
        list->AddCommand(new TOpenWindowCommand<GUI::IWindow>(create, owner));
}

bool CSkinUIElementsHandler::SetCurrentTooltip(void* tooltip)
{
    // With no host opened by this load, the current one is the base host, whose tooltip is not to
    // be changed from here.
    if (m_hosts.empty())
        return false;
    m_hosts.back().tooltip = tooltip;
    return true;
}

void CSkinUIElementsHandler::PushTextAttributes(const Attributes& attributes, bool topLevel)
{
    // Set to 1 first, so that the factor of an earlier element does not carry over. It must be
    // final before PIXEL_SCALE_FACTOR is set, as GetScaleFactor multiplies it in.
    m_scaling = 1.0;
    m_parser->GetNumberOrFormulaAttribute(attributes, "scaling", m_scaling);
    m_parser->SetVariable("PIXEL_SCALE_FACTOR", FormatScale(GetScaleFactor()).c_str());

    CTextAttributes text = GetCurrentFont();
    // An inherited size already contains the outer scales, so only this element's factor is
    // applied to it. A top-level font starts from the default and takes the whole factor: in a
    // skin at 2 with scaling 1.5 and no cell around, size 10 becomes 30, and a child with scaling
    // 1.5 makes that 45.
    double fontScale = m_scaling;
    if (topLevel) {
        text.font.Assign(Graphics::GetDefaultFontDescription());
        text.font.SetWeight(400);
        fontScale = GetScaleFactor();
    }
    // Sizes are rounded to whole numbers, halves away from zero: 11 at 1.5 is 16.5 and becomes 17.
    // A zero or negative factor leaves the size alone.
    if (fontScale != 1.0 && fontScale > 0.0)
        text.font.SetSize(static_cast<int>(std::lround(text.font.GetSize() * fontScale)), text.font.GetSizeUnit());
    // Runs after the scaling, so a size that the reader sets is not multiplied here again.
    if (m_fontAttributesReader)
        m_fontAttributesReader(text, attributes);
    m_fonts.push_back(text);

    Core::CColor color = topLevel ? GUI::GetSystemColorOfKind(0) : GetCurrentTextColor();
    m_textColors.push_back(attributes.GetColorValue("text_color", color));

    double escapement = GetCurrentFontEscapement();
    m_parser->ReadDoubleAttribute(attributes, "font_escapement", escapement);
    // Each call adds exactly one entry to all three text stacks, whatever the attributes hold,
    // because PopTextAttributes takes one from each.
    m_escapements.push_back(escapement);
}

void CSkinUIElementsHandler::PushTable(Layout::CTableLayoutCell* table)
{
    m_tables.push_back(table);
}

void CSkinUIElementsHandler::PushOpenList(ISkinWidgetOpenList* list)
{
    m_openLists.push_back(list);
}

// The commands wait for Build, which runs them in the order they were added, after the model is
// built.
void CSkinUIElementsHandler::AddPostOpenCommand(Core::TIReturnCommand<bool>* command)
{
    m_postOpenCommands.emplace_back(command);
}

// ---- pops and end handlers --------------------------------------------------------------------------------

void CSkinUIElementsHandler::PopTextAttributes()
{
    PopIfAny(m_fonts);
    PopIfAny(m_escapements);
    PopIfAny(m_textColors);
}

void CSkinUIElementsHandler::PopCellScope()
{
    PopTextAttributes();
    PopIfAny(m_cells);
}

void CSkinUIElementsHandler::PopOpenList()
{
    PopIfAny(m_openLists);
}

// Closes the innermost host and records in the surrounding one what the next sibling has to
// follow. Say light widget B closes inside light widget A, both in native widget W: the last
// native widget noted in B's record passes to A's record, and B becomes the last light child
// there.
void CSkinUIElementsHandler::PopWidgetHost()
{
    if (m_hosts.empty())
        return;
    const CHostRecord closed = m_hosts.back();
    m_hosts.pop_back();
    CInsertionRecord inner;
    if (!m_insertions.empty()) {
        inner = m_insertions.back();
        m_insertions.pop_back();
    }
    // For a collection item the record from SetBaseState remains here, so the position moves on
    // even when its outermost widget closes. In a skin without a base state nothing remains to be
    // updated. A host without a native widget leaves the outer record as it was.
    if (m_insertions.empty() || closed.widgetParent == nullptr)
        return;
    CInsertionRecord& outer = m_insertions.back();
    CHostRecord& next = m_hosts.empty() ? m_base.host : m_hosts.back();
    // A different native widget means that the closed one was itself a native child and is now the
    // last. The same one means that a light child closed, and native widgets noted inside it count
    // in the outer order too.
    if (closed.widgetParent != next.widgetParent)
        outer.lastWidget = closed.widgetParent;
    else if (inner.lastWidget != nullptr)
        outer.lastWidget = inner.lastWidget;
    if (closed.lightParent != nullptr) {
        if (closed.lightParent != next.lightParent)
            outer.lastLightWidget = closed.lightParent;
        // A tooltip made inside a light child serves the whole native host.
        if (closed.tooltip != nullptr && !m_hosts.empty() && next.widgetParent == closed.widgetParent)
            next.tooltip = closed.tooltip;
    }
}

bool CSkinUIElementsHandler::EndLayoutCell()
{
    PopCellScope();
    return true;
}

bool CSkinUIElementsHandler::EndTable()
{
    PopIfAny(m_tables);
    PopCellScope();
    return true;
}

bool CSkinUIElementsHandler::EndTableRow()
{
    // A row has text attributes but no cell of its own; popping a cell here would take the
    // table's.
    PopTextAttributes();
    return true;
}

// Undoes what AttachWidget or AttachLightWidget pushed, one host with its insertion record and one
// cell, and the text attributes of the element.
bool CSkinUIElementsHandler::EndWidget()
{
    PopWidgetHost();
    PopCellScope();
    return true;
}

// Takes off two host scopes and two cell scopes, so the start of a window has to push two of each,
// with their text attributes, and one open list unless the item is a template.
bool CSkinUIElementsHandler::EndWindow()
{
    if (!IsTemplateItem())
        PopOpenList();
    PopWidgetHost();
    PopCellScope();
    PopWidgetHost();
    PopCellScope();
    return true;
}

// ---- the skin scope ---------------------------------------------------------------------------------------

bool CSkinUIElementsHandler::BeginSkinScope(const Attributes& attributes, bool templateItem)
{
    const bool result = m_modelFactory.InitModel(attributes, templateItem);
    m_skinUI.GetOpenList().SetEnabled(false);
    // From here on open commands go to this skin's own list and not to the one in m_base. Build
    // takes the list off again.
    if (!templateItem)
        PushOpenList(&m_skinUI.GetOpenList());
    if (m_rootSkinUI != nullptr)
        m_skinUI.SetRefreshPriority(m_rootSkinUI->GetRefreshPriority());
    return result;
}

bool CSkinUIElementsHandler::Build()
{
    m_hostingWidget = nullptr;
    // A failed model does not end the build: the steps below still run, so that the commands and
    // the open list are cleared away.
    bool result = m_modelFactory.BuildModel();
    const bool templateItem = IsTemplateItem();
    if (!templateItem) {
        if (m_base.cell != nullptr)
            m_base.cell->UpdateVisibility();
        for (Layout::ILayoutCell* cell : m_rootCells)
            cell->UpdateVisibility();
    }
    m_modelFactory.Log(Core::IMessageLog::Information, "Executing Post Open Commands");
    // Execute stands before the && so that every command runs, even after one has failed.
    for (auto& command : m_postOpenCommands)
        result = command->Execute() && result;
    m_postOpenCommands.clear();
    // Layout is switched on only after the post-open commands, so that what they change is laid
    // out together with the rest.
    if (!templateItem) {
        // BuildItem sets the flag to false for collection items. Otherwise ten items would lay out
        // the same enclosing cell ten times.
        if (m_base.cell != nullptr)
            m_base.cell->SetAutoLayout(m_layoutEnabledAtBuild, true);
        for (Layout::ILayoutCell* cell : m_rootCells)
            if (cell != m_base.cell)
                cell->SetAutoLayout(true, true);
        m_rootCells.clear();
        PopOpenList();
    }
    m_modelFactory.Log(Core::IMessageLog::Information, "Building widgets...");
    // Links the skin's own list to the one of its surroundings, which this load's commands have
    // bypassed so far.
    if (!templateItem)
        m_skinUI.SetParentOpenList(m_base.openList);
    return result;
}

} // namespace Tessik::AppEngine
