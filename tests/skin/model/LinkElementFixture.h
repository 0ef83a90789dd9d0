// A skin model filled by hand with the objects that links and selectors name, and a factory that reads a
// MODEL document (pre-parse, parse and build) into it, with every message kept.
#pragma once

#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/ManualClock.h"
#include "math/FormulaBuilder.h"
#include "skin/model/CustomActionTestLog.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::AppEngine::Testing {

using namespace DataModel::Objects;

class LinkElementFixture : public ::testing::Test
{
protected:
    using CReadOnlyParam =
        DataModel::TConstCaptureValueWrapper<LinkElementFixture, IConstParamInfo, CParamInfo, double>;

    LinkElementFixture() : model(&timers, nullptr, nullptr, &log), parser(log) {}

    CCaptureParam* AddParam(const char* id, double min, double max, double value)
    {
        auto* param = new CCaptureParam();
        param->GetWritableInfo().SetMax(max);
        param->GetWritableInfo().SetMin(min);
        param->SetValue(value);
        model.ExposeParam(id, param, nullptr, 1);
        return param;
    }

    CCaptureString* AddString(const char* id, const char* text = "")
    {
        auto* string = new CCaptureString(text);
        model.ExposeString(id, static_cast<CStringForms::Object*>(string), nullptr, 1);
        return string;
    }

    // y = formula of x.
    CCaptureCurve* AddCurve(const char* id, const char* formula = "0")
    {
        auto* curve = new CCaptureCurve(CFunctionFormulaBuilder("x").Build(formula));
        model.ExposeCurve(id, static_cast<CCurveForms::Object*>(curve), nullptr, 1);
        return curve;
    }

    // z = formula of x and y.
    CCaptureSurface* AddSurface(const char* id, const char* formula = "0")
    {
        auto* surface = new CCaptureSurface(CBinaryFunctionFormulaBuilder("x", "y").Build(formula));
        model.ExposeSurface(id, static_cast<CSurfaceForms::Object*>(surface), nullptr, 1);
        return surface;
    }

    CCaptureCustomProperty* AddProperty(const char* id)
    {
        auto* property = new CCaptureCustomProperty();
        model.ExposeCustomProperty(id, static_cast<CCustomPropertyForms::Object*>(property), nullptr, 1);
        return property;
    }

    // A parameter that answers only the read-only interface; it reads readOnlyValue.
    void AddReadOnlyParam(const char* id)
    {
        auto* param = new CReadOnlyParam(this, &LinkElementFixture::ReadOnlyValue);
        param->GetWritableInfo().SetMax(1);
        model.ExposeConstParam(id, static_cast<CParamForms::ConstObject*>(param), nullptr, 1);
    }
    double ReadOnlyValue() const { return readOnlyValue; }

    // Reads the body inside a MODEL element through both passes (prePass) or with every name used.
    bool Parse(const std::string& body, bool prePass = true)
    {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        // The process id keeps side-by-side runs of the suite (other build folders) out of each other's files.
        const std::string path = ::testing::TempDir() + "/" + test + "-" + std::to_string(::getpid()) + ".xml";
        std::ofstream(path) << "<MODEL>" << body << "</MODEL>";
        written.push_back(path);
        factory = std::make_unique<CSkinModelFactory>(&log, &parser, &model);
        return factory->ParseModel(path.c_str(), prePass);
    }

    bool Logged(const std::string& text) const
    {
        return std::any_of(log.entries.begin(), log.entries.end(),
                           [&](const Tessik::Testing::CRecordingLog::Entry& entry) { return entry.text == text; });
    }
    // The errors, in order.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const auto& entry : log.entries)
            if (entry.type == Core::IMessageLog::Error && entry.text != "Fatal error: model parsing failed")
                errors.push_back(entry.text);
        return errors;
    }

    TICaptureParam* Param(const char* id) { return GetParam(model.GetExposedObjects(), id, false); }
    TIConstCaptureParam* ConstParam(const char* id) { return GetConstParam(model.GetExposedObjects(), id, false); }

    ~LinkElementFixture() override
    {
        for (const auto& path : written)
            std::remove(path.c_str());
    }

    double readOnlyValue = 0.25;
    Tessik::Testing::CRecordingLog log;
    Tests::CManualTimers timers;
    CSkinModel model;
    CSkinParser parser;
    std::unique_ptr<CSkinModelFactory> factory;
    std::vector<std::string> written;
};

} // namespace Tessik::AppEngine::Testing
