// The graphic resources manager: each image file read once per process, cached by path and scale, other
// scales derived from scale 1.0 (SVG files rasterised at each scale), handed out as counted shares and
// ready-to-draw image resources. Proxies in front of it keep what one skin used apart, so closing the
// skin drops exactly that.
#pragma once

#include "core/CriticalSection.h"
#include "core/Lock.h"
#include "graphics/Bitmap.h"
#include "graphics/ImageResource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace Tessik::Graphics {

class IGraphicResourcesManager : public virtual Core::ILock
{
public:
    // Every share and resource returned is the caller's; null for an empty path or a file that cannot be
    // read, and that answer is cached until Purge(true).
    virtual ISharedBitmap* GetBitmap(const char* path, double scale) = 0;
    virtual ISharedBitmap* GetAlphaBitmap(const char* path, double scale) = 0;
    virtual ISharedBitmap* GetImageBitmap(const char* path, double scale, bool* hasAlpha) = 0;
    virtual ISharedBitmap* GetCompositeBitmap(const char* path, const char* maskPath, double scale, bool* hasAlpha) = 0;
    virtual ISharedImageResource* CreateBitmapResource(const char* path, double scale) = 0;
    virtual ISharedImageResource* CreateAlphaBitmapResource(const char* path, double scale) = 0;
    virtual ISharedImageResource* CreateImageResource(const char* path, double scale) = 0;
    virtual ISharedImageResource* CreateCompositeImageResource(const char* path, const char* maskPath,
                                                               double scale) = 0;
    // From a cache only, derived from scale 1.0 when needed; reads no file except an SVG file.
    virtual ISharedBitmap* FindBitmap(const char* path, double scale, bool fromBitmapCache) = 0;
    // all: everything; otherwise the entries nobody outside the cache holds (failed loads stay).
    virtual void Purge(bool all) = 0;
    // Purge(false) when the cached bytes exceed the limit.
    virtual void Trim() = 0;
    virtual void SetCacheLimit(std::int64_t bytes) = 0;
};

// Paths are used as given; "file.svg" (case-sensitive) is an SVG file.
bool IsSVGPath(const char* path);

class CGraphicResourcesManagerBase : public virtual IGraphicResourcesManager
{
public:
    CGraphicResourcesManagerBase() = default;
    CGraphicResourcesManagerBase(const CGraphicResourcesManagerBase&) = delete;
    CGraphicResourcesManagerBase& operator=(const CGraphicResourcesManagerBase&) = delete;
    ~CGraphicResourcesManagerBase() override;

    void Lock() override { m_lock.Lock(); }
    void Unlock() override { m_lock.Unlock(); }

    ISharedBitmap* GetBitmap(const char* path, double scale) override;
    ISharedBitmap* GetAlphaBitmap(const char* path, double scale) override;
    ISharedBitmap* GetImageBitmap(const char* path, double scale, bool* hasAlpha) override;
    ISharedBitmap* GetCompositeBitmap(const char* path, const char* maskPath, double scale, bool* hasAlpha) override;
    ISharedImageResource* CreateBitmapResource(const char* path, double scale) override;
    ISharedImageResource* CreateAlphaBitmapResource(const char* path, double scale) override;
    ISharedImageResource* CreateImageResource(const char* path, double scale) override;
    ISharedImageResource* CreateCompositeImageResource(const char* path, const char* maskPath, double scale) override;
    ISharedBitmap* FindBitmap(const char* path, double scale, bool fromBitmapCache) override;
    void Purge(bool all) override;
    void Trim() override;
    void SetCacheLimit(std::int64_t bytes) override;

    std::int64_t GetCachedBytes();

protected:
    // Called under the lock when a cache misses.
    virtual ISharedBitmap* LoadBitmap(const char* path, double scale) = 0;
    virtual ISharedBitmap* LoadAlphaBitmap(const char* path, double scale) = 0;
    virtual ISharedBitmap* LoadImageBitmap(const char* path, double scale, bool* hasAlpha) = 0;
    virtual ISharedBitmap* LoadCompositeBitmap(const char* path, const char* maskPath, bool* maskMissing, double scale,
                                               bool* hasAlpha) = 0;
    virtual IConstSVGImage* LoadSVGImage(const char* path);

    // The holder with one count for the caller, loading the file on a miss; null when it does not parse.
    CSVGHolder* AcquireSVG(const char* path);
    // The cache-only lookups of FindBitmap.
    ISharedBitmap* FindInBitmapCache(const char* path, double scale);
    ISharedBitmap* FindInImageCache(const char* path, double scale);

private:
    struct Key
    {
        std::string path;
        double scale;
        bool operator==(const Key& other) const { return scale == other.scale && path == other.path; }
    };
    struct KeyHash
    {
        std::size_t operator()(const Key& key) const;
    };
    struct ImageEntry
    {
        std::unique_ptr<ISharedBitmap> bitmap;
        bool hasAlpha;
    };
    struct PathHash
    {
        std::size_t operator()(const std::string& path) const;
    };

    ISharedBitmap* GetFromBitmapCache(const std::string& keyPath, const char* path, double scale, bool alpha);
    ISharedBitmap* GetFromImageCache(const std::string& keyPath, double scale, bool* hasAlpha,
                                     const std::function<ISharedBitmap*(bool*, bool*)>& load);
    void PurgeUnused();

    // Each entry holds one share of its bitmap.
    std::unordered_map<Key, std::unique_ptr<ISharedBitmap>, KeyHash> m_bitmapCache;
    std::unordered_map<Key, ImageEntry, KeyHash> m_imageCache;
    std::unordered_map<std::string, CSVGHolder*, PathHash> m_svgCache;
    std::int64_t m_imageCacheBytes = 0;
    std::int64_t m_bitmapCacheBytes = 0;
    std::int64_t m_limit = 0;
    System::CCriticalSection m_lock;
};

// Reads files.
class CGraphicResourcesManager : public CGraphicResourcesManagerBase
{
public:
    ~CGraphicResourcesManager() override { Purge(true); }

protected:
    ISharedBitmap* LoadBitmap(const char* path, double scale) override;
    ISharedBitmap* LoadAlphaBitmap(const char* path, double scale) override;
    ISharedBitmap* LoadImageBitmap(const char* path, double scale, bool* hasAlpha) override;
    ISharedBitmap* LoadCompositeBitmap(const char* path, const char* maskPath, bool* maskMissing, double scale,
                                       bool* hasAlpha) override;
};

// Caches of its own over a target manager's shares.
class CGraphicResourcesManagerProxy : public CGraphicResourcesManagerBase
{
public:
    explicit CGraphicResourcesManagerProxy(IGraphicResourcesManager* target) : m_target(target) {}
    ~CGraphicResourcesManagerProxy() override { CGraphicResourcesManagerBase::Purge(true); }

    ISharedBitmap* FindBitmap(const char* path, double scale, bool fromBitmapCache) override;
    // Under the target's lock: this proxy's caches, then what the target no longer needs.
    void Purge(bool all) override;
    void Trim() override;

protected:
    ISharedBitmap* LoadBitmap(const char* path, double scale) override;
    ISharedBitmap* LoadAlphaBitmap(const char* path, double scale) override;
    ISharedBitmap* LoadImageBitmap(const char* path, double scale, bool* hasAlpha) override;
    ISharedBitmap* LoadCompositeBitmap(const char* path, const char* maskPath, bool* maskMissing, double scale,
                                       bool* hasAlpha) override;

private:
    IGraphicResourcesManager* m_target;
};

// A share of a target manager's bitmap, counted apart so that the proxy's purge sees its own users.
class CSharedBitmapProxy : public virtual ISharedBitmap
{
public:
    // Takes the share.
    explicit CSharedBitmapProxy(ISharedBitmap* target);
    CSharedBitmapProxy(const CSharedBitmapProxy&) = delete;
    CSharedBitmapProxy& operator=(const CSharedBitmapProxy&) = delete;
    ~CSharedBitmapProxy() override;

    Win::HBITMAP GetHandle() const override { return m_record->target->GetHandle(); }
    Core::C2DSize GetSize() const override { return m_record->target->GetSize(); }
    int GetPixelFormat() const override { return m_record->target->GetPixelFormat(); }
    const void* GetBits() const override { return static_cast<const IBitmap*>(m_record->target.get())->GetBits(); }
    void* GetBits() override { return m_record->target->GetBits(); }
    IDrawSurface* CreateDrawSurface() const override
    {
        return static_cast<const IBitmap*>(m_record->target.get())->CreateDrawSurface();
    }
    IDrawSurface* CreateDrawSurface() override { return m_record->target->CreateDrawSurface(); }
    void Clear() override { m_record->target->Clear(); }
    ISharedImage* Clone() const override { return m_record->target->Clone(); }
    IRGBPixelAccess* CreatePixelAccess() const override
    {
        return static_cast<const IBitmap*>(m_record->target.get())->CreatePixelAccess();
    }
    IRGBPixelAccess* CreatePixelAccess() override { return m_record->target->CreatePixelAccess(); }
    ISharedBitmap* Share() const override;
    ISharedBitmap* Share() override;
    int GetShareCount() const override { return static_cast<int>(m_record.use_count()); }

private:
    // The target's share, freed with the last proxy over it.
    struct Record
    {
        std::unique_ptr<ISharedBitmap> target;
    };
    explicit CSharedBitmapProxy(std::shared_ptr<Record> record) : m_record(std::move(record)) {}

    std::shared_ptr<Record> m_record;
};

} // namespace Tessik::Graphics
