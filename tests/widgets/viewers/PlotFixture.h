// What the plot tests share: curves and surfaces from lambdas that count their evaluations (and a curve's
// runs of them), unit axes,
// a small image surface read back as a picture of characters, and PNG dumps for a look.
#pragma once

#include "datamodel/2DGraphics.h"
#include "datamodel/CaptureCurve.h"
#include "tests/datamodel/Listeners.h"
#include "tests/graphics/SurfaceFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace PlotTest {

using namespace Tessik;

class CLambdaCurve : public virtual Math::IFunction
{
public:
    explicit CLambdaCurve(std::function<double(double)> f) : m_f(std::move(f)) {}

    double operator()(double x) const override
    {
        arguments.push_back(x);
        return m_f(x);
    }
    void Evaluate(const double* x, double* y, int count) const override
    {
        runs.push_back(count);
        Math::IFunction::Evaluate(x, y, count);
    }
    Math::IFunction* Clone() const override { return new CLambdaCurve(m_f); }
    const char* GetTypeId() const override { return "{00000000-0000-0000-0000-0000000CA1C0}"; }
    bool Serialize(Serialization::IWriteDataStream&) const override { return false; }
    bool DeSerialize(Serialization::IReadDataStream&) override { return false; }

    mutable std::vector<double> arguments;
    // The length of each run asked at once.
    mutable std::vector<int> runs;

private:
    std::function<double(double)> m_f;
};

class CLambdaSurface : public virtual Math::IBinaryFunction
{
public:
    explicit CLambdaSurface(std::function<double(double, double)> f) : m_f(std::move(f)) {}

    double operator()(double x, double y) const override
    {
        arguments.emplace_back(x, y);
        return m_f(x, y);
    }
    Math::IBinaryFunction* Clone() const override { return new CLambdaSurface(m_f); }
    const char* GetTypeId() const override { return "{00000000-0000-0000-0000-0000000CA1C1}"; }
    bool Serialize(Serialization::IWriteDataStream&) const override { return false; }
    bool DeSerialize(Serialization::IReadDataStream&) override { return false; }

    mutable std::vector<std::pair<double, double>> arguments;

private:
    std::function<double(double, double)> m_f;
};

// Counts a drawer's redraw requests, and keeps their areas, while it lives.
class CRedrawCount : public virtual Core::TIArgNotify<const Core::C2DRectangle&>
{
public:
    explicit CRedrawCount(Graphics::I2DGraphics& graphics) : m_graphics(graphics)
    {
        m_graphics.GetRedrawEvent().AddListener(this);
    }
    ~CRedrawCount() override { m_graphics.GetRedrawEvent().RemoveListener(this); }
    void Notify(const Core::C2DRectangle& area) override
    {
        ++count;
        areas.push_back(area);
    }

    int count = 0;
    std::vector<Core::C2DRectangle> areas;

private:
    Graphics::I2DGraphics& m_graphics;
};

// A model curve over f with both axes continuous from min to max (default at min unless given).
struct CCurveModel
{
    explicit CCurveModel(std::function<double(double)> f, double min = 0, double max = 1, double yDefault = 0)
        : function(new CLambdaCurve(std::move(f))), curve(function, true)
    {
        curve.GetWritableInfo().SetXInfo(DataModel::Objects::CParamInfo(2, min, max, min));
        curve.GetWritableInfo().SetYInfo(DataModel::Objects::CParamInfo(2, min, max, yDefault));
    }
    CLambdaCurve* function;
    DataModel::Objects::CCaptureCurve curve;
};

// Rows top to bottom, '#' where anything was drawn, '.' elsewhere.
inline std::string Picture(const Tests::CImageSurface& image)
{
    std::string text;
    const int w = cairo_image_surface_get_width(image.image);
    const int h = cairo_image_surface_get_height(image.image);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            text += image.Alpha(x, y) != 0 ? '#' : '.';
        text += '\n';
    }
    return text;
}

inline std::string Rows(std::initializer_list<const char*> rows)
{
    std::string text;
    for (const char* row : rows)
        text += std::string(row) + '\n';
    return text;
}

// Written to $PLOT_PNG_DIR when it is set, to look at.
inline void SavePng(const Tests::CImageSurface& image, const std::string& name)
{
    if (const char* folder = std::getenv("PLOT_PNG_DIR")) {
        cairo_surface_flush(image.image);
        cairo_surface_write_to_png(image.image, (std::string(folder) + "/" + name + ".png").c_str());
    }
}

} // namespace PlotTest
