// Switches the thread's DPI awareness context for a system dialog and gives the previous one back.
// Free of the DPI header, so that the dialog files can include the layer's dialog header beside it.
#pragma once

namespace Tessik::Win {
struct DPI_AWARENESS_CONTEXT__;
} // namespace Tessik::Win

namespace Tessik::GUI {

class CDpiContextScope
{
public:
    // -4 per-monitor aware (version 2), -1 unaware.
    explicit CDpiContextScope(int context);
    ~CDpiContextScope();
    CDpiContextScope(const CDpiContextScope&) = delete;
    CDpiContextScope& operator=(const CDpiContextScope&) = delete;

private:
    Win::DPI_AWARENESS_CONTEXT__* m_previous;
};

} // namespace Tessik::GUI
