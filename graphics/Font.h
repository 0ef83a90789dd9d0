// Fonts: a description that tells when it changes, fonts that make their GDI handle from it on demand
// (own or shared through the process-wide manager), the default font and a skin's private font files.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/EventProvider.h"
#include "platform/win/Gdi.h"

#include <memory>
#include <unordered_map>

namespace Tessik::Graphics {

enum FontSizeUnit
{
    kFontCellHeight = 0,
    kFontCharacterHeight = 1
};
enum FontQuality
{
    kFontQualityDefault = 0,
    kFontQualityAntialiased = 1,
    kFontQualityClearType = 2,
    kFontQualityNotAntialiased = 3
};

class IFontDescription
{
public:
    virtual void SetFaceName(const char* name) = 0;
    virtual const char* GetFaceName() const = 0;
    virtual void SetSize(int size, int unit) = 0;
    virtual int GetSize() const = 0;
    virtual int GetSizeUnit() const = 0;
    virtual void SetQuality(int quality) = 0;
    virtual int GetQuality() const = 0;
    virtual void SetWeight(int weight) = 0;
    virtual int GetWeight() const = 0;
    virtual void SetItalic(bool italic) = 0;
    virtual bool IsItalic() const = 0;
    virtual void SetUnderline(bool underline) = 0;
    virtual bool IsUnderline() const = 0;
    virtual void SetStrikeOut(bool strikeOut) = 0;
    virtual bool IsStrikeOut() const = 0;
    virtual ~IFontDescription() = default;
};

bool AreFontDescriptionsEqual(const IFontDescription& a, const IFontDescription& b);

// Setters fire the changed event once, and only when the value changes.
class CFontDescription : public virtual IFontDescription
{
public:
    CFontDescription() = default;
    // Fields only: the copy has listeners of its own.
    CFontDescription(const CFontDescription& other);
    explicit CFontDescription(const IFontDescription& other);
    CFontDescription& operator=(const CFontDescription&) = delete;

    virtual void CopyFrom(const CFontDescription& other) { Assign(other); }
    virtual void Assign(const IFontDescription& other);

    void SetFaceName(const char* name) override;
    const char* GetFaceName() const override { return m_faceName.GetCString(); }
    void SetSize(int size, int unit) override;
    int GetSize() const override { return m_size; }
    int GetSizeUnit() const override { return m_sizeUnit; }
    void SetQuality(int quality) override;
    int GetQuality() const override { return m_quality; }
    void SetWeight(int weight) override;
    int GetWeight() const override { return m_weight; }
    void SetItalic(bool italic) override;
    bool IsItalic() const override { return m_italic; }
    void SetUnderline(bool underline) override;
    bool IsUnderline() const override { return m_underline; }
    void SetStrikeOut(bool strikeOut) override;
    bool IsStrikeOut() const override { return m_strikeOut; }

    void Reset();
    Core::IEventProvider& GetChangedEvent() { return m_changed; }
    bool operator==(const CFontDescription& other) const { return AreFontDescriptionsEqual(*this, other); }

private:
    void CopyFields(const IFontDescription& other);

    Core::CCharString m_faceName{""};
    int m_size = 0;
    int m_quality = kFontQualityAntialiased;
    int m_weight = 400;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikeOut = false;
    int m_sizeUnit = kFontCharacterHeight;
    Core::CEventProvider m_changed;
};

class IFont
{
public:
    virtual IFontDescription& GetFont() = 0;
    virtual const IFontDescription& GetFont() const = 0;
    // The em height in pixels; 0 without a handle.
    virtual double GetCharacterHeight(Win::HDC dc) const = 0;
    virtual IFont* Clone() const = 0;
    virtual Win::HFONT GetHandle() = 0;
    virtual Win::HFONT GetHandle() const = 0;
    virtual ~IFont() = default;
};

// Owns its handle, made again after the description changed.
class CFont : public virtual IFont
{
public:
    explicit CFont(const IFont& other);
    explicit CFont(const IFontDescription& description);
    explicit CFont(Win::HFONT handle);
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    ~CFont() override;

    virtual void Assign(const CFont& other) { Assign(static_cast<const IFont&>(other)); }
    virtual void Assign(const IFont& other) { m_description.Assign(other.GetFont()); }
    // Takes the handle; the description is read from it.
    virtual void Attach(Win::HFONT handle);
    // The caller owns the handle; the font has none until its description changes.
    virtual Win::HFONT Detach();

    IFontDescription& GetFont() override { return m_description; }
    const IFontDescription& GetFont() const override { return m_description; }
    double GetCharacterHeight(Win::HDC dc) const override;
    IFont* Clone() const override;
    Win::HFONT GetHandle() override;
    Win::HFONT GetHandle() const override;

private:
    void MarkStale() { m_stale = true; }

    mutable Win::HFONT m_handle = nullptr;
    mutable bool m_stale = true;
    Core::TCommand<CFont> m_listener{this, &CFont::MarkStale};
    CFontDescription m_description;
};

class CFontManager;

// Borrows its handle from the manager, given back under the description it was acquired with.
class CSharedFont : public virtual IFont
{
public:
    explicit CSharedFont(CFontManager& manager);
    CSharedFont(CFontManager& manager, const IFontDescription& description);
    CSharedFont(const CSharedFont& other);
    CSharedFont& operator=(const CSharedFont&) = delete;
    ~CSharedFont() override;

    virtual void Assign(const IFont& other) { m_description.Assign(other.GetFont()); }
    virtual void Assign(const IFontDescription& description) { m_description.Assign(description); }
    virtual void Assign(const CSharedFont& other) { m_description.Assign(other.GetFont()); }

    IFontDescription& GetFont() override { return m_description; }
    const IFontDescription& GetFont() const override { return m_description; }
    double GetCharacterHeight(Win::HDC dc) const override;
    IFont* Clone() const override { return new CSharedFont(*this); }
    Win::HFONT GetHandle() override;
    Win::HFONT GetHandle() const override;

private:
    void MarkStale() { m_stale = true; }
    void GiveBack() const;

    CFontDescription m_description;
    CFontManager* m_manager;
    mutable Win::HFONT m_handle = nullptr;
    mutable std::unique_ptr<CFontDescription> m_acquiredWith;
    mutable bool m_stale = true;
    Core::TCommand<CSharedFont> m_listener{this, &CSharedFont::MarkStale};
};

// One handle per distinct description, counted by its users.
class CFontManager
{
public:
    CFontManager() = default;
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;
    // The handles are not deleted: the manager lives until the process ends.
    virtual ~CFontManager() = default;

    virtual Win::HFONT AcquireFont(const IFontDescription& description);
    virtual void ReleaseFont(const IFontDescription& description);

    // For tests: how many users hold the description's handle (0 when not cached).
    int GetUseCount(const IFontDescription& description);

private:
    struct Hash
    {
        std::size_t operator()(const CFontDescription& description) const;
    };
    struct Record
    {
        Win::HFONT handle = nullptr;
        int count = 0;
    };

    System::CCriticalSection m_lock;
    std::unordered_map<CFontDescription, Record, Hash> m_fonts;
};

CFontManager& GetFontManager();
// Read once from the system message font; the caller does not own it.
IFont& GetDefaultFont();
IFontDescription& GetDefaultFontDescription();

// The GDI side of a description: unit 1 becomes a negative height, quality 0..3 GDI's qualities.
Win::HFONT CreateFontHandle(const IFontDescription& description);
void ReadFontDescription(Win::HFONT handle, IFontDescription& description);

// Makes a font file (a skin's own) known by its family name to this process only; false when fontconfig
// cannot read it.
bool AddPrivateFontFile(const char* path);

} // namespace Tessik::Graphics
