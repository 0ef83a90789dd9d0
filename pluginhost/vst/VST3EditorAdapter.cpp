/*
 * Embeds a plug-in's editor view in a host window and passes the edit controller's gestures and
 * values on to the parameter adapters. The editor adapter holds one reference to the view and is
 * its frame from construction to destruction, while Open and Close attach and remove the view in
 * between. Both also update a cached size, which raises the size event when it changes.
 */
#include "pluginhost/vst/VST3EditorAdapter.h"

#include "pluginhost/EditorParentWindow.h"
#include "pluginhost/vst/VST3ParamsAdapter.h"

#include <limits>

namespace Tessik::Audio::VST3Host {

using namespace Steinberg;

const char* const kVST3PlatformType = kPlatformTypeX11EmbedWindowID;

namespace {

// A rectangle's extent, or false when the plug-in's numbers make no size.
bool SizeOf(const ViewRect& rect, int& width, int& height)
{
    // Widened before subtracting, so extreme edges cannot overflow: left -2147483648 and right
    // 2147483647 give 4294967295, which is then refused as larger than an int. Empty rectangles
    // pass.
    const long long w = static_cast<long long>(rect.right) - rect.left;
    const long long h = static_cast<long long>(rect.bottom) - rect.top;
    if (w < 0 || h < 0 || w > std::numeric_limits<int>::max() || h > std::numeric_limits<int>::max())
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

} // namespace

CVST3EditorAdapter::CVST3EditorAdapter(IPlugView* view) : m_view(view)
{
    if (m_view != nullptr) {
        m_view->addRef();
        m_view->setFrame(this);
    }
}

CVST3EditorAdapter::~CVST3EditorAdapter()
{
    // The view has to be removed from its window before it loses its frame and its reference.
    Close();
    if (m_view != nullptr) {
        m_view->setFrame(nullptr);
        m_view->release();
        m_view = nullptr;
    }
}

void CVST3EditorAdapter::StoreSize(int width, int height)
{
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    m_sizeChanged.Notify();
}

void CVST3EditorAdapter::UpdateSizeFromView()
{
    ViewRect rect;
    int width = 0;
    int height = 0;
    if (m_view->getSize(&rect) == kResultOk && SizeOf(rect, width, height))
        StoreSize(width, height);
}

bool CVST3EditorAdapter::Open(Win::HWND parent)
{
    if (m_view == nullptr || m_view->isPlatformTypeSupported(kVST3PlatformType) != kResultOk)
        return false;
    // A view that cannot embed is refused above without disturbing an open editor. From here on a
    // failure leaves the editor closed.
    Close();
    const unsigned long window = Plugin::EditorParentWindow(parent);
    if (window == 0)
        return false;
    m_parent = parent;
    UpdateSizeFromView();
    // For this platform type the window id itself travels in the pointer argument; it is not the
    // address of one.
    const bool attached = m_view->attached(reinterpret_cast<void*>(window), kVST3PlatformType) == kResultOk;
    // Read a second time because the view may change its size while attaching; StoreSize stays
    // silent if it did not.
    UpdateSizeFromView();
    // m_parent doubles as the attached flag: Close calls removed() only while it is set.
    if (!attached)
        m_parent = nullptr;
    return attached;
}

void CVST3EditorAdapter::Close()
{
    if (m_parent != nullptr && m_view != nullptr) {
        m_view->removed();
        m_parent = nullptr;
    }
    StoreSize(0, 0);
}

void CVST3EditorAdapter::GetSize(Core::C2DSize& size) const
{
    size.width = m_width;
    size.height = m_height;
}

tresult PLUGIN_API CVST3EditorAdapter::resizeView(IPlugView* view, ViewRect* newSize)
{
    int width = 0;
    int height = 0;
    if (view == nullptr || view != m_view || newSize == nullptr || !SizeOf(*newSize, width, height))
        return kInvalidArgument;
    // No thread DPI context on this platform: nothing to switch around the call.
    if (width != m_width || height != m_height) {
        // Stored before onSize, so a view that asks for the same size again from inside that call
        // finds nothing changed and the recursion ends. Listeners hear of it once the view has
        // been told.
        m_width = width;
        m_height = height;
        m_view->onSize(newSize);
        m_sizeChanged.Notify();
    }
    return kResultOk;
}

void CVST3ComponentHandler::Gesture(Vst::ParamID id, bool begin)
{
    // Loaded once, since ForgetParameters may clear the pointer between the test and the use.
    CVST3HostParamsAdapter* parameters = m_parameters.load();
    const int index = parameters != nullptr ? parameters->IndexOfParamId(id) : -1;
    if (index < 0)
        return;
    if (begin)
        parameters->GetElement(index).BeginCapture();
    else
        parameters->GetElement(index).EndCapture();
}

tresult PLUGIN_API CVST3ComponentHandler::beginEdit(Vst::ParamID id)
{
    Gesture(id, true);
    return kResultOk;
}

tresult PLUGIN_API CVST3ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue valueNormalized)
{
    CVST3HostParamsAdapter* parameters = m_parameters.load();
    // The edit came from the controller's side, so the value is stored and announced but not
    // written back to the controller.
    if (parameters != nullptr)
        parameters->SetNormalizedFromPlugin(id, valueNormalized);
    return kResultOk;
}

tresult PLUGIN_API CVST3ComponentHandler::endEdit(Vst::ParamID id)
{
    Gesture(id, false);
    return kResultOk;
}

} // namespace Tessik::Audio::VST3Host
