// The "Control Input" and "Control Output" pages of the settings dialog: one row per parameter with the MIDI
// assignment of its controller setting, an "All Parameters " row that sets one column of every row, a
// "Learn" switch per row that takes channel and controller from the next message received (one row at a
// time), and "Use global setting", which greys out the whole table. Edits go straight into the settings
// list the opener copied for the dialog.
#pragma once

#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureParamLink.h"
#include "datamodel/MultipleCaptureParamLink.h"
#include "gui/Cursor.h"
#include "gui/NativeTargets.h"
#include "gui/ScrollablePane.h"
#include "plugin-ui/SettingsPaneSupport.h"
#include "plugin/MIDIController.h"
#include "widgets/controls/NativeCheckBox.h"
#include "widgets/controls/NativeDropDownList.h"
#include "widgets/controls/NativeEditBox.h"
#include "widgets/controls/ParamText.h"

#include <memory>
#include <vector>

namespace Tessik::Audio::Plugin {

// The descriptions of the parameters a page lists, by index; they outlive the page.
using CParamDescriptions = std::vector<const DataModel::Objects::IConstParamInfo*>;

class CMIDICCSettingsPane : public GUI::Widgets::CScrollablePane
{
public:
    static constexpr int kCurveCount = 13;
    static constexpr int kLinearCurve = 6;
    static constexpr int kDefaultNumber = 65;
    // The curve names by curve index.
    static const char* CurveName(int curve);

    // The controls of one table row; null where the row or page has none.
    struct CRowControls
    {
        DataModel::GUIWidgets::CGUISysParamCheckBox* automation = nullptr;
        DataModel::GUIWidgets::CGUISysParamCheckBox* midi = nullptr;
        DataModel::GUIWidgets::CGUISysParamTextEditBox* channel = nullptr;
        DataModel::GUIWidgets::CGUISysParamTextEditBox* number = nullptr;
        DataModel::GUIWidgets::CGUISysParamCheckBox* learn = nullptr;
        DataModel::GUIWidgets::CGUISysParamDropDownList* curve = nullptr;
        DataModel::GUIWidgets::CGUIParamTextControl* minimum = nullptr;
        DataModel::GUIWidgets::CGUIParamTextControl* maximum = nullptr;
    };

    // lastMessage may be null (nothing to learn from), useGlobal null (no "Use global setting"). All outlive
    // the pane.
    CMIDICCSettingsPane(const IConstMIDICCMessage* lastMessage, const CParamDescriptions& params,
                        IMIDICCSettings& settings, Core::TIValue<bool>* useGlobal);
    CMIDICCSettingsPane(const CMIDICCSettingsPane&) = delete;
    CMIDICCSettingsPane& operator=(const CMIDICCSettingsPane&) = delete;
    ~CMIDICCSettingsPane() override;

    // Set before the page is built.
    void SetOutput(bool output) { m_output = output; }
    bool IsOutput() const { return m_output; }
    // The input page's "Send MIDI events when parameters values change"; null: no such row.
    void SetSendMIDI(Core::TIValue<bool>* sendMIDI) { m_sendMIDI = sendMIDI; }

    // The rows built: the smaller of the settings and parameters counts.
    int GetRowCount() const;
    bool HasSettings() const { return m_settings.GetCount() > 0; }

    GUI::IWidgetEventsTarget* GetEventsTarget() override { return &m_events; }

    // What the built page holds, for whoever drives it.
    const CRowControls& GetAllParametersRow() const { return m_allRow; }
    const std::vector<CRowControls>& GetRows() const { return m_rows; }
    DataModel::GUIWidgets::CGUISysParamCheckBox* GetUseGlobalBox() const { return m_useGlobalBox; }
    DataModel::GUIWidgets::CGUISysParamCheckBox* GetSendMIDIBox() const { return m_sendMIDIBox; }
    GUI::CLightWidgetAdapter& GetContentHost() { return *m_host; }
    // The texts of the header and label cells, in building order.
    const std::vector<const char*>& GetLabelTexts() const { return m_labelTexts; }

private:
    friend class SettingsPane::TPageEvents<CMIDICCSettingsPane>;
    class CBuilder;
    friend class CBuilder;

    bool Build();
    void Clear();
    void AddGlobalDependentControl(Core::IEnable& control);
    template <class B>
    B* Keep(std::unique_ptr<B> binding);
    DataModel::Objects::CMultipleCaptureParamLink* NewLink(bool initialSync);

    SettingsPane::TPageEvents<CMIDICCSettingsPane> m_events;
    IMIDICCSettings& m_settings;
    const CParamDescriptions& m_params;
    const IConstMIDICCMessage* m_lastMessage;
    bool m_output = false;
    Core::TIValue<bool>* m_useGlobal;
    Core::TIValue<bool>* m_sendMIDI = nullptr;
    std::unique_ptr<GUI::CLightWidgetAdapter> m_host;
    GUI::CWidgetCursor m_resizeCursor;
    std::vector<std::unique_ptr<GUI::CWidget>> m_nativeWidgets;
    std::vector<std::unique_ptr<DataModel::Objects::TIConstCaptureParam>> m_bindings;
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParamLink>> m_learnLinks;
    std::vector<std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink>> m_multipleLinks;
    DataModel::Objects::CMultipleCaptureParamLink* m_useGlobalLink = nullptr;
    CRowControls m_allRow;
    std::vector<CRowControls> m_rows;
    DataModel::GUIWidgets::CGUISysParamCheckBox* m_useGlobalBox = nullptr;
    DataModel::GUIWidgets::CGUISysParamCheckBox* m_sendMIDIBox = nullptr;
    std::vector<const char*> m_labelTexts;
};

} // namespace Tessik::Audio::Plugin
