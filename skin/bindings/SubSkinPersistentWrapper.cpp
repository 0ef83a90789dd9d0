/*
 * Presents a live sub-skin as one property value that a host can save and restore. Reading
 * collects the widget's source and model state into a cache, and saves the model again only after
 * it has changed. Writing checks the source against what the skin declares, then asks the widget
 * to reload with the restored state. Listeners on the widget and its model keep the cache flag
 * current until Disconnect removes them.
 */
#include "skin/bindings/SubSkinPersistentWrapper.h"

#include "core/CStringUtils.h"
#include "core/FilePath.h"
#include "core/MessageLog.h"
#include "skin/bindings/GUISubSkinWidget.h"

#include <algorithm>

namespace Tessik::AppEngine {

namespace {

// Gives paths one comparable form: with the same base, "sub\a.tuiml" and "sub/a.tuiml" yield the
// same text. A relative path stays relative when the base is empty. The second Normalize covers
// the joined path.
std::string NormalisedFile(const std::string& path, const std::string& base)
{
    System::CFilePath file(CGUISubSkinLightWidget::NormalisePath(path.c_str()).c_str());
    file.Normalize();
    if (!file.IsAbsolute() && !base.empty())
        file.MakeAbsolute(base.c_str());
    file.Normalize();
    return file.GetPath();
}

} // namespace

CSubSkinPersistentWrapper::CSubSkinPersistentWrapper(CGUISubSkinLightWidget& widget,
                                                     std::vector<std::string> trustedSources,
                                                     std::vector<std::string> folders, Core::IMessageLog* log)
    : m_widget(&widget), m_trustedSources(std::move(trustedSources)), m_folders(std::move(folders)), m_log(log)
{
    widget.GetSourceChangedEvent().AddListener(&m_sourceListener);
    widget.GetInnerTextChangedEvent().AddListener(&m_innerListener);
    widget.GetSkinData().GetModel().GetStateChangedEvent().AddListener(&m_modelListener);
    m_cached.GetState().SetContext(widget.GetSkinData().GetModel().GetContext());
}

CSubSkinPersistentWrapper::~CSubSkinPersistentWrapper()
{
    Disconnect();
}

void CSubSkinPersistentWrapper::Disconnect()
{
    // The destructor calls this again after an explicit Disconnect; the null pointer makes the
    // second call do nothing.
    if (m_widget == nullptr)
        return;
    m_widget->GetSourceChangedEvent().RemoveListener(&m_sourceListener);
    m_widget->GetInnerTextChangedEvent().RemoveListener(&m_innerListener);
    m_widget->GetSkinData().GetModel().GetStateChangedEvent().RemoveListener(&m_modelListener);
    m_widget = nullptr;
}

void CSubSkinPersistentWrapper::OnModelChanged()
{
    // Changes made while SetValue applies a state come from the cache itself, so they do not mark
    // it stale. Listeners are notified either way.
    if (!m_applying)
        m_dirty = true;
    m_valueChanged.Notify();
}

const DataModel::Objects::IDynamicPropertyValue& CSubSkinPersistentWrapper::GetValue() const
{
    if (m_widget == nullptr)
        return m_cached;
    if (m_dirty) {
        // Saving the model is left until someone reads the value, so many changes in a row cost
        // one save. The source is cheap to read and is refreshed on every call.
        m_widget->SaveModelState(m_cached.GetState());
        m_dirty = false;
    }
    m_cached.SetSource(m_widget->GetCurrentSource());
    m_cached.SetSourceType(m_widget->GetSourceKind());
    return m_cached;
}

// The source in use is accepted first, whatever it is. Inline text must otherwise equal a declared
// source exactly, while a file may match a declared one after normalising or lie in one of the
// folders. With the front folder "/skins/a", the path "b.tuiml" is compared as "/skins/a/b.tuiml".
bool CSubSkinPersistentWrapper::IsAcceptedSource(int kind, const char* source) const
{
    const std::string text = source != nullptr ? source : "";
    if (m_widget != nullptr && kind == m_widget->GetSourceKind() && text == m_widget->GetCurrentSource())
        return true;
    if (kind == CGUISubSkinLightWidget::kInnerText)
        return std::find(m_trustedSources.begin(), m_trustedSources.end(), text) != m_trustedSources.end();
    const std::string base = m_folders.empty() ? std::string() : m_folders.front();
    const std::string file = NormalisedFile(text, base);
    for (const std::string& trusted : m_trustedSources)
        if (!trusted.empty() && NormalisedFile(trusted, base) == file)
            return true;
    for (const std::string& folder : m_folders) {
        if (folder.empty())
            continue;
        System::CFilePath relative(file.c_str());
        if (relative.MakeRelativeTo(NormalisedFile(folder, base).c_str()))
            return true;
    }
    return false;
}

void CSubSkinPersistentWrapper::SetValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
    if (m_widget == nullptr)
        return;
    m_applying = true;
    const auto* data = static_cast<const CSubSkinPersistentData*>(value.GetInterface(CSubSkinPersistentData::ClassId));
    if (data != nullptr) {
        m_cached.SetSourceType(data->GetSourceType());
        m_cached.SetSource(data->GetSource().GetCString());
        m_cached.GetState() = data->GetState();
        if (!IsAcceptedSource(data->GetSourceType(), data->GetSource().GetCString())) {
            // A saved value must not make the skin load, and run, what it never named.
            if (m_log != nullptr)
                m_log->LogMessage(Core::IMessageLog::Warning,
                                  "TUIML_WIDGET: restored source refused (not a source of this skin), "
                                  "the current one is kept.",
                                  0);
            // Only the source is put back; the restored state stays in the cache and is still
            // applied to the current sub-skin.
            m_cached.SetSourceType(m_widget->GetSourceKind());
            m_cached.SetSource(m_widget->GetCurrentSource());
        }
    } else {
        // The widget's own source, of its own kind: an inline sub-skin's text read as a file path would not load.
        m_cached.SetSource(m_widget->GetCurrentSource());
        m_cached.SetSourceType(m_widget->GetSourceKind());
        m_cached.GetState().Clear();
    }
    // Set after the state was replaced or cleared, and before the widget receives it.
    m_cached.GetState().SetContext(m_widget->GetSkinData().GetModel().GetContext());
    m_widget->RequestReload(m_cached.GetSource().GetCString(), m_cached.GetSourceType(), &m_cached.GetState());
    m_dirty = false;
    m_applying = false;
}

void CSubSkinPersistentWrapper::BeginCapture()
{
    // Repeated calls are ignored, so listeners see one begin for one end: two begins followed by
    // one end notify once each.
    if (m_capturing)
        return;
    m_capturing = true;
    m_beginCapture.Notify();
}

void CSubSkinPersistentWrapper::EndCapture()
{
    if (!m_capturing)
        return;
    m_capturing = false;
    m_endCapture.Notify();
}

char* CSubSkinPersistentWrapper::GetValueAsText() const
{
    return Core::StrDuplicate("");
}

} // namespace Tessik::AppEngine
