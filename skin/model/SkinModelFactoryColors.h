// The colour and font objects a skin can bind to: a colour as its r, g and b parameters, a font as its size,
// style and weight parameters and its face-name string, made only for the identifiers the skin uses. The
// element handlers of the widgets that hold colours and fonts include this header.
#pragma once

#include "core/CStringUtils.h"
#include "core/Color.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/EnumToText.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/ParamValueToText.h"
#include "datamodel/StringInfo.h"
#include "skin/model/SkinModelFactory.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

namespace Tessik::AppEngine {

namespace ColorFont {

// A colour seen component by component as numbers from 0 to 1; the wrappers work on a copy of the target's
// colour and hand the whole colour back.
class CColorComponents : public Core::CColor
{
public:
    CColorComponents(const Core::CColor& color) : Core::CColor(color) {}

    template <unsigned char Core::CColor::*Component>
    float Get() const
    {
        return this->*Component * (1.0f / 255.0f);
    }
    // Out-of-range values are clamped, then rounded half up; NaN (a formula's 0/0) counts as 0, as its cast
    // would be undefined.
    template <unsigned char Core::CColor::*Component>
    void Set(float value)
    {
        const float scaled = value * 255.0f;
        const float clamped = scaled > 255.0f ? 255.0f : (scaled > 0.0f ? scaled : 0.0f);
        this->*Component = static_cast<unsigned char>(std::trunc(clamped + 0.5f));
    }
};

template <class X>
X& Deref(X& object)
{
    return object;
}

template <class X>
X& Deref(X* object)
{
    return *object;
}

} // namespace ColorFont

// How a target gives its font and takes a new one; a class whose font operations have other names
// specialises it. The font answers its description (GetFont) and clones itself (Clone, owned by the caller).
template <class T>
struct TFontAccess
{
    static auto& Get(T& target) { return ColorFont::Deref(target.GetFont()); }
    template <class F>
    static void Set(T& target, F& font)
    {
        target.SetFont(font);
    }
};

} // namespace Tessik::AppEngine

// The font of one target as the skin sees it: sizes in skin units (the target's size divided by the scale
// factor the target was built with). Every change goes through a clone of the target's font.
template <class T>
class FontWrapper
{
public:
    FontWrapper(T* target, double scale) : m_target(target), m_scale(scale) {}

    double GetFontSize() const
    {
        const double size = Description().GetSize();
        return m_scale == 0 ? size : std::round(size / m_scale);
    }
    // A size that is no number leaves the font as it is; others are limited to what an int holds.
    void SetFontSize(double value)
    {
        const double scaled = std::round(value * m_scale);
        if (std::isnan(scaled))
            return;
        const int size = static_cast<int>(
            std::clamp(scaled, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
        Change([size](auto& description) { description.SetSize(size, description.GetSizeUnit()); });
    }
    int GetItalic() const { return Description().IsItalic() ? 1 : 0; }
    void SetItalic(int value)
    {
        Change([value](auto& description) { description.SetItalic(value != 0); });
    }
    int GetBold() const { return Description().GetWeight() >= 700 ? 1 : 0; }
    void SetBold(int value)
    {
        Change([value](auto& description) { description.SetWeight(value != 0 ? 700 : 400); });
    }
    const char* GetFontName() const { return Description().GetFaceName(); }
    void SetFontName(const char* name)
    {
        Change([name](auto& description) { description.SetFaceName(name); });
    }

private:
    using Access = Tessik::AppEngine::TFontAccess<T>;

    decltype(auto) Description() const { return Access::Get(*m_target).GetFont(); }

    template <class F>
    void Change(F edit)
    {
        auto& font = Access::Get(*m_target);
        using Font = std::remove_pointer_t<decltype(font.Clone())>;
        const std::unique_ptr<Font> clone(font.Clone());
        if (clone == nullptr)
            return;
        edit(clone->GetFont());
        Access::Set(*m_target, *clone);
    }

    T* m_target;
    double m_scale;
};

namespace Tessik::AppEngine {

template <class W>
bool CSkinModelAttributeReader::PublishDescribedParam(const char* id, const Attributes& attributes, const char* name,
                                                      DataModel::Objects::CParamInfo& info, W* wrapper)
{
    bool result = ParseSubParamInfo(info, attributes, name);
    wrapper->GetWritableInfo().CopyFrom(info);
    result &= m_model->ExposeParam(id, static_cast<CParamForms::Object*>(wrapper), m_usedNames, 1);
    return result;
}

template <class T, class GetColor, class SetColor>
bool CSkinModelAttributeReader::ExposeColor(const char* base, const Attributes& attributes, T* target, GetColor getter,
                                            SetColor setter, Core::IEventProvider* event)
{
    using Components = ColorFont::CColorComponents;
    using Wrapper = DataModel::TCaptureValueSubStructWrapper<T, DataModel::Objects::IConstParamInfo,
                                                             DataModel::Objects::CParamInfo, Components, float>;
    struct CComponent
    {
        const char* name;
        float (Components::*get)() const;
        void (Components::*set)(float);
    };
    const CComponent components[] = {
        {"r", &Components::Get<&Core::CColor::r>, &Components::Set<&Core::CColor::r>},
        {"g", &Components::Get<&Core::CColor::g>, &Components::Set<&Core::CColor::g>},
        {"b", &Components::Get<&Core::CColor::b>, &Components::Set<&Core::CColor::b>},
    };
    bool result = true;
    std::string id;
    for (const CComponent& component : components) {
        id = base != nullptr ? base : "";
        id += ".";
        id += component.name;
        if (!m_usedNames->IsExposed(id.c_str()))
            continue;
        const Components current((target->*getter)());
        DataModel::Objects::CParamInfo info(2, 0, 1.0, (current.*component.get)(), component.name);
        info.SetValueToText(new DataModel::Objects::CParamValueToText("%.2f", false, "{value}"), true);
        auto* wrapper = new Wrapper(target, getter, setter, component.get, component.set, event, nullptr);
        result &= PublishDescribedParam(id.c_str(), attributes, component.name, info, wrapper);
    }
    return result;
}

template <class T>
bool CSkinModelAttributeReader::ExposeFont(double scale, const char* id, const Attributes& attributes, T* target)
{
    using namespace DataModel::Objects;
    using Fonts = FontWrapper<T>;
    if (Core::StrIsEmpty(id))
        return true;

    // Made on the first identifier in use; the model keeps it as long as the objects over it.
    Fonts* fonts = nullptr;
    std::string name;
    const auto used = [&](const char* suffix) {
        name = id;
        name += suffix;
        if (!m_usedNames->IsExposed(name.c_str()))
            return false;
        if (fonts == nullptr) {
            fonts = new Fonts(target, scale);
            m_model->AddOwned(new CoreUtilities::TDestroyAdapter<Fonts>(fonts));
        }
        return true;
    };
    const auto exposeEnumerated = [&](const char* attribute, const char* description, const char* items,
                                      int (Fonts::*get)() const, void (Fonts::*set)(int)) {
        CParamInfo info(1, 0, 1, (fonts->*get)(), description);
        info.SetValueToText(new CEnumToText(items, 0), true);
        return PublishDescribedParam(
            name.c_str(), attributes, attribute, info,
            new DataModel::TCaptureValueWrapper<Fonts, IConstParamInfo, CParamInfo, int>(fonts, get, set));
    };

    bool result = true;
    if (used(".font_size")) {
        CParamInfo info(2, 0, 1638, fonts->GetFontSize(), "Font Size");
        info.SetValueToText(new CParamValueToText("%.0f", false, "{value}"), true);
        result &= PublishDescribedParam(name.c_str(), attributes, "font_size", info,
                                        new DataModel::TCaptureValueWrapper<Fonts, IConstParamInfo, CParamInfo, double>(
                                            fonts, &Fonts::GetFontSize, &Fonts::SetFontSize));
    }
    if (used(".font_style"))
        result &= exposeEnumerated("font_style", "Font Style", "Normal;Italic", &Fonts::GetItalic, &Fonts::SetItalic);
    if (used(".font_weight"))
        result &= exposeEnumerated("font_weight", "Font Weight", "Normal;Bold", &Fonts::GetBold, &Fonts::SetBold);
    if (used(".font_face")) {
        CStringInfo info;
        info.SetName("Font Name");
        info.SetDefault(fonts->GetFontName());
        result &= ParseSubObjectInfo(info, attributes, "font_face");
        if (const char* face = attributes.GetValue("font_face.default"))
            info.SetDefault(face);
        auto* wrapper = new DataModel::TCaptureValueWrapper<Fonts, IConstStringInfo, CStringInfo, const char*>(
            fonts, &Fonts::GetFontName, &Fonts::SetFontName);
        wrapper->GetWritableInfo().CopyFrom(info);
        result &= m_model->ExposeString(name.c_str(), static_cast<CStringForms::Object*>(wrapper), m_usedNames, 1);
    }
    return result;
}

} // namespace Tessik::AppEngine
