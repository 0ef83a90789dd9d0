// The action types every skin model has: "Sequence" runs other actions in turn, "ScanDirectory" lists folders
// into collections, inline or on a worker thread of its own.
#pragma once

#include "core/CancellableThreadInvoker.h"
#include "core/CharString.h"
#include "core/Command.h"
#include "core/RootPaths.h"
#include "core/Thread.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureString.h"
#include "datamodel/Collection.h"
#include "skin/model/CustomAction.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::AppEngine::ModelActions {

class CSequenceAction : public CBaseCustomAction
{
public:
    explicit CSequenceAction(const char* actionIds) : m_actionIds(actionIds) {}

    void Execute() override;
    // False when any identifier names no action; the list then keeps a null entry in its place.
    bool Bind(IAppModelConnect& connection) override;
    void Unbind() override { m_actions.clear(); }

    const std::vector<DataModel::Objects::IConstAction*>& GetActions() const { return m_actions; }

private:
    std::string m_actionIds;
    std::vector<DataModel::Objects::IConstAction*> m_actions;
    std::atomic<bool> m_running{false};
};

class CSequenceActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CSequenceActionFactory(); }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

class CScanDirectoryAction : public CBaseCustomAction
{
public:
    // Folders deeper than this below the scanned folder are not entered.
    static constexpr int kMaxDepth = 64;

    explicit CScanDirectoryAction(const Containers::IConstNamedAttributes& attributes);
    CScanDirectoryAction(const CScanDirectoryAction&) = delete;
    CScanDirectoryAction& operator=(const CScanDirectoryAction&) = delete;
    ~CScanDirectoryAction() override;

    void Execute() override;
    // True when the file collection was found.
    bool Bind(IAppModelConnect& connection) override;
    // Stops the scan and drops the publications still pending.
    void Unbind() override;

private:
    // One entry found: the root folder of the scan, the entry's folder relative to it, its name.
    struct CRecord
    {
        std::string root;
        std::string relative;
        std::string name;
    };

    // What one scan reads, copied on the model thread before it starts.
    struct CScanSettings
    {
        std::vector<std::string> folders;
        std::vector<std::string> wildcards;
    };

    void StopScan();
    void RunScan();
    void ScanFolder(const std::string& root, const std::string& relative, int depth);
    bool MatchesWildcards(const char* relative) const;
    bool MatchesFileTypes(const char* name) const;
    void Publish();
    void PublishList(DataModel::ICollection& collection, std::vector<CRecord>& records);
    void FillItem(DataModel::ICollection& collection, int index, const CRecord& record);

    std::string m_directoryStringId;
    std::string m_wildcardsStringId;
    std::string m_fileTypes;
    std::string m_filesCollectionId;
    std::string m_dirsCollectionId;
    std::string m_wildcards;
    System::CRootPaths m_roots;
    bool m_recursive;
    bool m_threaded;
    bool m_keepExtensions;

    const DataModel::Objects::TIConstCaptureString* m_directoryString = nullptr;
    const DataModel::Objects::TIConstCaptureString* m_wildcardsString = nullptr;
    DataModel::ICollection* m_files = nullptr;
    DataModel::ICollection* m_dirs = nullptr;
    std::unique_ptr<System::CCancellableThreadInvoker> m_invoker;

    std::atomic<bool> m_running{false};
    Core::TCommand<CScanDirectoryAction> m_scanCommand;
    Core::TCommand<CScanDirectoryAction> m_publishCommand;
    std::unique_ptr<System::CCommandThread> m_thread;
    CScanSettings m_settings;
    std::vector<CRecord> m_fileRecords;
    std::vector<CRecord> m_dirRecords;
    // Where folder records go: the folder list, or the file list when both collections are one.
    std::vector<CRecord>* m_dirTarget = nullptr;
};

class CScanDirectoryActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CScanDirectoryActionFactory(); }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Tessik::AppEngine::ModelActions
