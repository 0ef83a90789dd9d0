// What the button tests observe: every begin and end of a gesture as "b" and "e", every value a parameter
// takes, and the runs of an action.
#pragma once

#include "ControlsFixture.h"

#include "datamodel/Action.h"
#include "datamodel/CaptureParam.h"

#include <cstdio>
#include <string>

namespace WidgetTest {

struct CaptureLog
{
    explicit CaptureLog(const Core::ICapture& capture)
    {
        capture.GetBeginCaptureEvent().AddListener(begin);
        capture.GetEndCaptureEvent().AddListener(end);
    }
    struct Mark : Core::INotify
    {
        Mark(std::string& t, char m) : text(t), mark(m) {}
        void Notify() override { text += mark; }
        std::string& text;
        char mark;
    };
    std::string text;
    Mark begin{text, 'b'};
    Mark end{text, 'e'};
};

// "1,0,..." as the parameter takes the values.
struct ValueLog : Core::INotify
{
    explicit ValueLog(DataModel::Objects::CCaptureParam& p) : param(p) { p.GetValueChangedEvent().AddListener(*this); }
    void Notify() override
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s%g", text.empty() ? "" : ",", param.GetValue() + 0.0);
        text += buffer;
    }
    DataModel::Objects::CCaptureParam& param;
    std::string text;
};

struct Runs : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

inline void SetUpParam(DataModel::Objects::CCaptureParam& param, int type, double min, double max, double value,
                       double defaultValue)
{
    param.GetWritableInfo().SetType(type);
    param.GetWritableInfo().SetMin(min);
    param.GetWritableInfo().SetMax(max);
    param.GetWritableInfo().SetDefault(defaultValue);
    param.SetValue(value);
}

} // namespace WidgetTest
