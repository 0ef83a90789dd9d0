// The caches, factories and loaders of the graphic resources manager and its proxies.
#include "graphics/GraphicResourcesManager.h"

#include "graphics/BitmapUtilities.h"
#include "graphics/ImageFile.h"

#include <cstring>

namespace Tessik::Graphics {

namespace {

// 64-bit FNV-1a: each byte is XORed in before the multiply, and the unsigned product wraps. With
// length 0 the starting constant comes back.
std::uint64_t Fnv1a(const void* data, std::size_t length)
{
    std::uint64_t hash = 14695981039346656037ull;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < length; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// What an entry adds to its cache's byte total. Null gives 0, so a remembered failure costs
// nothing. The same figure is subtracted on erase, so it must not change while the entry is
// cached.
std::int64_t BitmapBytes(const ISharedBitmap* bitmap)
{
    if (bitmap == nullptr)
        return 0;
    const Core::C2DSize size = bitmap->GetSize();
    // The cast makes the product 64-bit. The pixel format serves as bits per pixel: 100 by 50 at
    // 32 gives 160000 / 8 = 20000 bytes.
    return static_cast<std::int64_t>(size.width) * size.height * bitmap->GetPixelFormat() / 8;
}

ISharedBitmap* ShareOf(ISharedBitmap* bitmap)
{
    return bitmap != nullptr ? bitmap->Share() : nullptr;
}

bool IsEmpty(const char* text)
{
    return text == nullptr || *text == '\0';
}

// (bitmap scale, resource scale): SVG files are rasterised at the scale asked for, bitmaps at 1.0.
std::pair<double, double> SplitScale(const char* path, double scale)
{
    // At scale 2, "a.svg" gives (2, 1) and "a.png" gives (1, 2). An SVG at 0.5 gives (1, 0.5): the
    // reduction is left to the resource.
    return IsSVGPath(path) && scale > 1 ? std::make_pair(scale, 1.0) : std::make_pair(1.0, scale);
}

} // namespace

bool IsSVGPath(const char* path)
{
    if (path == nullptr)
        return false;
    const char* dot = std::strrchr(path, '.');
    // Only the text from the last dot counts, and case matters: "a.b.svg" matches, "a.SVG" and
    // "a.svg.png" do not.
    return dot != nullptr && std::strcmp(dot, ".svg") == 0;
}

std::size_t CGraphicResourcesManagerBase::KeyHash::operator()(const Key& key) const
{
    const std::uint64_t h = Fnv1a(key.path.data(), key.path.size());
    // -0.0 equals 0.0 but has other bytes, so both are hashed as 0.0; otherwise equal scales could
    // hash differently.
    const double scale = key.scale == 0 ? 0.0 : key.scale;
    const std::uint64_t g = Fnv1a(&scale, sizeof scale);
    return static_cast<std::size_t>(h ^ (g + 0x9E3779B9ull + (h << 6) + (h >> 2)));
}

std::size_t CGraphicResourcesManagerBase::PathHash::operator()(const std::string& path) const
{
    return static_cast<std::size_t>(Fnv1a(path.data(), path.size()));
}

CGraphicResourcesManagerBase::~CGraphicResourcesManagerBase()
{
    // The SVG map holds plain pointers, so their references must be given back here by a full
    // purge.
    CGraphicResourcesManagerBase::Purge(true);
}

// ---- getters

ISharedBitmap* CGraphicResourcesManagerBase::GetFromBitmapCache(const std::string& keyPath, const char* path,
                                                                double scale, bool alpha)
{
    // The caller holds m_lock. A loader may come back through GetImageBitmap and lock again on
    // this thread, so the lock has to be re-entrant.
    Key key{keyPath, scale};
    auto it = m_bitmapCache.find(key);
    if (it != m_bitmapCache.end())
        return ShareOf(it->second.get());
    ISharedBitmap* loaded = alpha ? LoadAlphaBitmap(path, scale) : LoadBitmap(path, scale);
    // A failed load is remembered too: the file is not read again until everything is purged.
    m_bitmapCache.emplace(std::move(key), std::unique_ptr<ISharedBitmap>(ShareOf(loaded)));
    m_bitmapCacheBytes += BitmapBytes(loaded);
    // The cache keeps a share of its own; this one belongs to the caller.
    return loaded;
}

ISharedBitmap* CGraphicResourcesManagerBase::GetBitmap(const char* path, double scale)
{
    Core::CLockGuard guard(m_lock);
    return IsEmpty(path) ? nullptr : GetFromBitmapCache(path, path, scale, false);
}

ISharedBitmap* CGraphicResourcesManagerBase::GetAlphaBitmap(const char* path, double scale)
{
    Core::CLockGuard guard(m_lock);
    // The suffix keeps the alpha map apart from the plain bitmap of the same path; the loader
    // still gets the bare path.
    return IsEmpty(path) ? nullptr : GetFromBitmapCache(std::string(path) + ":alpha", path, scale, true);
}

ISharedBitmap* CGraphicResourcesManagerBase::GetFromImageCache(const std::string& keyPath, double scale, bool* hasAlpha,
                                                               const std::function<ISharedBitmap*(bool*, bool*)>& load)
{
    Key key{keyPath, scale};
    auto it = m_imageCache.find(key);
    if (it != m_imageCache.end()) {
        if (hasAlpha != nullptr)
            *hasAlpha = it->second.hasAlpha;
        return ShareOf(it->second.bitmap.get());
    }
    // Local flags let a loader write through both pointers even when the caller passed null for
    // hasAlpha. A loader that ignores keep has its result remembered, null included.
    bool alpha = false;
    bool keep = true;
    ISharedBitmap* loaded = load(&alpha, &keep);
    if (hasAlpha != nullptr)
        *hasAlpha = alpha;
    if (keep) {
        m_imageCache.emplace(std::move(key), ImageEntry{std::unique_ptr<ISharedBitmap>(ShareOf(loaded)), alpha});
        m_imageCacheBytes += BitmapBytes(loaded);
    }
    return loaded;
}

ISharedBitmap* CGraphicResourcesManagerBase::GetImageBitmap(const char* path, double scale, bool* hasAlpha)
{
    Core::CLockGuard guard(m_lock);
    // Cleared before the path is tested, so the caller reads a defined value even when nothing is
    // loaded.
    if (hasAlpha != nullptr)
        *hasAlpha = false;
    if (IsEmpty(path))
        return nullptr;
    return GetFromImageCache(path, scale, hasAlpha,
                             [&](bool* alpha, bool*) { return LoadImageBitmap(path, scale, alpha); });
}

ISharedBitmap* CGraphicResourcesManagerBase::GetCompositeBitmap(const char* path, const char* maskPath, double scale,
                                                                bool* hasAlpha)
{
    // Without a mask the entry is the plain image's own, under the bare path, so no second copy is
    // cached.
    if (IsEmpty(maskPath))
        return GetImageBitmap(path, scale, hasAlpha);
    Core::CLockGuard guard(m_lock);
    if (hasAlpha != nullptr)
        *hasAlpha = false;
    if (IsEmpty(path))
        return nullptr;
    return GetFromImageCache(std::string(path) + "<+>" + maskPath, scale, hasAlpha, [&](bool* alpha, bool* keep) {
        bool maskMissing = false;
        ISharedBitmap* loaded = LoadCompositeBitmap(path, maskPath, &maskMissing, scale, alpha);
        // Shown without its mask now, and asked for again next time.
        *keep = !maskMissing;
        return loaded;
    });
}

// ---- factories

ISharedImageResource* CGraphicResourcesManagerBase::CreateBitmapResource(const char* path, double scale)
{
    const auto [bitmapScale, resourceScale] = SplitScale(path, scale);
    ISharedBitmap* bitmap = GetBitmap(path, bitmapScale);
    return bitmap != nullptr ? new CSharedBitmapResource(bitmap, resourceScale, false, this, path, bitmapScale, true)
                             : nullptr;
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateAlphaBitmapResource(const char* path, double scale)
{
    const auto [bitmapScale, resourceScale] = SplitScale(path, scale);
    ISharedBitmap* bitmap = GetAlphaBitmap(path, bitmapScale);
    if (bitmap == nullptr)
        return nullptr;
    // Built only after the null return: a null path gives no bitmap, and std::string must not be
    // made from null. It matches the key GetAlphaBitmap uses.
    const std::string key = std::string(path) + ":alpha";
    return new CSharedBitmapResource(bitmap, resourceScale, false, this, key.c_str(), bitmapScale, true);
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateImageResource(const char* path, double scale)
{
    if (IsEmpty(path))
        return nullptr;
    // An SVG stays a vector picture here, and the reference from AcquireSVG is handed to the
    // resource with the full scale. Other files load at 1.0 and leave the scaling to the resource.
    if (IsSVGPath(path)) {
        CSVGHolder* holder = AcquireSVG(path);
        return holder != nullptr ? new CSharedSVGResource(holder, scale, this, path) : nullptr;
    }
    bool hasAlpha = false;
    ISharedBitmap* bitmap = GetImageBitmap(path, 1.0, &hasAlpha);
    return bitmap != nullptr ? new CSharedBitmapResource(bitmap, scale, hasAlpha, this, path, 1.0, false) : nullptr;
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateCompositeImageResource(const char* path, const char* maskPath,
                                                                                 double scale)
{
    if (IsEmpty(maskPath))
        return CreateImageResource(path, scale);
    const auto [bitmapScale, resourceScale] = SplitScale(path, scale);
    bool hasAlpha = false;
    ISharedBitmap* bitmap = GetCompositeBitmap(path, maskPath, bitmapScale, &hasAlpha);
    if (bitmap == nullptr)
        return nullptr;
    // The same key GetCompositeBitmap files the bitmap under, such as "a.png<+>m.png"; the two
    // must change together.
    const std::string key = std::string(path) + "<+>" + maskPath;
    return new CSharedBitmapResource(bitmap, resourceScale, hasAlpha, this, key.c_str(), bitmapScale, false);
}

// ---- cache-only lookups

ISharedBitmap* CGraphicResourcesManagerBase::FindInBitmapCache(const char* path, double scale)
{
    // The caller holds m_lock, and no loader is called. An exact entry wins even when it is null,
    // so a remembered failure is returned as it is.
    auto it = m_bitmapCache.find(Key{path, scale});
    if (it != m_bitmapCache.end())
        return ShareOf(it->second.get());
    // The lookup above was already the one for 1.0, so there is no other base to scale from.
    if (scale == 1.0)
        return nullptr;
    auto base = m_bitmapCache.find(Key{path, 1.0});
    if (base == m_bitmapCache.end() || base->second == nullptr)
        return nullptr;
    ISharedBitmap* derived = CreateScaledCopy(*base->second, scale);
    // The cache takes the new copy itself and the caller gets a further share, the reverse of
    // GetFromBitmapCache.
    m_bitmapCache.emplace(Key{path, scale}, std::unique_ptr<ISharedBitmap>(derived));
    m_bitmapCacheBytes += BitmapBytes(derived);
    return ShareOf(derived);
}

ISharedBitmap* CGraphicResourcesManagerBase::FindInImageCache(const char* path, double scale)
{
    auto it = m_imageCache.find(Key{path, scale});
    if (it != m_imageCache.end())
        return ShareOf(it->second.bitmap.get());
    if (scale == 1.0)
        return nullptr;
    auto base = m_imageCache.find(Key{path, 1.0});
    if (base == m_imageCache.end() || base->second.bitmap == nullptr)
        return nullptr;
    const bool hasAlpha = base->second.hasAlpha;
    ISharedBitmap* derived = CreateScaledCopy(*base->second.bitmap, scale);
    m_imageCache.emplace(Key{path, scale}, ImageEntry{std::unique_ptr<ISharedBitmap>(derived), hasAlpha});
    m_imageCacheBytes += BitmapBytes(derived);
    return ShareOf(derived);
}

ISharedBitmap* CGraphicResourcesManagerBase::FindBitmap(const char* path, double scale, bool fromBitmapCache)
{
    Core::CLockGuard guard(m_lock);
    if (IsEmpty(path))
        return nullptr;
    if (fromBitmapCache)
        return FindInBitmapCache(path, scale);
    // An SVG is rasterised at the scale asked for, and loaded if need be, instead of a cached 1.0
    // bitmap being stretched.
    if (IsSVGPath(path))
        return GetImageBitmap(path, scale, nullptr);
    return FindInImageCache(path, scale);
}

// ---- purging

void CGraphicResourcesManagerBase::PurgeUnused()
{
    for (auto it = m_bitmapCache.begin(); it != m_bitmapCache.end();) {
        // A count of 1 means only the cache's own share is left. Null entries are passed over, so
        // failed loads stay remembered after a partial purge.
        if (it->second != nullptr && it->second->GetShareCount() == 1) {
            // Subtracted before the erase, which destroys the bitmap the size is read from.
            m_bitmapCacheBytes -= BitmapBytes(it->second.get());
            it = m_bitmapCache.erase(it);
        } else
            ++it;
    }
    for (auto it = m_imageCache.begin(); it != m_imageCache.end();) {
        if (it->second.bitmap != nullptr && it->second.bitmap->GetShareCount() == 1) {
            m_imageCacheBytes -= BitmapBytes(it->second.bitmap.get());
            it = m_imageCache.erase(it);
        } else
            ++it;
    }
    for (auto it = m_svgCache.begin(); it != m_svgCache.end();) {
        if (it->second->GetCount() == 1) {
            it->second->Release();
            it = m_svgCache.erase(it);
        } else
            ++it;
    }
}

void CGraphicResourcesManagerBase::Purge(bool all)
{
    Core::CLockGuard guard(m_lock);
    if (!all) {
        PurgeUnused();
        return;
    }
    // Entries go whatever their share count, remembered failures included, so the next request
    // loads again.
    m_bitmapCache.clear();
    m_imageCache.clear();
    for (auto& entry : m_svgCache)
        entry.second->Release();
    m_svgCache.clear();
    m_bitmapCacheBytes = 0;
    m_imageCacheBytes = 0;
}

void CGraphicResourcesManagerBase::Trim()
{
    Core::CLockGuard guard(m_lock);
    // A total equal to the limit purges nothing. Above it, all unused entries go, not just enough
    // to fit; those in use stay, so the total may remain over the limit.
    if (m_bitmapCacheBytes + m_imageCacheBytes > m_limit)
        PurgeUnused();
}

void CGraphicResourcesManagerBase::SetCacheLimit(std::int64_t bytes)
{
    Core::CLockGuard guard(m_lock);
    // Only stored: entries already over the new limit wait for the next Trim.
    m_limit = bytes;
}

std::int64_t CGraphicResourcesManagerBase::GetCachedBytes()
{
    Core::CLockGuard guard(m_lock);
    // SVG pictures are not counted, here or against the limit.
    return m_bitmapCacheBytes + m_imageCacheBytes;
}

// ---- SVG pictures

IConstSVGImage* CGraphicResourcesManagerBase::LoadSVGImage(const char* path)
{
    return LoadSVGImageFile(path);
}

CSVGHolder* CGraphicResourcesManagerBase::AcquireSVG(const char* path)
{
    Core::CLockGuard guard(m_lock);
    auto it = m_svgCache.find(path);
    if (it == m_svgCache.end()) {
        IConstSVGImage* picture = LoadSVGImage(path);
        // A failed picture leaves no entry in this cache, so the next call tries the file again.
        if (picture == nullptr)
            return nullptr;
        it = m_svgCache.emplace(path, new CSVGHolder(picture)).first;
    }
    // This reference is the caller's to Release. The one a new holder starts with belongs to the
    // cache, which is why PurgeUnused looks for a count of 1.
    it->second->AddRef();
    return it->second;
}

// ---- loaders from files

ISharedBitmap* CGraphicResourcesManager::LoadBitmap(const char* path, double scale)
{
    // Goes through the image cache, so the decoded picture is kept there too; only this call's
    // share is freed on return.
    std::unique_ptr<ISharedBitmap> image(GetImageBitmap(path, scale, nullptr));
    if (!image)
        return nullptr;
    auto* bitmap = new CDIBBitmap(image->GetSize());
    DrawInto(*image, *bitmap);
    return bitmap;
}

ISharedBitmap* CGraphicResourcesManager::LoadAlphaBitmap(const char* path, double scale)
{
    bool hasAlpha = false;
    std::unique_ptr<ISharedBitmap> image(GetImageBitmap(path, scale, &hasAlpha));
    // An image without alpha gives null just as a failed load does, and GetFromBitmapCache
    // remembers either.
    return image && hasAlpha ? CreateAlphaMap(*image) : nullptr;
}

ISharedBitmap* CGraphicResourcesManager::LoadImageBitmap(const char* path, double scale, bool* hasAlpha)
{
    if (IsSVGPath(path)) {
        CSVGHolder* holder = AcquireSVG(path);
        if (holder == nullptr)
            return nullptr;
        Win::HBITMAP handle = holder->GetPicture().Rasterize(scale, hasAlpha);
        // The bitmap is made by now, so this call's reference can go; the cache keeps its own for
        // other scales.
        holder->Release();
        return handle != nullptr ? new CSharedBitmap(handle) : nullptr;
    }
    if (scale != 1.0) {
        // The request for 1.0 passes this test and reads the file, so the recursion ends there.
        // Scales 1.5 and 2.0 are then both copied from one cached original.
        std::unique_ptr<ISharedBitmap> base(GetImageBitmap(path, 1.0, hasAlpha));
        return base ? CreateScaledCopy(*base, scale) : nullptr;
    }
    CSharedBitmapHandle* record = LoadImageFile(path, hasAlpha);
    if (record == nullptr)
        return nullptr;
    auto* bitmap = new CSharedBitmap(record);
    // The bitmap holds its own reference by now, so the loader's is given back; otherwise the
    // record would never be freed.
    record->Release();
    return bitmap;
}

ISharedBitmap* CGraphicResourcesManager::LoadCompositeBitmap(const char* path, const char* maskPath, bool* maskMissing,
                                                             double scale, bool* hasAlpha)
{
    *maskMissing = false;
    bool flag = false;
    ISharedBitmap* result = GetImageBitmap(path, scale, &flag);
    if (result != nullptr) {
        std::unique_ptr<ISharedBitmap> mask(GetImageBitmap(maskPath, scale, nullptr));
        if (mask) {
            // Owns the unmasked share, so it is freed once result points to the masked copy.
            std::unique_ptr<ISharedBitmap> image(result);
            result = ApplyLuminanceMask(*image, *mask);
            flag = true;
        } else
            *maskMissing = true;
    }
    *hasAlpha = flag;
    // If the image itself fails, maskMissing stays false and the null is cached; only a missing
    // mask keeps the result out.
    return result;
}

// ---- proxy

namespace {

// The new proxy takes over the given share. Null stays null, so a failed load still looks like
// one.
ISharedBitmap* WrapShare(ISharedBitmap* share)
{
    return share != nullptr ? new CSharedBitmapProxy(share) : nullptr;
}

} // namespace

ISharedBitmap* CGraphicResourcesManagerProxy::LoadBitmap(const char* path, double scale)
{
    return WrapShare(m_target->GetBitmap(path, scale));
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadAlphaBitmap(const char* path, double scale)
{
    return m_target->GetAlphaBitmap(path, scale);
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadImageBitmap(const char* path, double scale, bool* hasAlpha)
{
    return WrapShare(m_target->GetImageBitmap(path, scale, hasAlpha));
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadCompositeBitmap(const char* path, const char* maskPath,
                                                                  bool* maskMissing, double scale, bool* hasAlpha)
{
    *maskMissing = false;
    return WrapShare(m_target->GetCompositeBitmap(path, maskPath, scale, hasAlpha));
}

ISharedBitmap* CGraphicResourcesManagerProxy::FindBitmap(const char* path, double scale, bool fromBitmapCache)
{
    // Goes straight to the target; the proxy's own caches are neither searched nor filled.
    return WrapShare(m_target->FindBitmap(path, scale, fromBitmapCache));
}

void CGraphicResourcesManagerProxy::Purge(bool all)
{
    Core::CLockGuard guard(m_target);
    // Must come before the target's purge: dropping entries here gives back shares of the target's
    // bitmaps, which it can then find unused. The target gets false even when all is true, so its
    // entries in use stay.
    CGraphicResourcesManagerBase::Purge(all);
    m_target->Purge(false);
}

void CGraphicResourcesManagerProxy::Trim()
{
    Core::CLockGuard guard(m_target);
    CGraphicResourcesManagerBase::Trim();
    // Runs whether or not the line above purged anything, and without regard to the target's own
    // limit.
    m_target->Purge(false);
}

// ---- CSharedBitmapProxy

CSharedBitmapProxy::CSharedBitmapProxy(ISharedBitmap* target)
    : m_record(std::make_shared<Record>(Record{std::unique_ptr<ISharedBitmap>(target)}))
{
}

// When the last proxy on a record goes, the record goes too and gives back its one share of the
// target.
CSharedBitmapProxy::~CSharedBitmapProxy() = default;

ISharedBitmap* CSharedBitmapProxy::Share() const
{
    // Shares the record, not the target, so proxies made this way count as a single share there.
    return new CSharedBitmapProxy(m_record);
}
ISharedBitmap* CSharedBitmapProxy::Share()
{
    return new CSharedBitmapProxy(m_record);
}

} // namespace Tessik::Graphics
