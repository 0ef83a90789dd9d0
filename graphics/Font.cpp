// Font descriptions, own and shared fonts, the font manager, the default font and private font files.
#include "graphics/Font.h"

#include "core/WideStringBuffer.h"
#include "graphics/GdiBridge.h"
#include "platform/win/Dpi.h"

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstring>
#include <mutex>

namespace Tessik::Graphics {

namespace {

// Keeps font settings apart from the GDI handles made from them. A changed setting fires the
// description's event, the listening font marks itself stale, and its next GetHandle drops the old
// handle and gets one for the new settings. CFont makes and owns its handle, while CSharedFont
// borrows one that the manager counts per distinct description under a lock. ReadFontDescription
// goes the other way and fills a description from a handle, which is how Attach and the default
// font get their settings.
const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

bool AreFontDescriptionsEqual(const IFontDescription& a, const IFontDescription& b)
{
    // Faces compare byte by byte, so "Arial" and "arial" count as different and get separate
    // handles from the manager; a null name equals an empty one.
    return std::strcmp(OrEmpty(a.GetFaceName()), OrEmpty(b.GetFaceName())) == 0 && a.GetSize() == b.GetSize() &&
           a.GetSizeUnit() == b.GetSizeUnit() && a.GetWeight() == b.GetWeight() && a.GetQuality() == b.GetQuality() &&
           a.IsStrikeOut() == b.IsStrikeOut() && a.IsUnderline() == b.IsUnderline() && a.IsItalic() == b.IsItalic();
}

// ---- CFontDescription

CFontDescription::CFontDescription(const CFontDescription& other) : IFontDescription()
{
    CopyFields(other);
}

CFontDescription::CFontDescription(const IFontDescription& other)
{
    Assign(other);
}

// Fires no event, so Assign can replace all fields and follow with a single notification.
void CFontDescription::CopyFields(const IFontDescription& other)
{
    m_faceName = OrEmpty(other.GetFaceName());
    m_size = other.GetSize();
    m_sizeUnit = other.GetSizeUnit();
    m_quality = other.GetQuality();
    m_weight = other.GetWeight();
    m_italic = other.IsItalic();
    m_underline = other.IsUnderline();
    m_strikeOut = other.IsStrikeOut();
}

void CFontDescription::Assign(const IFontDescription& other)
{
    // An equal description, or this one itself, changes nothing and stays silent, so a listening
    // font keeps its handle.
    if (AreFontDescriptionsEqual(*this, other))
        return;
    CopyFields(other);
    m_changed.Notify();
}

void CFontDescription::Reset()
{
    Assign(CFontDescription());
}

void CFontDescription::SetFaceName(const char* name)
{
    if (std::strcmp(GetFaceName(), OrEmpty(name)) == 0)
        return;
    m_faceName = OrEmpty(name);
    m_changed.Notify();
}

void CFontDescription::SetSize(int size, int unit)
{
    // A new unit alone counts as a change: 12 as cell height and 12 as character height give
    // different handles.
    if (size == m_size && unit == m_sizeUnit)
        return;
    m_size = size;
    m_sizeUnit = unit;
    m_changed.Notify();
}

namespace {

template <class T>
void SetAndNotify(T& field, T value, Core::CEventProvider& changed)
{
    if (field == value)
        return;
    // Written before the event, so a listener that reads the description back sees the new value.
    field = value;
    changed.Notify();
}

} // namespace

void CFontDescription::SetQuality(int quality)
{
    SetAndNotify(m_quality, quality, m_changed);
}
void CFontDescription::SetWeight(int weight)
{
    SetAndNotify(m_weight, weight, m_changed);
}
void CFontDescription::SetItalic(bool italic)
{
    SetAndNotify(m_italic, italic, m_changed);
}
void CFontDescription::SetUnderline(bool underline)
{
    SetAndNotify(m_underline, underline, m_changed);
}
void CFontDescription::SetStrikeOut(bool strikeOut)
{
    SetAndNotify(m_strikeOut, strikeOut, m_changed);
}

// ---- GDI side

Win::HFONT CreateFontHandle(const IFontDescription& description)
{
    Win::LOGFONTA logFont;
    const int size = description.GetSize();
    // GDI takes a negative height as the character height and a positive one as the cell height,
    // so size 12 becomes -12 or 12.
    logFont.lfHeight = description.GetSizeUnit() == kFontCharacterHeight ? -size : size;
    logFont.lfWeight = description.GetWeight();
    logFont.lfItalic = description.IsItalic() ? 1 : 0;
    logFont.lfUnderline = description.IsUnderline() ? 1 : 0;
    logFont.lfStrikeOut = description.IsStrikeOut() ? 1 : 0;
    logFont.lfCharSet = Win::DEFAULT_CHARSET;
    switch (description.GetQuality()) {
    case kFontQualityAntialiased:
        logFont.lfQuality = Win::ANTIALIASED_QUALITY;
        break;
    case kFontQualityClearType:
        logFont.lfQuality = Win::CLEARTYPE_QUALITY;
        break;
    case kFontQualityNotAntialiased:
        logFont.lfQuality = Win::NONANTIALIASED_QUALITY;
        break;
    default:
        logFont.lfQuality = Win::DEFAULT_QUALITY;
        break;
    }
    // The face field holds 31 bytes; a longer name is cut at a character boundary.
    const char* face = OrEmpty(description.GetFaceName());
    std::size_t length = std::min<std::size_t>(std::strlen(face), Win::LF_FACESIZE - 1);
    // Steps back while the first byte cut off is a UTF-8 continuation byte. With 30 ASCII bytes
    // and then a two-byte character, the cut at 31 would split it, so length drops to 30. A name
    // that fits is left alone.
    while (length > 0 && length < std::strlen(face) && (static_cast<unsigned char>(face[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(logFont.lfFaceName, face, length);
    logFont.lfFaceName[length] = '\0';
    return Win::CreateFontIndirectA(&logFont);
}

void ReadFontDescription(Win::HFONT handle, IFontDescription& description)
{
    Win::LOGFONTW logFont;
    // A null handle or a failed query leaves the description as it was.
    if (handle == nullptr || Win::GetObjectW(handle, sizeof logFont, &logFont) == 0)
        return;
    // One element longer than GDI's field and zeroed, so the name is terminated even when it fills
    // the whole field.
    char16_t face[Win::LF_FACESIZE + 1] = {};
    for (int i = 0; i < Win::LF_FACESIZE && logFont.lfFaceName[i] != 0; ++i)
        face[i] = static_cast<char16_t>(logFont.lfFaceName[i]);
    System::CWideStringBuffer buffer;
    // The setters run one by one, so a listener may hear several events and see a partly read
    // description in between.
    description.SetFaceName(buffer.FromWideBuffered(face));
    // -16 reads as 16 in character height, 16 as 16 in cell height. A height of 0 has no sign, so
    // a character height of 0 comes back as a cell height of 0.
    if (logFont.lfHeight < 0)
        description.SetSize(-logFont.lfHeight, kFontCharacterHeight);
    else
        description.SetSize(logFont.lfHeight, kFontCellHeight);
    description.SetWeight(logFont.lfWeight);
    description.SetItalic(logFont.lfItalic != 0);
    description.SetUnderline(logFont.lfUnderline != 0);
    description.SetStrikeOut(logFont.lfStrikeOut != 0);
    switch (logFont.lfQuality) {
    case Win::ANTIALIASED_QUALITY:
        description.SetQuality(kFontQualityAntialiased);
        break;
    case Win::CLEARTYPE_QUALITY:
        description.SetQuality(kFontQualityClearType);
        break;
    case Win::NONANTIALIASED_QUALITY:
        description.SetQuality(kFontQualityNotAntialiased);
        break;
    default:
        description.SetQuality(kFontQualityDefault);
        break;
    }
}

bool AddPrivateFontFile(const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    // The application fonts of the current configuration, which the window layer matches against; nothing
    // is written outside this process.
    return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path)) == FcTrue;
}

// ---- CFont

CFont::CFont(const IFont& other) : m_description(other.GetFont())
{
    m_description.GetChangedEvent().AddListener(m_listener);
}

CFont::CFont(const IFontDescription& description) : m_description(description)
{
    m_description.GetChangedEvent().AddListener(m_listener);
}

CFont::CFont(Win::HFONT handle)
{
    m_description.GetChangedEvent().AddListener(m_listener);
    Attach(handle);
}

CFont::~CFont()
{
    if (m_handle != nullptr)
        Win::DeleteObject(m_handle);
    m_description.GetChangedEvent().RemoveListener(&m_listener);
}

void CFont::Attach(Win::HFONT handle)
{
    // Attaching the handle already held must not delete it, since it is kept and read below.
    if (m_handle != nullptr && m_handle != handle)
        Win::DeleteObject(m_handle);
    m_handle = handle;
    if (handle != nullptr)
        ReadFontDescription(handle, m_description);
    else
        m_description.Reset();
    // Must come last: reading or resetting the description fires MarkStale, and a font left stale
    // would delete the attached handle at the next GetHandle and build another.
    m_stale = false;
}

Win::HFONT CFont::Detach()
{
    // Goes through GetHandle so that a stale font hands out a handle matching its current
    // description.
    Win::HFONT handle = GetHandle();
    m_handle = nullptr;
    m_stale = false;
    return handle;
}

Win::HFONT CFont::GetHandle()
{
    // The cast selects the const overload; without it this method would call itself.
    return static_cast<const CFont*>(this)->GetHandle();
}

Win::HFONT CFont::GetHandle() const
{
    // Several changes between two calls cost one new handle. A handle returned earlier is deleted
    // here, so callers should ask again after a change. If creation fails, null is kept and not
    // retried until the description changes.
    if (m_stale) {
        if (m_handle != nullptr)
            Win::DeleteObject(m_handle);
        m_handle = CreateFontHandle(m_description);
        m_stale = false;
    }
    return m_handle;
}

double CFont::GetCharacterHeight(Win::HDC dc) const
{
    Win::HFONT handle = GetHandle();
    return handle != nullptr ? GetFontCharacterHeight(handle, dc) : 0;
}

IFont* CFont::Clone() const
{
    // The copy builds its own handle from the description, even if this font's handle was
    // detached. The caller owns the copy.
    return new CFont(m_description);
}

// ---- CSharedFont

CSharedFont::CSharedFont(CFontManager& manager) : m_manager(&manager)
{
    m_description.GetChangedEvent().AddListener(m_listener);
}

CSharedFont::CSharedFont(CFontManager& manager, const IFontDescription& description)
    : m_description(description), m_manager(&manager)
{
    m_description.GetChangedEvent().AddListener(m_listener);
}

// The handle is not copied, because the manager has not counted this font as a user; the first
// GetHandle acquires it.
CSharedFont::CSharedFont(const CSharedFont& other)
    : IFont(), m_description(other.m_description), m_manager(other.m_manager)
{
    m_description.GetChangedEvent().AddListener(m_listener);
}

CSharedFont::~CSharedFont()
{
    GiveBack();
    // m_listener is declared after m_description and so is destroyed first; it has to leave the
    // event before that.
    m_description.GetChangedEvent().RemoveListener(&m_listener);
}

void CSharedFont::GiveBack() const
{
    // The current description may have changed since the handle was acquired: after a change from
    // size 12 to 14, the count to lower is still that of 12. An empty m_acquiredWith means nothing
    // is held, so a repeated call does nothing.
    if (m_acquiredWith)
        m_manager->ReleaseFont(*m_acquiredWith);
    m_acquiredWith.reset();
    m_handle = nullptr;
}

Win::HFONT CSharedFont::GetHandle()
{
    return static_cast<const CSharedFont*>(this)->GetHandle();
}

Win::HFONT CSharedFont::GetHandle() const
{
    if (m_stale) {
        // Released before acquiring, so a sole user whose size went from 12 to 14 and back has its
        // handle deleted and made again.
        GiveBack();
        m_handle = m_manager->AcquireFont(m_description);
        m_acquiredWith = std::make_unique<CFontDescription>(m_description);
        m_stale = false;
    }
    return m_handle;
}

double CSharedFont::GetCharacterHeight(Win::HDC dc) const
{
    Win::HFONT handle = GetHandle();
    return handle != nullptr ? GetFontCharacterHeight(handle, dc) : 0;
}

// ---- CFontManager

std::size_t CFontManager::Hash::operator()(const CFontDescription& description) const
{
    // FNV-1a over the face name only: sizes and styles of one face share a bucket.
    std::uint64_t hash = 14695981039346656037ull;
    // Equal descriptions have the same face bytes and so the same hash; operator== tells the
    // entries of a bucket apart.
    for (const char* p = description.GetFaceName(); *p != '\0'; ++p) {
        hash ^= static_cast<unsigned char>(*p);
        hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
}

Win::HFONT CFontManager::AcquireFont(const IFontDescription& description)
{
    // Held while the handle is made too, so two threads asking for the same new description share
    // one record.
    Core::CLockGuard guard(m_lock);
    const CFontDescription key(description);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) {
        ++it->second.count;
        return it->second.handle;
    }
    CFont font(description);
    Record record;
    // Detach takes the handle out of the temporary font, whose destructor would otherwise delete
    // it. A null from a failed creation is cached and counted like any other.
    record.handle = font.Detach();
    record.count = 1;
    m_fonts.emplace(key, record);
    return record.handle;
}

void CFontManager::ReleaseFont(const IFontDescription& description)
{
    Core::CLockGuard guard(m_lock);
    auto it = m_fonts.find(CFontDescription(description));
    // A description that is not cached is ignored.
    if (it == m_fonts.end())
        return;
    // Each acquire needs one release with an equal description; the last one deletes the handle
    // and drops the record.
    if (--it->second.count > 0)
        return;
    if (it->second.handle != nullptr)
        Win::DeleteObject(it->second.handle);
    m_fonts.erase(it);
}

int CFontManager::GetUseCount(const IFontDescription& description)
{
    Core::CLockGuard guard(m_lock);
    auto it = m_fonts.find(CFontDescription(description));
    return it != m_fonts.end() ? it->second.count : 0;
}

CFontManager& GetFontManager()
{
    static CFontManager manager;
    return manager;
}

namespace {

CSharedFont* MakeDefaultFont()
{
    // The message font as an unaware thread sees it, so that its size is the unscaled one.
    Win::DPI_AWARENESS_CONTEXT previous = Win::SetThreadDpiAwarenessContext(Win::DPI_AWARENESS_CONTEXT_UNAWARE);
    Win::NONCLIENTMETRICSW metrics;
    // Windows checks this size, so it has to be set before the call.
    metrics.cbSize = sizeof metrics;
    Win::HFONT handle = nullptr;
    if (Win::SystemParametersInfoW(Win::SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) != 0)
        handle = Win::CreateFontIndirectW(&metrics.lfMessageFont);
    if (previous != nullptr)
        Win::SetThreadDpiAwarenessContext(previous);
    // Owns the handle and deletes it on return; just the description goes on to the shared font.
    // If the query failed, the null handle leaves the default description, with an empty face and
    // size 0.
    CFont temporary(handle);
    auto* font = new CSharedFont(GetFontManager(), temporary.GetFont());
    // Acquires at once, so the default font counts as a user and others releasing the same
    // description do not delete the handle.
    font->GetHandle();
    return font;
}

} // namespace

IFont& GetDefaultFont()
{
    // Allocated and not deleted, so no destructor calls into the manager while the process exits.
    static CSharedFont* font = MakeDefaultFont();
    return *font;
}

IFontDescription& GetDefaultFontDescription()
{
    // This is the live description: a setter called on it changes the default font for all its
    // users at their next GetHandle.
    return GetDefaultFont().GetFont();
}

} // namespace Tessik::Graphics
