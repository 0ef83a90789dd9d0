// The linear image meter: a parameter shown as a bar, a track image whose part from the start end up to
// the value is drawn from a selected image, with an optional thumb image at the value. The track drawer
// and the graphics template are shared with the image slider.
#pragma once

#include "widgets/ImageCatalog.h"
#include "widgets/MultiImageDrawer.h"
#include "widgets/controls/ParamMeter.h"

#include <algorithm>

namespace Tessik::DataModel::GUIWidgets {

// A drawer that announces areas of its own choosing, not only its whole size.
class CAreaRedrawGraphics : public Graphics::C2DGraphicsBase
{
public:
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() override { return m_areas; }

protected:
    void RedrawArea(const Core::C2DRectangle& area) { m_areas.Notify(area); }
    void RedrawAll();

private:
    Core::TArgEventProvider<const Core::C2DRectangle&> m_areas;
};

// One bar from two images cut at a ratio along one axis, with a margin at each end. Position 0 lies at the
// start end: left when horizontal, bottom when vertical.
class CMultiBitmapLinearDrawer : public CAreaRedrawGraphics
{
public:
    void SetHorizontal(bool horizontal);
    bool IsHorizontal() const { return m_horizontal; }
    void SetStateIndex(int index);
    int GetStateIndex() const { return m_state; }
    void SetMarginBefore(int margin);
    int GetMarginBefore() const { return m_marginBefore; }
    void SetMarginAfter(int margin);
    int GetMarginAfter() const { return m_marginAfter; }
    void SetReversed(bool reversed);
    bool IsReversed() const { return m_reversed; }
    // A ratio that is not a number is never stored.
    void SetRatio(float ratio);
    // The ratio drawn: with a positions count of 2 or more, the nearest of that many evenly spaced positions.
    float GetRatio() const { return m_ratio; }
    // Below 2 (-1 by default) every ratio is drawn as it is.
    void SetPositionsCount(int count);
    int GetPositionsCount() const { return m_positions; }
    Graphics::CDynamicImageCatalog& GetTrackImages() { return m_track; }
    Graphics::CDynamicImageCatalog& GetSelectedImages() { return m_selected; }
    // The widest and the tallest image of both catalogs, taken separately.
    void FitToImages();
    // The selected part, for repaint areas.
    Core::C2DRectangle GetSelectedRectangle() const;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override;

private:
    // The usable length between the margins (never below 0) and the selected share of it.
    int UsableLength() const;
    int SelectedLength() const;

    Graphics::CDynamicImageCatalog m_track;
    Graphics::CDynamicImageCatalog m_selected;
    void ApplyRatio();

    float m_ratio = 0;
    float m_requestedRatio = 0;
    int m_positions = -1;
    int m_state = 0;
    bool m_reversed = false;
    bool m_horizontal = false;
    int m_marginBefore = 0;
    int m_marginAfter = 0;
};

// A track and a thumb placed from a viewer's position, their images switched by a widget state. The
// thumb's centre runs over the usable pixels of the track; the thumb may hang over the track's ends.
template <class TState, int kStates, class TWidgetState>
class TGUISkinParamLinearMeterGraphics : public CAreaRedrawGraphics
{
public:
    TGUISkinParamLinearMeterGraphics(Controls::CBaseParamViewer& position,
                                     const Core::TIConstValue<TWidgetState>& state)
        : m_position(position), m_state(state)
    {
        m_track.GetTrackImages().SetCount(kStates);
        m_track.GetSelectedImages().SetCount(kStates);
        m_thumb.SetCount(kStates);
        m_position.GetPositionChangedEvent().AddListener(m_valueCommand);
        m_position.GetReverseChangedEvent().AddListener(m_valueCommand);
        m_state.GetValueChangedEvent().AddListener(m_stateCommand);
    }
    ~TGUISkinParamLinearMeterGraphics() override
    {
        m_state.GetValueChangedEvent().RemoveListener(&m_stateCommand);
        m_position.GetReverseChangedEvent().RemoveListener(&m_valueCommand);
        m_position.GetPositionChangedEvent().RemoveListener(&m_valueCommand);
    }

    CMultiBitmapLinearDrawer& GetTrack() { return m_track; }
    const CMultiBitmapLinearDrawer& GetTrack() const { return m_track; }
    Graphics::CMultiImageDrawer& GetThumb() { return m_thumb; }
    const Graphics::CMultiImageDrawer& GetThumb() const { return m_thumb; }
    // -1 in a coordinate means the middle.
    void SetTrackCentre(const Core::C2DPoint& centre) { m_trackCentre = centre; }
    void SetThumbCentre(const Core::C2DPoint& centre) { m_thumbCentre = centre; }

    // Where the track drawer sits inside the graphics.
    Core::C2DPoint GetTrackOffset() const
    {
        const Core::C2DPoint c = TrackCentre();
        const Core::C2DPoint u = ThumbCentre();
        if (m_track.IsHorizontal())
            return Core::C2DPoint(std::max(u.x - m_track.GetMarginBefore(), 0), std::max(u.y, c.y) - c.y);
        return Core::C2DPoint(std::max(u.x, c.x) - c.x, std::max(u.y - m_track.GetMarginAfter(), 0));
    }
    // The thumb image's top-left corner.
    Core::C2DPoint GetThumbPosition() const
    {
        const Core::C2DPoint c = TrackCentre();
        const Core::C2DPoint u = ThumbCentre();
        const Core::C2DPoint o = GetTrackOffset();
        const Core::C2DSize t = Size(m_track);
        const float r = m_track.GetRatio();
        const int before = m_track.GetMarginBefore();
        const int after = m_track.GetMarginAfter();
        if (m_track.IsHorizontal()) {
            const int along = static_cast<int>(static_cast<float>(t.width - before - after - 1) * r + 0.5f);
            return Core::C2DPoint(along + before + o.x - u.x, std::max(u.y, c.y) - u.y);
        }
        const int along = static_cast<int>(static_cast<float>(t.height - before - after - 1) * (1 - r) + 0.5f);
        return Core::C2DPoint(std::max(u.x, c.x) - u.x, along + after + o.y - u.y);
    }
    Core::C2DSize GetNaturalSize() const
    {
        const Core::C2DSize t = Size(m_track);
        const Core::C2DSize u = Size(m_thumb);
        const Core::C2DPoint tc = TrackCentre();
        const Core::C2DPoint uc = ThumbCentre();
        const int start = OverhangStart();
        const int end = OverhangEnd();
        if (m_track.IsHorizontal())
            return Core::C2DSize(t.width + start + end,
                                 std::max(t.height - tc.y, u.height - uc.y) + std::max(tc.y, uc.y));
        return Core::C2DSize(std::max(t.width - tc.x, u.width - uc.x) + std::max(tc.x, uc.x), t.height + start + end);
    }
    // The track takes the length less the thumb's overhangs; across the axis it keeps its size.
    void SetSize(const Core::C2DSize& size) override
    {
        C2DGraphicsBase::SetSize(size);
        Core::C2DSize track = Size(m_track);
        const int length =
            std::max((m_track.IsHorizontal() ? size.width : size.height) - OverhangStart() - OverhangEnd(), 0);
        (m_track.IsHorizontal() ? track.width : track.height) = length;
        m_track.SetSize(track);
    }

    void UpdateValue()
    {
        RedrawArea(ThumbRectangle());
        const Core::C2DRectangle oldSelected = m_track.GetSelectedRectangle();
        const bool oldReversed = m_track.IsReversed();
        m_track.SetRatio(static_cast<float>(m_position.GetPosition()));
        m_track.SetReversed(m_position.IsReverse());
        RedrawArea(ThumbRectangle());
        if (oldReversed != m_track.IsReversed()) {
            RedrawArea(TrackRectangle());
            return;
        }
        const Core::C2DRectangle newSelected = m_track.GetSelectedRectangle();
        const bool oldLarger = oldSelected.width > newSelected.width || oldSelected.height > newSelected.height;
        Core::C2DRectangle changed = oldLarger ? oldSelected : newSelected;
        changed.Exclude(oldLarger ? newSelected : oldSelected);
        const Core::C2DPoint offset = GetTrackOffset();
        changed.x += offset.x;
        changed.y += offset.y;
        RedrawArea(changed);
    }
    void UpdateState()
    {
        const int index = StateToImageIndex(m_state.GetValue());
        m_track.SetStateIndex(index);
        m_thumb.SetIndex(index);
        RedrawArea(ThumbRectangle());
        RedrawArea(TrackRectangle());
    }

    void Draw(Graphics::IDrawSurface& surface) override
    {
        const Core::C2DPoint offset = GetTrackOffset();
        surface.SaveState();
        surface.GetTransform().Translate(offset.x, offset.y);
        m_track.Draw(surface);
        surface.RestoreState();
        const Core::C2DPoint thumb = GetThumbPosition();
        surface.SaveState();
        surface.GetTransform().Translate(thumb.x, thumb.y);
        m_thumb.Draw(surface);
        surface.RestoreState();
    }
    bool HitTest(const Core::C2DPoint& point) const override
    {
        const Core::C2DPoint offset = GetTrackOffset();
        if (m_track.HitTest(Core::C2DPoint(point.x - offset.x, point.y - offset.y)))
            return true;
        const Core::C2DPoint thumb = GetThumbPosition();
        return m_thumb.HitTest(Core::C2DPoint(point.x - thumb.x, point.y - thumb.y));
    }
    bool SetOpacity(double) override { return false; }
    bool IsTransparent() const override
    {
        const Core::C2DSize natural = GetNaturalSize();
        const Core::C2DSize track = Size(m_track);
        return m_track.IsTransparent() || natural.width > track.width || natural.height > track.height;
    }

protected:
    virtual int StateToImageIndex(TWidgetState state) const = 0;

private:
    static Core::C2DSize Size(const Graphics::IConst2DSize& drawer)
    {
        Core::C2DSize size;
        return drawer.GetSize(size);
    }
    static Core::C2DPoint Centre(const Core::C2DPoint& stored, const Core::C2DSize& size)
    {
        return Core::C2DPoint(stored.x == -1 ? (size.width - 1) / 2 : stored.x,
                              stored.y == -1 ? (size.height - 1) / 2 : stored.y);
    }
    Core::C2DPoint TrackCentre() const { return Centre(m_trackCentre, Size(m_track)); }
    Core::C2DPoint ThumbCentre() const { return Centre(m_thumbCentre, Size(m_thumb)); }
    // How far the thumb reaches beyond the start end and the other end.
    int OverhangStart() const
    {
        const Core::C2DSize u = Size(m_thumb);
        const Core::C2DPoint c = ThumbCentre();
        if (m_track.IsHorizontal())
            return u.width == 0 ? 0 : std::max(c.x - m_track.GetMarginBefore(), 0);
        return u.height == 0 ? 0 : std::max(c.y - m_track.GetMarginAfter(), 0);
    }
    int OverhangEnd() const
    {
        const Core::C2DSize u = Size(m_thumb);
        const Core::C2DPoint c = ThumbCentre();
        if (m_track.IsHorizontal())
            return u.width == 0 ? 0 : std::max(u.width - 1 - c.x - m_track.GetMarginAfter(), 0);
        return u.height == 0 ? 0 : std::max(u.height - 1 - c.y - m_track.GetMarginBefore(), 0);
    }
    Core::C2DRectangle ThumbRectangle() const { return Core::C2DRectangle(GetThumbPosition(), Size(m_thumb)); }
    Core::C2DRectangle TrackRectangle() const { return Core::C2DRectangle(GetTrackOffset(), Size(m_track)); }

    Core::C2DPoint m_trackCentre{-1, -1};
    Core::C2DPoint m_thumbCentre{-1, -1};
    CMultiBitmapLinearDrawer m_track;
    Graphics::CMultiImageDrawer m_thumb;
    Controls::CBaseParamViewer& m_position;
    const Core::TIConstValue<TWidgetState>& m_state;
    Core::TCommand<TGUISkinParamLinearMeterGraphics> m_valueCommand{this,
                                                                    &TGUISkinParamLinearMeterGraphics::UpdateValue};
    Core::TCommand<TGUISkinParamLinearMeterGraphics> m_stateCommand{this,
                                                                    &TGUISkinParamLinearMeterGraphics::UpdateState};
};

// Slot 0 holds the disabled images, slot 1 the others.
class CGUIImageParamLinearMeterGraphics
    : public TGUISkinParamLinearMeterGraphics<InactiveWidget::EStateValue, 2, GUI::ILightWidget::EWidgetState>
{
public:
    CGUIImageParamLinearMeterGraphics(Controls::CBaseParamViewer& position,
                                      const Core::TIConstValue<GUI::ILightWidget::EWidgetState>& state);

protected:
    int StateToImageIndex(GUI::ILightWidget::EWidgetState state) const override { return state != 0 ? 1 : 0; }
};

class CGUIImageParamLinearMeter : public GUI::CLightWidget
{
public:
    explicit CGUIImageParamLinearMeter(Objects::TICaptureParam* param);
    ~CGUIImageParamLinearMeter() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    Controls::CParamViewer& GetViewer() { return m_viewer; }
    CGUIImageParamLinearMeterGraphics& GetMeterGraphics() { return m_graphics; }
    // The track fitted to its images, the thumb to its own, and the widget to both.
    void FitToImages();

private:
    Controls::CParamViewer m_viewer;
    CGUIImageParamLinearMeterGraphics m_graphics;
};

} // namespace Tessik::DataModel::GUIWidgets
