// SVG through librsvg, which draws on the surface's cairo context. The current colour is substituted into
// the document text before parsing, so that only paint values written "currentcolor" (in any case) take it.
#include "graphics/SVGImage.h"

#include "graphics/Bitmap.h"
#include "graphics/BitmapUtilities.h"
#include "graphics/GdiBridge.h"
#include "graphics/ImageFile.h"
#include "graphics/Rounding.h"

#include <librsvg/rsvg.h>
#include <tinyxml2.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tessik::Graphics {

namespace {

class CRsvgImage : public IConstSVGImage
{
public:
    CRsvgImage(RsvgHandle* handle, double width, double height) : m_handle(handle), m_width(width), m_height(height) {}
    CRsvgImage(const CRsvgImage&) = delete;
    CRsvgImage& operator=(const CRsvgImage&) = delete;
    ~CRsvgImage() override { g_object_unref(m_handle); }

    double GetWidth() const override { return m_width; }
    double GetHeight() const override { return m_height; }
    void Draw(IDrawSurface& surface) const override
    {
        auto* context = static_cast<cairo_t*>(surface.GetInterface(kCairoContextInterfaceId));
        if (context == nullptr || m_width <= 0 || m_height <= 0)
            return;
        const RsvgRectangle viewport{0, 0, m_width, m_height};
        cairo_save(context);
        // librsvg adds to the current path: a path kept from the caller's clip would be filled and stroked.
        cairo_new_path(context);
        rsvg_handle_render_document(m_handle, context, &viewport, nullptr);
        cairo_restore(context);
    }

private:
    RsvgHandle* m_handle;
    double m_width;
    double m_height;
};

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Case-blind, as CSS keywords are: editors write "currentColor".
bool KeywordAt(const std::string& text, std::size_t at, const char* keyword, std::size_t length)
{
    if (at + length > text.size())
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != keyword[i])
            return false;
    }
    return true;
}

// "currentcolor" as a whole value of an attribute or a style property becomes the colour. A value starts
// after an opening quote (one that follows "=") or after the ":" of a style property; an attribute or a
// namespace prefix of that name is left alone.
std::string SubstituteCurrentColor(const std::string& text, const Core::CColor& color)
{
    static constexpr char kKeyword[] = "currentcolor";
    const std::size_t keywordLength = sizeof kKeyword - 1;
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", color.r, color.g, color.b);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t hit = 0; hit + keywordLength <= text.size(); ++hit) {
        if (!KeywordAt(text, hit, kKeyword, keywordLength))
            continue;
        std::size_t before = hit;
        while (before > 0 && IsBlank(text[before - 1]))
            --before;
        bool valueStart = false;
        if (before > 0 && (text[before - 1] == '"' || text[before - 1] == '\'')) {
            std::size_t equals = before - 1;
            while (equals > 0 && IsBlank(text[equals - 1]))
                --equals;
            valueStart = equals > 0 && text[equals - 1] == '=';
        } else if (before > 0 && text[before - 1] == ':') {
            valueStart = true;
        }
        const std::size_t end = hit + keywordLength;
        std::size_t after = end;
        while (after < text.size() && IsBlank(text[after]))
            ++after;
        const bool valueEnd =
            (end >= text.size() || !IsNameChar(text[end])) && (after >= text.size() || text[after] != '=');
        if (!valueStart || !valueEnd)
            continue;
        out.append(text, pos, hit - pos);
        out += hex;
        pos = end;
        hit = end - 1;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

// How many elements a picture may draw once its references are followed: a few kilobytes of nested
// <use> would otherwise make the renderer draw billions and hold the editor for seconds.
constexpr std::uint64_t kMaxDrawnElements = 200000;

// Counts the elements that drawing the document instantiates, each <use> standing for what it refers to,
// up to just past the bound. A reference cycle counts as past it.
class CDrawnElementCounter
{
public:
    explicit CDrawnElementCounter(const tinyxml2::XMLElement* root) { Index(root); }

    std::uint64_t Count(const tinyxml2::XMLElement* element)
    {
        const auto known = m_counts.find(element);
        if (known != m_counts.end())
            return known->second;
        m_counts[element] = kPast; // while counting: a reference back to it is a cycle
        std::uint64_t count = 1;
        if (IsUse(element))
            if (const tinyxml2::XMLElement* target = Target(element))
                count = Add(count, Count(target));
        for (const tinyxml2::XMLElement* c = element->FirstChildElement(); c != nullptr && count < kPast;
             c = c->NextSiblingElement())
            count = Add(count, Count(c));
        m_counts[element] = count;
        return count;
    }

    static constexpr std::uint64_t kPast = kMaxDrawnElements + 1;

private:
    static std::uint64_t Add(std::uint64_t a, std::uint64_t b) { return a + b >= kPast ? kPast : a + b; }
    static const char* LocalName(const tinyxml2::XMLElement* element)
    {
        const char* name = element->Name();
        const char* colon = std::strrchr(name, ':');
        return colon != nullptr ? colon + 1 : name;
    }
    static bool IsUse(const tinyxml2::XMLElement* element) { return std::strcmp(LocalName(element), "use") == 0; }
    const tinyxml2::XMLElement* Target(const tinyxml2::XMLElement* use) const
    {
        const char* href = use->Attribute("href");
        if (href == nullptr)
            href = use->Attribute("xlink:href");
        if (href == nullptr || *href != '#')
            return nullptr;
        const auto it = m_ids.find(href + 1);
        return it != m_ids.end() ? it->second : nullptr;
    }
    void Index(const tinyxml2::XMLElement* element)
    {
        std::vector<const tinyxml2::XMLElement*> pending{element};
        while (!pending.empty()) {
            const tinyxml2::XMLElement* e = pending.back();
            pending.pop_back();
            if (const char* id = e->Attribute("id"))
                m_ids.emplace(id, e);
            for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c != nullptr; c = c->NextSiblingElement())
                pending.push_back(c);
        }
    }

    std::unordered_map<std::string, const tinyxml2::XMLElement*> m_ids;
    std::unordered_map<const tinyxml2::XMLElement*, std::uint64_t> m_counts;
};

// False for a document that would draw more elements than the bound. A text this check cannot read is
// left to the renderer, which refuses what is not well formed.
bool DrawsWithinBound(const std::string& document)
{
    tinyxml2::XMLDocument xml(false, tinyxml2::COLLAPSE_WHITESPACE);
    if (xml.Parse(document.data(), document.size()) != tinyxml2::XML_SUCCESS || xml.RootElement() == nullptr)
        return true;
    CDrawnElementCounter counter(xml.RootElement());
    return counter.Count(xml.RootElement()) < CDrawnElementCounter::kPast;
}

IConstSVGImage* Parse(const std::string& document)
{
    if (!DrawsWithinBound(document)) {
        std::fprintf(stderr, "SVG: the picture draws more than %llu elements; refused\n",
                     static_cast<unsigned long long>(kMaxDrawnElements));
        return nullptr;
    }
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(document.data()), document.size(), &error);
    if (error != nullptr)
        g_error_free(error);
    if (handle == nullptr)
        return nullptr;
    rsvg_handle_set_dpi(handle, 96);
    double width = 0, height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
        // Without absolute width and height the picture takes the size of its view box.
        gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
        RsvgLength w, h;
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
        width = hasViewBox ? viewBox.width : 0;
        height = hasViewBox ? viewBox.height : 0;
    }
    return new CRsvgImage(handle, width, height);
}

CSharedBitmapHandle* LoadSvgForImageFile(const char* path, double scale, bool* hasTransparency)
{
    Win::HBITMAP bitmap = RasterizeSVGFile(path, scale, hasTransparency);
    return bitmap != nullptr ? new CSharedBitmapHandle(bitmap, true) : nullptr;
}

} // namespace

Win::HBITMAP IConstSVGImage::Rasterize(double scale, bool* hasTransparency) const
{
    const int width = RoundPixels(GetWidth() * scale);
    const int height = RoundPixels(GetHeight() * scale);
    if (hasTransparency != nullptr)
        *hasTransparency = true;
    // Beyond the largest image side the loaders accept, a picture would ask for gigabytes: nothing.
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
        return nullptr;
    CBitmapAdapter bitmap(CreateDIB(Core::C2DSize(width, height), 32));
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    if (!surface)
        return nullptr;
    surface->GetTransform().Scale(width / GetWidth(), height / GetHeight());
    Draw(*surface);
    surface.reset();
    if (hasTransparency != nullptr && bitmap.GetBits() != nullptr)
        *hasTransparency = ScanBitmapForTransparency(bitmap);
    return bitmap.DetachHandle();
}

IConstSVGImage* LoadSVGImageFile(const char* path)
{
    if (path == nullptr || *path == '\0')
        return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return Parse(SubstituteCurrentColor(text, Core::CColor(0, 0, 0)));
}

IConstSVGImage* CreateSVGImageFromText(const char* text, const Core::CColor& currentColor)
{
    if (text == nullptr)
        return nullptr;
    return Parse(SubstituteCurrentColor(text, currentColor));
}

Win::HBITMAP RasterizeSVGFile(const char* path, double scale, bool* hasTransparency)
{
    std::unique_ptr<IConstSVGImage> image(LoadSVGImageFile(path));
    if (!image) {
        if (hasTransparency != nullptr)
            *hasTransparency = true;
        return nullptr;
    }
    return image->Rasterize(scale, hasTransparency);
}

// Image files ending in ".svg" are served by this layer unless another loader is installed.
SvgFileLoader GetDefaultSvgImageLoader()
{
    return &LoadSvgForImageFile;
}

} // namespace Tessik::Graphics
