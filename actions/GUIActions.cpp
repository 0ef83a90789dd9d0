// The message box and the two opening actions. Openings go to a program as an argument vector, and only
// links of the schemes a desktop opens harmlessly are passed on.
#include "actions/GUIActions.h"

#include "actions/CopyPasteActions.h"
#include "actions/DialogActions.h"
#include "actions/LoadURLAction.h"
#include "actions/ObjectFileActions.h"
#include "actions/PCAnalyzeAction.h"

#include "actions/ActionTexts.h"
#include "core/CStringUtils.h"
#include "core/FilePath.h"
#include "core/FileSystem.h"
#include "datamodel/CaptureObjectIds.h"
#include "platform/kernel/ShellOpen.h"
#include "platform/win/MessageBox.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelFactory.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Tessik::AppEngine::GUIActions {

using DataModel::Objects::IConstAction;
using DataModel::Objects::TICaptureParam;
using DataModel::Objects::TIConstCaptureParam;
using DataModel::Objects::TIConstCaptureString;

namespace {

// The scheme of a link ("http" of "http://x"), empty for a plain path.
std::string SchemeOf(const std::string& text)
{
    // A scheme starts with a letter, so "/a:b" and "./x" are paths at once. The cast matters
    // because a negative char is undefined input for isalpha.
    if (text.empty() || std::isalpha(static_cast<unsigned char>(text[0])) == 0)
        return "";
    for (size_t i = 1; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The first colon ends the scheme: "mailto:x" gives "mailto", and "C:/x" gives "C", which
        // IsOpenableLink refuses.
        if (c == ':')
            return text.substr(0, i);
        // Stops at the slash of "a/b:c", so a colon further along a path does not make a scheme.
        if (std::isalnum(c) == 0 && c != '+' && c != '-' && c != '.')
            return "";
    }
    return "";
}

// A relative path made absolute against the first root that holds it; -1 keeps no preference.
std::string Resolved(const std::string& path, System::CRootPaths& roots, int preferred)
{
    Core::CCharString text(NormalizedPath(path).c_str());
    // ResolvePath works on the text in place; what it leaves there is the result.
    roots.ResolvePath(text, true, preferred);
    return text.GetCString();
}

} // namespace

bool IsOpenableLink(const char* text)
{
    // Null and empty text are refused here, so a caller that accepts an empty link has to test for
    // it first, as COpenURLAction::Execute does.
    if (Core::StrIsEmpty(text))
        return false;
    std::string scheme = SchemeOf(text);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme.empty() || scheme == "http" || scheme == "https" || scheme == "file";
}

bool OpenWithDesktop(const char* path, const char* application)
{
    return Platform::ShellOpen(path, application, false);
}

// ---- OpenUrl ----------------------------------------------------------------------------------------------

COpenURLAction::COpenURLAction(const Containers::IConstNamedAttributes& attributes, Opener opener)
    : m_url(TextOf(attributes, "url")), m_application(TextOf(attributes, "application")),
      m_urlStringId(TextOf(attributes, "url_string_id")),
      m_applicationStringId(TextOf(attributes, "application_string_id")),
      m_rootIndexParamId(TextOf(attributes, "root_path_index_param_id")), m_opener(opener)
{
    // The semicolon is the separator, so one attribute can name several root folders.
    m_roots.AddPaths(attributes.GetValue("root_path"), ';');
}

bool COpenURLAction::Bind(IAppModelConnect& connection)
{
    // The lookups need this flag, but it does not decide the result: Execute tests each pointer
    // and otherwise works from the literal attributes.
    bool found = true;
    m_urlString =
        FindTypedObjectIfNamed<TIConstCaptureString>(connection, m_urlStringId.c_str(), m_log, "string", found);
    m_applicationString =
        FindTypedObjectIfNamed<TIConstCaptureString>(connection, m_applicationStringId.c_str(), m_log, "string", found);
    m_rootIndexParam =
        FindTypedObjectIfNamed<TIConstCaptureParam>(connection, m_rootIndexParamId.c_str(), m_log, "parameter", found);
    return true;
}

void COpenURLAction::Unbind()
{
    m_urlString = nullptr;
    m_applicationString = nullptr;
    m_rootIndexParam = nullptr;
}

void COpenURLAction::Execute()
{
    // The bound string is read at each execution and overwrites the attribute's text, so after an
    // Unbind m_url still holds the last value read.
    if (m_urlString != nullptr)
        m_url = m_urlString->GetValue();
    if (m_applicationString != nullptr)
        m_application = m_applicationString->GetValue();
    // An application without a link is enough to go on; only when both are empty is there nothing
    // to start.
    if (m_url.empty() && m_application.empty())
        return;
    const std::string application = m_application.empty() ? "" : NormalizedPath(m_application);
    std::string url = m_url;
    // A link keeps its text: only a path is looked up under the root folders.
    if (!m_roots.IsEmpty() && SchemeOf(url).empty()) {
        // The parameter is cut towards zero to get a root index: 1.9 prefers root 1.
        const int preferred =
            m_rootIndexParam != nullptr ? static_cast<int>(std::trunc(m_rootIndexParam->GetValue())) : -1;
        url = Resolved(url, m_roots, preferred);
    }
    // Tested after the lookup, so the text that is checked is the text the opener receives. An
    // empty link passes, for an application started alone.
    if (!url.empty() && !IsOpenableLink(url.c_str()))
        return;
    // The opener expects null, not an empty text, when no application is given.
    if (m_opener != nullptr)
        m_opener(url.c_str(), application.empty() ? nullptr : application.c_str());
}

// ---- OpenDirectory ----------------------------------------------------------------------------------------

COpenDirectoryAction::COpenDirectoryAction(const Containers::IConstNamedAttributes& attributes, Opener opener)
    : m_url(TextOf(attributes, "url")), m_urlStringId(TextOf(attributes, "url_string_id")), m_opener(opener)
{
    m_roots.AddPaths(attributes.GetValue("root_path"), ';');
}

bool COpenDirectoryAction::Bind(IAppModelConnect& connection)
{
    bool found = true;
    m_urlString =
        FindTypedObjectIfNamed<TIConstCaptureString>(connection, m_urlStringId.c_str(), m_log, "string", found);
    return true;
}

void COpenDirectoryAction::Execute()
{
    if (m_urlString != nullptr)
        m_url = m_urlString->GetValue();
    // Normalized before the tests below, which look for an absolute path and for forward slashes.
    std::string path = NormalizedPath(m_url);
    if (!m_roots.IsEmpty() && !System::CFilePath(path.c_str()).IsAbsolute())
        path = Resolved(path, m_roots, -1);
    if (path.empty() || !IsOpenableLink(path.c_str()))
        return;
    // Whatever is not an existing folder is cut at its last slash, a path that does not exist
    // included: "/a/b.txt" opens "/a".
    if (!System::FolderExists(path.c_str())) {
        // A file opens the folder that holds it.
        const size_t slash = path.find_last_of('/');
        // A bare name has no folder part to fall back on, so nothing is opened.
        if (slash == std::string::npos)
            return;
        // For "/x" the slash is at 0, and cutting there would leave an empty path instead of the
        // root.
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
    if (m_opener != nullptr)
        m_opener(path.c_str(), nullptr);
}

// ---- DisplayMessageBox ------------------------------------------------------------------------------------

CShowMessageBoxAction::CShowMessageBoxAction(const Containers::IConstNamedAttributes& attributes)
    : m_title(TextOf(attributes, "title")), m_message(TextOf(attributes, "message")),
      m_resultParamId(TextOf(attributes, "result_param_id")),
      m_timeout(attributes.GetValue("timeout") != nullptr ? std::atoi(attributes.GetValue("timeout")) : -1)
{
    // Action ids are read for all four slots, but labels count only without a gap: with "button0"
    // and "button2" given, m_buttonCount stays at 1 and the second label is ignored.
    for (int i = 0; i < kMaxButtons; ++i) {
        const std::string name = "button" + std::to_string(i);
        m_buttonActionIds[i] = TextOf(attributes, (name + "_action_id").c_str());
        if (m_buttonCount == i && attributes.GetValue(name.c_str()) != nullptr)
            m_buttons[m_buttonCount++] = TextOf(attributes, name.c_str());
        // Not checked against the number of buttons. An index past it is still written to the
        // result parameter, but runs nothing, because Bind leaves its action null.
        if (attributes.IsValueEqual("close_button", name.c_str()))
            m_closeButton = i;
    }
    // The position in this table becomes m_style, which Show uses as an index into its icons, so
    // both tables must keep the same order. An unknown style leaves the default 1, "info".
    const char* styles[] = {"none", "info", "error", "warning"};
    for (int i = 0; i < 4; ++i)
        if (attributes.IsValueEqual("style", styles[i]))
            m_style = i;
}

bool CShowMessageBoxAction::Bind(IAppModelConnect& connection)
{
    // Clears every slot first, as the loop below fills only those of existing buttons.
    Unbind();
    bool found = true;
    for (int i = 0; i < m_buttonCount; ++i)
        m_buttonActions[i] =
            FindTypedObjectIfNamed<IConstAction>(connection, m_buttonActionIds[i].c_str(), m_log, "action", found);
    m_resultParam =
        FindTypedObjectIfNamed<TICaptureParam>(connection, m_resultParamId.c_str(), m_log, "writable parameter", found);
    // Unlike the two opening actions, this one passes on the flag its lookups share.
    return found;
}

void CShowMessageBoxAction::Unbind()
{
    for (IConstAction*& action : m_buttonActions)
        action = nullptr;
    m_resultParam = nullptr;
}

int CShowMessageBoxAction::Show() const
{
    const Win::UINT icons[] = {0, Win::MB_ICONINFORMATION, Win::MB_ICONERROR, Win::MB_ICONWARNING};
    Win::IMessageBoxProvider* boxes = Win::GetMessageBoxProvider();
    // Without labels or a time limit the standard OK box is enough; its answer is not examined and
    // counts as 0.
    if (m_buttonCount == 0 && m_timeout <= 0) {
        boxes->ShowMessageBox(nullptr, m_message.c_str(), m_title.c_str(), Win::MB_OK | icons[m_style]);
        return 0;
    }
    // The labels travel as one text with a line break between them, such as "Yes\nNo". A box that
    // only has a time limit gets a single "OK".
    std::string labels = m_buttonCount == 0 ? "OK" : "";
    for (int i = 0; i < m_buttonCount; ++i)
        labels += (i > 0 ? "\n" : "") + m_buttons[i];
    // Seconds become milliseconds in 64 bits and are capped: 5 gives 5000, while 3000000 would
    // give 3000000000, more than an int holds. 0 stands for no limit.
    const int timeoutMs = m_timeout > 0 ? static_cast<int>(std::min<long long>(m_timeout * 1000LL, INT32_MAX)) : 0;
    const int answer =
        boxes->ShowTimedCustomMessageBox(nullptr, m_message.c_str(), m_title.c_str(),
                                         Win::MB_CUSTOMBUTTONS | icons[m_style], labels.c_str(), 1, timeoutMs);
    // Tested before the lone OK case, so that running out of time gives -1 there too.
    if (answer == Win::IDTIMEOUT)
        return -1;
    // The lone OK box answers 0 however it is closed.
    if (m_buttonCount == 0)
        return 0;
    // Answers count up from IDCUSTOM1, so the second button gives 1. Anything outside the labels
    // shown is treated as closed without a button.
    const int index = answer - Win::IDCUSTOM1;
    return index >= 0 && index < m_buttonCount ? index : -1;
}

void CShowMessageBoxAction::Execute()
{
    int result = Show();
    // A box closed or timed out acts as the close button; without one the result stays -1, which
    // is still written to the parameter.
    if (result < 0)
        result = m_closeButton;
    // Written before the action runs, so that the action can already read the choice.
    if (m_resultParam != nullptr)
        SetInCapture(*m_resultParam, result);
    // The range test keeps -1 from being used as an index.
    if (result >= 0 && result < kMaxButtons && m_buttonActions[result] != nullptr)
        m_buttonActions[result]->Execute();
}

void RegisterGUIActionTypes(CSkinModelFactory& factory, Opener opener)
{
    // Only the two opening types receive the opener; the dialogs and the message box do not start
    // programs through it.
    factory.AddBuiltInActionFactory("DisplayFileOpenDialog", new CLaunchFileOpenDialogActionFactory(), true);
    factory.AddBuiltInActionFactory("DisplayFileSaveDialog", new CLaunchFileSaveDialogActionFactory(), true);
    factory.AddBuiltInActionFactory("DisplayFolderSelectDialog", new CLaunchFolderSelectDialogActionFactory(), true);
    factory.AddBuiltInActionFactory("DisplayMessageBox", new CShowMessageBoxActionFactory(), true);
    factory.AddBuiltInActionFactory("OpenUrl", new COpenURLActionFactory(opener), true);
    factory.AddBuiltInActionFactory("OpenDirectory", new COpenDirectoryActionFactory(opener), true);
    RegisterObjectFileActionTypes(factory);
    RegisterCopyPasteActionTypes(factory);
}

void InstallModelActionTypes()
{
    CSkinModelFactory::AddBuiltInTypesHook(&ModelActions::RegisterModelActionTypes);
    CSkinModelFactory::AddBuiltInTypesHook(&ModelActions::RegisterLoadURLType);
}

} // namespace Tessik::AppEngine::GUIActions
