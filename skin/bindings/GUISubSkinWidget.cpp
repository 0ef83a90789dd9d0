/*
 * Loads one skin inside another, from a file or from inline text, and swaps it when its source
 * changes. Requests arrive through LoadAfterBuild, RequestReload or SetLoadEnabled and end in
 * DoLoad, which saves the values, unloads, and has LoadSubSkin run a pre-pass, expose the parent
 * objects the skin uses and run the main pass. While loading is disabled the request is held with
 * its state; while the skin is live it is posted to the invoker. Timers, invoker and context come
 * from the parent's model, whose enabled state the sub-skin follows.
 */
#include "skin/bindings/GUISubSkinWidget.h"

#include "core/MessageLog.h"
#include "core/ThreadInvoker.h"
#include "gui/layout/LayoutCell.h"
#include "platform/kernel/FileSystem.h"
#include "skin/parser/SkinModelExposure.h"

#include <algorithm>
#include <filesystem>

namespace Tessik::AppEngine {

// The pointer is plain, not atomic, so clearing it in the destructor and running a queued reload
// must happen on the same thread.
struct CGUISubSkinLightWidget::CToken
{
    CGUISubSkinLightWidget* widget;
};

// A reload posted to the skin's invoker, which owns it; it forgets the widget when the widget goes.
class CGUISubSkinLightWidget::CReloadCommand : public virtual Core::ICommand
{
public:
    // The state is copied because the command runs later, when the caller's state may be gone.
    // Null stays null, which tells DoLoad to keep the current values.
    CReloadCommand(std::shared_ptr<CToken> token, const CModelState* state)
        : m_token(std::move(token)), m_state(state != nullptr ? new CModelState(*state) : nullptr)
    {
    }
    void Execute() override
    {
        // The command carries only the state; the source is read when it runs. Two requests queued
        // in a row therefore both load the latest source.
        if (m_token->widget != nullptr)
            m_token->widget->RunRequest(m_state.get());
    }

private:
    std::shared_ptr<CToken> m_token;
    std::unique_ptr<CModelState> m_state;
};

CGUISubSkinLightWidget::CGUISubSkinLightWidget(ISkinUI& parent, GUI::IResourcesManager* resources,
                                               const CSkinUIElementsHandler::CHandlerState& inherited,
                                               CPreprocessorState* preprocessor, const CSkinUIVocabulary& vocabulary)
    : m_parent(parent), m_resources(resources), m_inherited(inherited), m_preprocessor(preprocessor),
      m_vocabulary(vocabulary), m_skinData(parent.GetModel().GetTimerProvider(), parent.GetModel().GetThreadInvoker(),
                                           &parent, parent.GetModel().GetContext(), &m_log),
      m_token(std::make_shared<CToken>(CToken{this}))
{
    SetInheritedState(inherited);
    m_parent.GetModel().GetEnableChangedEvent().AddListener(&m_parentEnableRelay);
    m_skinData.SetScale(parent.GetScaleFactor());
    m_skinData.SetSystemScale(parent.GetSystemScale());
}

CGUISubSkinLightWidget::~CGUISubSkinLightWidget()
{
    m_token->widget = nullptr;
    m_parent.GetModel().GetEnableChangedEvent().RemoveListener(&m_parentEnableRelay);
    Unload();
}

void CGUISubSkinLightWidget::SetInheritedState(const CSkinUIElementsHandler::CHandlerState& inherited)
{
    // Where this widget stands: a skin that loads attaches it there, unless it is that place itself already.
    m_inherited = inherited;
    m_inherited.insertion = CSkinUIElementsHandler::CInsertionRecord();
}

// Lets RequestReload treat "sub\a.xml" and "sub/a.xml" as the same file. Null becomes an empty
// string; letter case is left as it is.
std::string CGUISubSkinLightWidget::NormalisePath(const char* path)
{
    std::string text = path != nullptr ? path : "";
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Only stores the source; nothing is loaded here. Each kind has its own slot, so setting inner
// text leaves the file path in place, and a kind other than kInnerText counts as a file.
void CGUISubSkinLightWidget::SetSource(const char* text, int kind)
{
    m_sourceKind = kind == kInnerText ? kInnerText : kFile;
    m_sources[m_sourceKind] = text != nullptr ? text : "";
}

// With the parser in "/skins/main", "sub\a.xml" becomes "/skins/main/sub/a.xml", while
// "/sub/a.xml" is returned as it is. Without a parser or a current folder the path is only
// normalised, so the result depends on MakeLoader having run.
std::string CGUISubSkinLightWidget::Resolve(const std::string& path) const
{
    const std::string normalised = NormalisePath(path.c_str());
    if (normalised.empty() || normalised.front() == '/' || m_parser == nullptr)
        return normalised;
    std::string folder = NormalisePath(m_parser->GetCurrentFolder());
    if (folder.empty())
        return normalised;
    if (folder.back() != '/')
        folder += '/';
    const std::string joined = folder + normalised;
    if (joined.front() == '/')
        return joined;
    // Under a relative skin folder: the parser would take a relative result against that folder once more.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(joined, error);
    return error ? joined : absolute.string();
}

void CGUISubSkinLightWidget::MakeLoader(Core::IMessageLog& log)
{
    // The factory holds a pointer to the parser, so it goes before the parser is replaced.
    m_factory.reset();
    m_parser = std::make_unique<CSkinParser>(log);
    if (m_preprocessor != nullptr)
        m_parser->ImportPreprocessorState(*m_preprocessor);
    if (!m_rootPath.empty()) {
        // The root folder, taken against the folder of the document that names the sub-skin.
        const std::string root = Resolve(m_rootPath);
        m_parser->SetCurrentFolder(root.c_str());
    }
    m_factory = std::make_unique<CSkinUIFactory>(&log, m_parser.get(), *this, m_resources, nullptr, m_vocabulary);
    CSkinUIElementsHandler& handler = m_factory->GetElementsHandler();
    RegisterActionFactories(m_actionTypes, handler.GetModelFactory());
    // The base state places the sub-skin's elements where this widget stands in the parent, so it
    // has to be set before a parse.
    handler.SetBaseState(m_inherited);
}

// Runs only the first pass and reports to the caller's log. DoLoad does not continue from it: it
// unloads and makes a new loader. An empty source succeeds with nothing parsed.
bool CGUISubSkinLightWidget::PrePass(const char* text, int kind, Core::IMessageLog& log)
{
    Unload();
    m_sourceKind = kind == kInnerText ? kInnerText : kFile;
    m_sources[m_sourceKind] = text != nullptr ? text : "";
    if (m_sources[m_sourceKind].empty())
        return true;
    MakeLoader(log);
    if (m_sourceKind == kInnerText)
        return m_factory->PreParseSkinString(m_sources[kInnerText].c_str());
    return m_factory->PreParseSkinFile(Resolve(m_sources[kFile]).c_str());
}

bool CGUISubSkinLightWidget::LoadAfterBuild()
{
    if (m_loaded)
        return true;
    // A load that is not allowed yet counts as a success and is remembered. If RequestReload
    // already holds a request, its state is left alone.
    if (!m_loadEnabled) {
        if (!m_holding) {
            m_holding = true;
            m_heldState.reset();
        }
        return true;
    }
    if (!m_holding)
        return DoLoad(nullptr);
    // The held request is taken out of the members before the load, so it cannot be used twice.
    m_holding = false;
    const std::unique_ptr<CModelState> state = std::move(m_heldState);
    return DoLoad(state.get());
}

void CGUISubSkinLightWidget::SetLoadEnabled(bool enabled)
{
    if (enabled == m_loadEnabled)
        return;
    m_loadEnabled = enabled;
    // Turning loading off unloads nothing, and turning it on loads only when a request was held
    // meanwhile.
    if (!enabled || !m_holding)
        return;
    m_holding = false;
    const std::unique_ptr<CModelState> state = std::move(m_heldState);
    // A request that cannot be queued loads at once: dropping it would lose the source and its state.
    if ((!m_skinData.IsOpen() && !m_skinData.GetModel().IsEnabled()) || !Post(state.get()))
        DoLoad(state.get());
}

bool CGUISubSkinLightWidget::Post(const CModelState* state)
{
    System::IThreadInvoker* invoker = m_skinData.GetInvoker();
    if (invoker == nullptr)
        return false;
    return invoker->InvokeAsync(new CReloadCommand(m_token, state), true);
}

// A request for the source already set does nothing without a state, and with one it only puts the
// values into the loaded model. In other cases the new source is stored and then loaded at once,
// posted, or held. It loads at once when the skin is neither open nor enabled, or when it cannot
// be posted.
void CGUISubSkinLightWidget::RequestReload(const char* text, int kind, const CModelState* state)
{
    kind = kind == kInnerText ? kInnerText : kFile;
    const std::string source = text != nullptr ? text : "";
    const bool same = kind == kFile ? NormalisePath(source.c_str()) == NormalisePath(m_sources[kFile].c_str())
                                    : source == m_sources[kInnerText];
    if (kind == m_sourceKind && same) {
        if (state == nullptr)
            return;
        if (m_loaded) {
            CModelState copy(*state);
            m_skinData.GetModel().LoadState(copy);
            return;
        }
    }
    const bool kindChanged = kind != m_sourceKind;
    m_sourceKind = kind;
    m_sources[kind] = source;
    // Until the new load has run, a repeated request with a state must not write into the old
    // model; with this flag off it is queued or held like a new one.
    m_loaded = false;
    if (!m_skinData.IsOpen() && !m_skinData.GetModel().IsEnabled() && m_loadEnabled) {
        DoLoad(state);
    } else if (m_loadEnabled) {
        if (!Post(state))
            DoLoad(state);
    } else {
        m_holding = true;
        // A later request replaces the held state, even with none, so only the latest one is
        // loaded.
        m_heldState.reset(state != nullptr ? new CModelState(*state) : nullptr);
    }
    // Going from a file to inner text fires both events, since both properties change; going from
    // one file to another fires only the source event.
    if (kindChanged || kind == kFile)
        m_sourceChanged.Notify();
    if (kindChanged || kind == kInnerText)
        m_innerTextChanged.Notify();
}

void CGUISubSkinLightWidget::RunRequest(const CModelState* state)
{
    if (m_acceptReloads)
        DoLoad(state);
}

void CGUISubSkinLightWidget::Report(const char* name)
{
    ReportLoading(m_log, nullptr, name);
}

bool CGUISubSkinLightWidget::DoLoad(const CModelState* given)
{
    // A reload without a state keeps the values the user set.
    CModelState current(m_skinData.GetModel().GetContext());
    if (given == nullptr && m_skinData.IsOpen())
        m_skinData.GetModel().SaveState(current, nullptr, false);
    // Copied before Unload clears the model, and kept for the whole call because the default
    // source may need the same values after a first failure.
    CModelState state(given != nullptr ? *given : current);
    // One layout of the parent cell after the swap, not one per removed and added widget.
    Layout::IGroupLayoutCell* cell = m_inherited.cell;
    const bool layout = cell != nullptr && cell->IsAutoLayout();
    if (cell != nullptr)
        cell->SetAutoLayout(false, false);
    Unload();
    // Restored without a layout before loading, because LoadSubSkin reads the cell's setting to
    // decide whether the new elements lay themselves out.
    if (cell != nullptr)
        cell->SetAutoLayout(layout, false);

    bool result = true;
    const std::string& source = m_sources[m_sourceKind];
    // An empty source skips the load and counts as loaded, which leaves the widget empty.
    if (!source.empty()) {
        const bool inner = m_sourceKind == kInnerText;
        const std::string name = inner ? std::string("innerTUIML") : NormalisePath(source.c_str());
        m_parent.AddCaptureSource(&m_skinData);
        bool exists = true;
        result = LoadSubSkin(source, m_sourceKind, &state, exists);
        const std::string loadedName = inner ? name : Resolve(source);
        // A missing file is not reported here, as the default source may replace it; a file that
        // exists but fails is.
        if (exists && (!result || m_log.GetMessagesCount(Core::IMessageLog::Error) > 0))
            Report(loadedName.c_str());
        m_log.Clear();
        // A failed file always tries the default source, inner text only when m_fallbackToDefault
        // is set.
        if (!result && (!inner || m_fallbackToDefault)) {
            result = false;
            if (!m_defaultSource.empty()) {
                Unload();
                // Unload has just removed the capture source, so it is added again for the second
                // attempt.
                m_parent.AddCaptureSource(&m_skinData);
                bool defaultExists = true;
                result = LoadSubSkin(m_defaultSource, kFile, &state, defaultExists);
                // Only when the first file was missing: otherwise its own report stands alone.
                if (!exists && (!result || m_log.GetMessagesCount(Core::IMessageLog::Error) > 0))
                    Report(Resolve(m_defaultSource).c_str());
                m_log.Clear();
            }
        }
        if (!result)
            Unload();
    }
    if (cell != nullptr)
        cell->SetAutoLayout(layout, true);
    m_loaded = result;
    return result;
}

// The order is fixed: the pre-pass collects the identifiers the skin uses, the matching parent
// objects are exposed, and only then does the main pass build elements that refer to them.
// fileExists turns false only when the pre-pass of a file fails and the path is not there, so that
// DoLoad can tell a missing file from a broken one.
bool CGUISubSkinLightWidget::LoadSubSkin(const std::string& text, int kind, CModelState* state, bool& fileExists)
{
    fileExists = true;
    MakeLoader(m_log);
    CSkinUIElementsHandler& handler = m_factory->GetElementsHandler();
    const bool parentLayout = m_inherited.cell != nullptr && m_inherited.cell->IsAutoLayout();
    handler.SetLayoutEnabledAtBuild(parentLayout);
    handler.GetModelFactory().SetEnableAfterBuild(m_parent.GetModel().IsEnabled());
    const bool file = kind == kFile;
    const std::string path = file ? Resolve(text) : text;
    // Taken before the pre-pass, so that the main pass can be put back in the same folder when a
    // root path is set.
    const std::string folder = m_parser->GetCurrentFolder() != nullptr ? m_parser->GetCurrentFolder() : "";

    if (!(file ? m_factory->PreParseSkinFile(path.c_str()) : m_factory->PreParseSkinString(path.c_str()))) {
        if (file)
            fileExists = Platform::PathExists(path.c_str());
        return false;
    }

    // The parent's objects the sub-skin uses, by reference; its own loaded state and liveness stay its own.
    CSkinModelExposure own(false);
    for (const char* pattern : {"window.loaded", "window.loaded.*", "alive", "alive.*"})
        own.ExposeObjects(pattern);
    CSkinModel& model = m_skinData.GetSkinModel();
    if (!model.ExposeModelExposedObjects(m_parent.GetModel(), &model.GetUsedIdentifiers(), &own))
        return false;

    // Imported again so that the main pass starts from the parent's definitions, as the pre-pass
    // did.
    if (m_preprocessor != nullptr)
        m_parser->ImportPreprocessorState(*m_preprocessor);
    if (!m_rootPath.empty())
        m_parser->SetCurrentFolder(folder.c_str());
    const bool result =
        file ? m_factory->ParseSkinFile(path.c_str(), state) : m_factory->ParseSkinString(path.c_str(), state);
    m_parser->Reset();
    m_factory->Reset();
    // The parent may be disabled at this point; the sub-skin then stays disabled until
    // FollowParentEnable passes the change on.
    model.Enable(m_parent.GetModel().IsEnabled());
    if (result)
        m_skinData.SetOpen(true);
    return result;
}

// The sources and inherited state are kept, so the same skin can be loaded again. The widget
// leaves its parent only if that is still the one in m_inherited.host; a parent set elsewhere
// keeps it.
void CGUISubSkinLightWidget::Unload()
{
    // Cleared while the parent still listens: a gesture held in the sub-skin ends in the parent too.
    m_skinData.Clear();
    m_parent.RemoveCaptureSource(&m_skinData);
    // The load attached this widget to the place it was given; the next load attaches it again.
    if (GUI::ILightWidget* parent = GetParentWidget(); parent != nullptr && m_inherited.host.lightParent == parent)
        parent->RemoveChild(this);
    m_factory.reset();
    m_parser.reset();
    SetBackground(nullptr);
    m_loaded = false;
}

// After this, reloads already queued do nothing, because RunRequest checks m_acceptReloads. The
// widget itself stays attached to its parent widget.
void CGUISubSkinLightWidget::Disconnect()
{
    m_acceptReloads = false;
    m_skinData.Clear();
    m_parent.RemoveCaptureSource(&m_skinData);
}

void CGUISubSkinLightWidget::FollowParentEnable()
{
    m_skinData.GetModel().Enable(m_parent.GetModel().IsEnabled());
}

} // namespace Tessik::AppEngine
