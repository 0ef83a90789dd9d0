// The 3-D view elements of skins: VIEW_3D, an OpenGL scene widget over a tree of 3-D objects, and the objects
// that nest in it (XY_CURVES_3D, COLOR_SURFACE_3D, GRID_3D, GL_OBJECT_3D), with the adapters that let the 3-D
// objects read the model's curves, surfaces and parameter descriptions through the viewers' bindings.
#pragma once

#include "graphics/GL3DObjects.h"
#include "widgets/ParamViewerConfig.h"
#include "widgets/viewers/CurveViewer.h"

namespace Tessik::GUI::OpenGL {

// A 3-D object a skin script draws: the script runs where the object's own content goes. The script is the
// skin model's; disconnecting forgets it, so that a draw after the engine has gone does nothing.
class C3DGLScriptObject : public C3DObjectBase, public virtual Core::IDisconnect
{
public:
    explicit C3DGLScriptObject(Core::ICommand* script) : m_script(script) {}
    void Disconnect() override { m_script = nullptr; }
    // Asks the viewer for a redraw while visible.
    void Invalidate() { NotifyRedrawIfVisible(); }

protected:
    void DrawContent() override
    {
        if (m_script != nullptr)
            m_script->Execute();
    }

private:
    Core::ICommand* m_script;
};

} // namespace Tessik::GUI::OpenGL

namespace Tessik::AppEngine {

class CSkinUIVocabulary;

// An axis configuration as the 3-D objects read it; its event is the configuration's.
class CAxisPositionsAdapter : public GUI::OpenGL::IAxisPositions
{
public:
    explicit CAxisPositionsAdapter(DataModel::Controls::IParamViewerConfig& config) : m_config(config) {}
    int GetEffectivePositionsCount() const override { return m_config.GetEffectivePositionsCount(); }
    int GetVisiblePositionsCount() const override;
    double GetDefaultValuePosition(bool clamp) const override { return m_config.GetDefaultValuePosition(clamp); }
    double GetRangeStartPosition(bool clamp) const override { return m_config.GetRangeStartPosition(clamp); }
    double GetRangeEndPosition(bool clamp) const override { return m_config.GetRangeEndPosition(clamp); }
    Core::IEventProvider& GetChangedEvent() override { return m_config.GetChangedEvent(); }

private:
    DataModel::Controls::IParamViewerConfig& m_config;
};

// A curve binding as positions; it fires on curve changes and on axis changes alike.
class CCurvePositionsAdapter : public GUI::OpenGL::ICurvePositions
{
public:
    explicit CCurvePositionsAdapter(DataModel::Controls::ICurveViewer& viewer);
    ~CCurvePositionsAdapter() override;
    CCurvePositionsAdapter(const CCurvePositionsAdapter&) = delete;
    CCurvePositionsAdapter& operator=(const CCurvePositionsAdapter&) = delete;
    GUI::OpenGL::IAxisPositions* GetXAxisConfig() override { return &m_x; }
    GUI::OpenGL::IAxisPositions* GetYAxisConfig() override { return &m_y; }
    double GetYPositionAt(double x, bool clamp) const override { return m_viewer.GetYPositionAt(x, clamp); }
    Core::IEventProvider& GetChangedEvent() override { return m_changed; }

private:
    void Notify() { m_changed.Notify(); }
    DataModel::Controls::ICurveViewer& m_viewer;
    CAxisPositionsAdapter m_x, m_y;
    Core::CEventProvider m_changed;
    Core::TCommand<CCurvePositionsAdapter> m_notify{this, &CCurvePositionsAdapter::Notify};
};

// A surface binding as positions; it fires on surface changes and on axis changes alike.
class CSurfacePositionsAdapter : public GUI::OpenGL::ISurfacePositions
{
public:
    explicit CSurfacePositionsAdapter(DataModel::Controls::ISurfaceViewer& viewer);
    ~CSurfacePositionsAdapter() override;
    CSurfacePositionsAdapter(const CSurfacePositionsAdapter&) = delete;
    CSurfacePositionsAdapter& operator=(const CSurfacePositionsAdapter&) = delete;
    GUI::OpenGL::IAxisPositions* GetXAxisConfig() override { return &m_x; }
    GUI::OpenGL::IAxisPositions* GetYAxisConfig() override { return &m_y; }
    double GetZPositionAt(double x, double y, bool clamp) const override
    {
        return m_viewer.GetZPositionAt(x, y, clamp);
    }
    Core::IEventProvider& GetChangedEvent() override { return m_changed; }

private:
    void Notify() { m_changed.Notify(); }
    DataModel::Controls::ISurfaceViewer& m_viewer;
    CAxisPositionsAdapter m_x, m_y;
    Core::CEventProvider m_changed;
    Core::TCommand<CSurfacePositionsAdapter> m_notify{this, &CSurfacePositionsAdapter::Notify};
};

// Adds the 3-D view family; called once where the user interface starts.
void AddView3DElementFamilies(CSkinUIVocabulary& vocabulary);

} // namespace Tessik::AppEngine
