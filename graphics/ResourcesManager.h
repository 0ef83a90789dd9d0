// The single entry point for images and mouse cursors by file path: one process-wide manager owning the
// graphic resources manager and a cursor cache, and per-skin proxies whose resources go with the skin.
// Cursors are shared handles: clones share one record, the last one frees the handle.
#pragma once

#include "core/CriticalSection.h"
#include "graphics/GraphicResourcesManager.h"
#include "platform/win/Cursor.h"

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>

namespace Tessik::GUI {

class ICursor
{
public:
    virtual Win::HCURSOR GetHandle() = 0;
    virtual Win::HCURSOR GetHandle() const = 0;
    virtual ICursor* Clone() = 0;
    virtual ICursor* Clone() const = 0;
    virtual ~ICursor() = default;
    // The cursor then owns the handle.
    virtual void SetHandle(Win::HCURSOR handle) = 0;
};

class CCursor : public ICursor
{
public:
    // Owns the handle (null allowed).
    explicit CCursor(Win::HCURSOR handle);
    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;
    ~CCursor() override;

    Win::HCURSOR GetHandle() override { return m_record != nullptr ? m_record->handle : nullptr; }
    Win::HCURSOR GetHandle() const override { return m_record != nullptr ? m_record->handle : nullptr; }
    ICursor* Clone() override { return static_cast<const CCursor*>(this)->Clone(); }
    ICursor* Clone() const override;
    void SetHandle(Win::HCURSOR handle) override;

    int GetShareCount() const { return m_record != nullptr ? static_cast<int>(m_record.use_count()) : 0; }

private:
    // Destroys the handle with the last cursor that shares it.
    struct Record
    {
        explicit Record(Win::HCURSOR cursor) : handle(cursor) {}
        Record(const Record&) = delete;
        Record& operator=(const Record&) = delete;
        ~Record();

        Win::HCURSOR handle;
    };
    struct ShareTag
    {};
    CCursor(std::shared_ptr<Record> record, ShareTag) : m_record(std::move(record)) {}

    std::shared_ptr<Record> m_record;
};

class IResourcesManager
{
public:
    virtual ~IResourcesManager() = default;
    virtual Graphics::IGraphicResourcesManager& GetGraphicResourcesManager() = 0;
    // A new cursor owned by the caller, or null.
    virtual ICursor* GetCursor(const char* path) = 0;
    virtual void Purge(bool all) = 0;
    virtual void Trim() = 0;
};

class CResourcesManager : public IResourcesManager
{
public:
    CResourcesManager() = default;
    CResourcesManager(const CResourcesManager&) = delete;
    CResourcesManager& operator=(const CResourcesManager&) = delete;
    ~CResourcesManager() override;

    Graphics::IGraphicResourcesManager& GetGraphicResourcesManager() override { return m_graphics; }
    // A file is loaded once; a file that cannot be loaded is tried again next time.
    ICursor* GetCursor(const char* path) override;
    // Both empty the cursor cache; cursors handed out stay valid.
    void Purge(bool all) override;
    void Trim() override;

    int GetCachedCursorCount();

private:
    void ClearCursors();

    std::unordered_map<std::string, std::unique_ptr<ICursor>> m_cursors;
    Graphics::CGraphicResourcesManager m_graphics;
    System::CCriticalSection m_lock;
};

// A skin's view: its own graphic resources, the parent's cursors.
class CResourcesManagerProxy : public IResourcesManager
{
public:
    explicit CResourcesManagerProxy(IResourcesManager* parent);
    CResourcesManagerProxy(const CResourcesManagerProxy&) = delete;
    CResourcesManagerProxy& operator=(const CResourcesManagerProxy&) = delete;
    ~CResourcesManagerProxy() override;

    Graphics::IGraphicResourcesManager& GetGraphicResourcesManager() override { return m_graphics; }
    ICursor* GetCursor(const char* path) override { return m_parent->GetCursor(path); }
    void Purge(bool all) override;
    void Trim() override;
    // After a skin is built or closed: the images no widget holds any more, and the shared cursor cache.
    void ReleaseResources() { Purge(false); }

private:
    IResourcesManager* m_parent;
    Graphics::CGraphicResourcesManagerProxy m_graphics;
};

IResourcesManager& GetResourcesManager();

enum SystemCursor
{
    kCursorArrow = 0,
    kCursorHand,
    kCursorCross,
    kCursorWait,
    kCursorUpArrow,
    kCursorSizeAll,
    kCursorSizeWE,
    kCursorSizeNS,
    kCursorSizeNWSE,
    kCursorSizeNESW,
    kCursorNo,
    kCursorAppStarting,
    kCursorIBeam,
    kCursorOpenHand
};
// A new cursor owned by the caller; null for an index outside 0 to 13.
ICursor* CreateSystemCursor(int index);

} // namespace Tessik::GUI
