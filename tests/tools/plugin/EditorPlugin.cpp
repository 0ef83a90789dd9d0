// A tiny plug-in with an X editor for the host's editor tests: a coloured child window in the host's window,
// 200 x 100, that asks the host for 260 x 140 (or the size TESSIK_TEST_EDITOR_GROWN gives as "WxH") on its third
// idle call and then grows to it. Its state chunk is the editor's size.
#include "platform/vst2/AudioEffectX.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Tessik::VST2;

namespace {

// Used as the window's background pixel, so the X server fills the window itself, including the
// area gained by growing; no drawing code is needed.
constexpr unsigned long kEditorColour = 0x336699;

// Holds its own X connection from open to close; a non-null m_display is the mark of an open
// editor. The size outlives close, so a reopened editor starts at the grown size.
class CEditor : public AEffEditor
{
public:
    explicit CEditor(AudioEffectX* owner) : AEffEditor(owner), m_owner(owner) {}
    ~CEditor() override { close(); }

    bool getRect(ERect** rect) override
    {
        // ERect runs top, left, bottom, right, so the height comes before the width: 200 x 100
        // gives {0, 0, 100, 200}. The host gets a pointer to the member, which stays valid after
        // the return.
        m_rect = ERect{0, 0, static_cast<short>(m_height), static_cast<short>(m_width)};
        *rect = &m_rect;
        return true;
    }
    bool open(void* parent) override
    {
        // A null name takes the display from the DISPLAY variable. On failure m_display stays
        // null, which turns idle and close into no-ops.
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr)
            return false;
        m_window = XCreateSimpleWindow(m_display, reinterpret_cast<Window>(parent), 0, 0, m_width, m_height, 0, 0,
                                       kEditorColour);
        XMapWindow(m_display, m_window);
        // The host's window belongs to another connection, so the requests are flushed and
        // processed here before the host looks at the result.
        XSync(m_display, False);
        systemWindow = parent;
        m_idles = 0;
        return true;
    }
    void close() override
    {
        // Runs from the host's close and again from the destructor; the null display makes the
        // second call harmless. The window goes first because destroying it needs the connection.
        if (m_display != nullptr) {
            XDestroyWindow(m_display, m_window);
            XCloseDisplay(m_display);
        }
        m_display = nullptr;
        systemWindow = nullptr;
    }
    unsigned Width() const { return m_width; }
    unsigned Height() const { return m_height; }

    void idle() override
    {
        // The null test comes first, so idle calls without an open window are not counted. Calls 1
        // and 2 return, 3 goes on, and 4 and later return again until open resets the count.
        if (m_display == nullptr || ++m_idles != 3)
            return;
        m_width = 260;
        m_height = 140;
        // The defaults are already set, so a text that does not start with a number leaves 260 x
        // 140; "300x200" replaces both.
        if (const char* grown = std::getenv("TESSIK_TEST_EDITOR_GROWN"))
            std::sscanf(grown, "%ux%u", &m_width, &m_height);
        // Both members hold the new size before the host is called, so a getRect or getChunk made
        // from inside sizeWindow already reports it.
        m_owner->sizeWindow(static_cast<VstInt32>(m_width), static_cast<VstInt32>(m_height));
        XResizeWindow(m_display, m_window, m_width, m_height);
        XSync(m_display, False);
    }

private:
    AudioEffectX* m_owner;
    ERect m_rect{};
    Display* m_display = nullptr;
    Window m_window = 0;
    unsigned m_width = 200;
    unsigned m_height = 100;
    int m_idles = 0;
};

class CEditorPlugin : public AudioEffectX
{
public:
    // One program and no parameters.
    explicit CEditorPlugin(audioMasterCallback host) : AudioEffectX(host, 1, 0)
    {
        setUniqueID(CCONST('T', 'e', 'd', 't'));
        setNumInputs(2);
        setNumOutputs(2);
        canProcessReplacing();
        programsAreChunks();
        m_editor = new CEditor(this);
        setEditor(m_editor);
    }
    VstInt32 getChunk(void** data, bool) override
    {
        // Gives "200x100" before the growth and "260x140" after it by default. The length returned
        // leaves out the closing zero, 7 for either text.
        std::snprintf(m_chunk, sizeof m_chunk, "%ux%u", m_editor->Width(), m_editor->Height());
        *data = m_chunk;
        return static_cast<VstInt32>(std::strlen(m_chunk));
    }
    bool getEffectName(char* text) override
    {
        std::snprintf(text, kVstMaxEffectNameLen, "Test Editor");
        return true;
    }
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override
    {
        for (int c = 0; c < 2; ++c)
            for (VstInt32 i = 0; i < frames; ++i)
                outputs[c][i] = inputs[c][i];
    }

private:
    CEditor* m_editor = nullptr;
    char m_chunk[32] = {};
};

} // namespace

// C linkage and default visibility keep the plain name in the library's symbol table, where the
// host looks it up.
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    // No effect exists yet, hence the null first argument. A host that answers version 0 gets no
    // plug-in.
    if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    return (new CEditorPlugin(host))->getAeffect();
}
