// "Sequence" and "ScanDirectory". A threaded scan only reads copies made on the model thread and fills two
// record lists; the collections are written by the publication, which always runs on the model thread.
#include "skin/model/ModelActions.h"

#include "core/CStringUtils.h"
#include "core/FilePath.h"
#include "datamodel/CaptureObjectIds.h"
#include "serialization/NamedAttributes.h"
#include "serialization/SortedDirectoryWalker.h"
#include "skin/model/SkinModelBuildContext.h"
#include "skin/model/SkinModelLookups.h"
#include "skin/parser/SkinCollection.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace Tessik::AppEngine::ModelActions {

using DataModel::ICollection;
using DataModel::Objects::IConstAction;
using DataModel::Objects::TICaptureString;
using DataModel::Objects::TIConstCaptureString;

namespace {

// Switches of these two actions are on only for "true" and "1".
bool IsSwitchOn(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    return attributes.IsValueEqual(name, "true") || attributes.IsValueEqual(name, "1");
}

// A missing attribute becomes an empty text, since a std::string must not be built from null.
std::string TextOf(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

std::string Appended(const std::string& folder, const std::string& name)
{
    // An empty name leaves the folder exactly as given; ScanFolder relies on this for the root
    // itself, whose relative path is empty.
    if (name.empty())
        return folder;
    System::CFilePath path(folder.c_str());
    path.Append(name.c_str());
    return path.GetPath();
}

// Wildcards and the relative paths of files both pass through here, so they are compared in the
// same form.
std::string Normalized(const std::string& text)
{
    System::CFilePath path(text.c_str());
    path.Normalize();
    return path.GetPath();
}

// Takes over a new[] block: the text is copied into the result before held frees it. Null gives an
// empty text.
std::string Owned(char* text)
{
    const std::unique_ptr<char[]> held(text);
    return held != nullptr ? held.get() : "";
}

// A link is never followed into: a link back up the tree would make the walk endless.
bool IsLink(const std::string& path)
{
    std::error_code error;
    // The error_code overload does not throw on a failed query; such a path counts as no link.
    return std::filesystem::is_symlink(std::filesystem::path(path), error);
}

// Does nothing when the item has no object of this name or the object is no writable string, so a
// collection may leave out texts it does not need.
void SetItemText(DataModel::ICollectionItem& item, const char* name, const std::string& value)
{
    Runtime::IDynamicObject* object = item.GetObject(name);
    TICaptureString* text = object != nullptr ? Runtime::GetInterfaceOf<TICaptureString>(*object) : nullptr;
    if (text == nullptr)
        return;
    text->BeginCapture();
    text->SetValue(value.c_str());
    text->EndCapture();
}

} // namespace

// ---- Sequence ---------------------------------------------------------------------------------------------

void CSequenceAction::Execute()
{
    // A sequence that names itself, directly or through another sequence, runs once: running it again from
    // inside itself would never end.
    if (m_running.exchange(true))
        return;
    // Null entries stand for identifiers that Bind could not find; the other actions still run, in
    // list order.
    for (IConstAction* action : m_actions)
        if (action != nullptr)
            action->Execute();
    m_running = false;
}

// Starts from an empty list, so binding again does not double the actions. Each identifier is
// looked up even after one has failed, which lets one pass report all the missing ones.
bool CSequenceAction::Bind(IAppModelConnect& connection)
{
    m_actions.clear();
    bool result = true;
    ForEachListItem(m_actionIds.c_str(), [&](const char* id) {
        IConstAction* action = FindTypedObject<IConstAction>(connection, id, m_log, "action");
        result = result && action != nullptr;
        m_actions.push_back(action);
    });
    return result;
}

ICustomAction* CSequenceActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    const char* ids = attributes.GetValue("action_ids");
    // A sequence without identifiers is refused here; whether the identifiers name real actions
    // shows only in Bind.
    if (Core::StrIsEmpty(ids)) {
        if (m_log != nullptr)
            m_log->LogMessage(Core::IMessageLog::Error,
                              "cannot create action: action_ids attribute should be a valid list of actions "
                              "identifiers",
                              0);
        return nullptr;
    }
    return new CSequenceAction(ids);
}

// ---- ScanDirectory ----------------------------------------------------------------------------------------

CScanDirectoryAction::CScanDirectoryAction(const Containers::IConstNamedAttributes& attributes)
    : m_directoryStringId(TextOf(attributes, "directory_string_id")),
      m_wildcardsStringId(TextOf(attributes, "wildcards_string_id")), m_fileTypes(TextOf(attributes, "file_types")),
      m_filesCollectionId(TextOf(attributes, "files_collection_id")),
      m_dirsCollectionId(TextOf(attributes, "dirs_collection_id")),
      m_wildcards(Normalized(TextOf(attributes, "wildcards"))), m_recursive(IsSwitchOn(attributes, "recursive")),
      m_threaded(IsSwitchOn(attributes, "threaded")), m_keepExtensions(IsSwitchOn(attributes, "file_extensions")),
      m_scanCommand(this, &CScanDirectoryAction::RunScan), m_publishCommand(this, &CScanDirectoryAction::Publish)
{
    // One attribute can name several folders, separated by semicolons; Execute scans them all when
    // no directory is given.
    m_roots.AddPaths(attributes.GetValue("root_path"), ';');
}

CScanDirectoryAction::~CScanDirectoryAction()
{
    // The worker runs a command that is a member of this object, so it has to end before the
    // members are destroyed.
    Unbind();
}

bool CScanDirectoryAction::Bind(IAppModelConnect& connection)
{
    // Without a thread invoker m_invoker stays null, and Execute then scans inline even if
    // "threaded" is on.
    if (m_threaded && m_invoker == nullptr && connection.GetThreadInvoker() != nullptr)
        m_invoker = std::make_unique<System::CCancellableThreadInvoker>(connection.GetThreadInvoker());
    if (!m_wildcardsStringId.empty())
        m_wildcardsString =
            FindTypedObject<TIConstCaptureString>(connection, m_wildcardsStringId.c_str(), m_log, "string");
    if (!m_directoryStringId.empty())
        m_directoryString =
            FindTypedObject<TIConstCaptureString>(connection, m_directoryStringId.c_str(), m_log, "string");
    auto findCollection = [&](const std::string& id) -> ICollection* {
        if (id.empty())
            return nullptr;
        ICollection* collection = FindTypedObject<ICollection>(connection, id.c_str(), m_log, "collection");
        if (collection == nullptr)
            // Declares the item objects in the first pass, so that the collection's items get them.
            for (const char* suffix : {"[].name", "[].path", "[].relative_path", "[].absolute_path"})
                connection.GetObject((id + suffix).c_str());
        return collection;
    };
    m_files = findCollection(m_filesCollectionId);
    m_dirs = findCollection(m_dirsCollectionId);
    return m_files != nullptr;
}

void CScanDirectoryAction::Unbind()
{
    // The worker uses m_invoker to queue its publication, so the thread must have ended before the
    // invoker is released.
    StopScan();
    if (m_invoker != nullptr) {
        m_invoker->SetEnabled(false);
        m_invoker->CancelPending();
        m_invoker.reset();
    }
    m_directoryString = nullptr;
    m_wildcardsString = nullptr;
    m_files = nullptr;
    m_dirs = nullptr;
}

// The order matters: the flag makes the worker leave its loops, the wait lets it finish, and only
// then are pending publications cancelled. Cancelling before the wait could miss one that the
// worker queues at its very end.
void CScanDirectoryAction::StopScan()
{
    m_running = false;
    if (m_thread != nullptr) {
        m_thread->Wait(-1);
        m_thread.reset();
    }
    if (m_invoker != nullptr)
        m_invoker->CancelPending();
}

void CScanDirectoryAction::Execute()
{
    if (m_files == nullptr && m_dirs == nullptr)
        return;
    // A new run replaces the old one. This blocks until the worker has ended, after which settings
    // and record lists can be rewritten without a lock.
    StopScan();

    // A connected wildcards string replaces the text of the "wildcards" attribute and is read
    // again for each run.
    if (m_wildcardsString != nullptr) {
        const char* value = m_wildcardsString->GetValue();
        m_wildcards = Normalized(value != nullptr ? value : "");
    }
    m_settings = CScanSettings();
    // "*.*" leaves the pattern list empty, which MatchesWildcards takes as a match for everything,
    // names without a dot included.
    if (m_wildcards != "*.*")
        ForEachListItem(m_wildcards.c_str(), [&](const char* pattern) {
            if (*pattern != 0)
                m_settings.wildcards.emplace_back(pattern);
        });

    // The directory string is read here, on the model thread: the worker only sees the copy.
    const char* directory = m_directoryString != nullptr ? m_directoryString->GetValue() : nullptr;
    // A null directory means all roots, and so does an empty one if there are roots. An empty
    // directory without roots goes to the other branch and is resolved like any other path.
    if (directory == nullptr || (*directory == 0 && !m_roots.IsEmpty())) {
        for (int i = 0; i < m_roots.GetCount(); ++i)
            m_settings.folders.emplace_back(m_roots.GetPath(i));
    } else {
        Core::CCharString path(Normalized(directory).c_str());
        m_roots.ResolvePath(path, true, -1);
        m_settings.folders.emplace_back(path.GetCString());
    }

    m_fileRecords.clear();
    m_dirRecords.clear();
    // When both identifiers name one collection, folders join the files in one list, in the order
    // the walk finds them; without a folder collection they are not recorded.
    m_dirTarget = m_dirs == nullptr ? nullptr : (m_dirs == m_files ? &m_fileRecords : &m_dirRecords);
    // Must be set before the scan starts, since ScanFolder and RunScan take false as a request to
    // stop.
    m_running = true;
    if (m_threaded && m_invoker != nullptr) {
        m_thread = std::make_unique<System::CCommandThread>(&m_scanCommand, false, false);
        m_thread->Start(-1.0f);
    } else {
        RunScan();
    }
}

// Runs on the worker or inline, by the same condition that Execute used to choose.
void CScanDirectoryAction::RunScan()
{
    for (const std::string& folder : m_settings.folders)
        ScanFolder(folder, "", 0);
    // A stopped scan publishes nothing; its partial records stay until the next Execute clears
    // them.
    if (!m_running)
        return;
    if (m_threaded && m_invoker != nullptr)
        m_invoker->InvokeAsync(&m_publishCommand, false);
    else
        Publish();
}

// Depth 0 is the scanned folder. A folder at depth kMaxDepth is still listed, but its subfolders
// are not entered.
void CScanDirectoryAction::ScanFolder(const std::string& root, const std::string& relative, int depth)
{
    const std::string folder = Appended(root, relative);
    System::CSortedDirectoryWalker walker(folder.c_str(), System::CSortedDirectoryWalker::kSortByBaseName);
    // The flag is tested before each entry, so a stop takes effect in the middle of a folder and
    // at each level of the recursion.
    for (walker.GoToFirst(); !walker.IsEnd() && m_running; walker.GoToNext()) {
        const std::string name = walker.GetValue();
        if (name == "." || name == "..")
            continue;
        const std::string path = Appended(relative, name);
        if (walker.IsDirectory()) {
            // A folder is recorded before its contents. One that fails the wildcards is left out
            // of the list but still entered, because files below it may match.
            if (m_dirTarget != nullptr && MatchesWildcards(path.c_str()))
                m_dirTarget->push_back(CRecord{root, relative, name});
            if (m_recursive && depth < kMaxDepth && !IsLink(Appended(folder, name)))
                ScanFolder(root, path, depth + 1);
        } else if (MatchesWildcards(Normalized(path).c_str()) && MatchesFileTypes(name.c_str())) {
            m_fileRecords.push_back(CRecord{root, relative, name});
        }
    }
}

bool CScanDirectoryAction::MatchesWildcards(const char* relative) const
{
    if (m_settings.wildcards.empty())
        return true;
    for (const std::string& pattern : m_settings.wildcards)
        if (Core::StrMatchWildcard(relative, pattern.c_str(), false, 0))
            return true;
    return false;
}

bool CScanDirectoryAction::MatchesFileTypes(const char* name) const
{
    if (m_fileTypes.empty())
        return true;
    // Only the last extension counts: "a.tar.gz" is looked up as "*.gz", and a name without a dot
    // as "*", in the semicolon-separated list.
    const char* dot = std::strrchr(name, '.');
    const std::string word = std::string("*") + (dot != nullptr ? dot : "");
    return Core::StrContainsWord(word.c_str(), m_fileTypes.c_str(), ';');
}

void CScanDirectoryAction::Publish()
{
    // A shared collection is written once, from m_fileRecords, which then holds the folders too;
    // writing the empty m_dirRecords to it would only clear it for a moment.
    if (m_dirs != nullptr && m_dirs != m_files)
        PublishList(*m_dirs, m_dirRecords);
    if (m_files != nullptr)
        PublishList(*m_files, m_fileRecords);
}

void CScanDirectoryAction::PublishList(ICollection& collection, std::vector<CRecord>& records)
{
    // Sets the size once before filling, which also drops surplus items of an earlier, longer
    // result; no records empty the collection.
    collection.SetCount(static_cast<int>(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        FillItem(collection, static_cast<int>(i), records[i]);
    records.clear();
}

void CScanDirectoryAction::FillItem(ICollection& collection, int index, const CRecord& record)
{
    // Restores the size if the collection has become shorter since PublishList set it.
    if (collection.GetCount() <= index)
        collection.SetCount(index + 1);
    // Only skin collections give access to their items here; another kind gets the right count but
    // no texts.
    auto* items = dynamic_cast<CSkinCollectionBase*>(&collection);
    DataModel::ICollectionItem* item = items != nullptr ? items->GetItem(index) : nullptr;
    if (item == nullptr)
        return;
    // For relative folder "sub" and name "a.txt", "name" becomes "a", or "a.txt" with
    // file_extensions on, while "relative_path" always keeps the extension.
    SetItemText(*item, "name",
                m_keepExtensions ? record.name
                                 : Owned(System::CFilePath(record.name.c_str()).GetFileNameWithoutExtension()));
    SetItemText(*item, "relative_path", Appended(record.relative, record.name));
    const std::string absolute = Normalized(Appended(Appended(record.root, record.relative), record.name));
    SetItemText(*item, "absolute_path", absolute);
    // "path" starts as the absolute path and is then shortened against the root paths, not against
    // the folder that was scanned.
    Core::CCharString path(absolute.c_str());
    m_roots.MakeRelative(path);
    SetItemText(*item, "path", path.GetCString());
}

ICustomAction* CScanDirectoryActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    // Attributes are not checked here; a missing file collection shows when Bind returns false.
    return new CScanDirectoryAction(attributes);
}

} // namespace Tessik::AppEngine::ModelActions
