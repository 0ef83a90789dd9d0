// Widgets that exchange model objects by drag and drop: a drag source offers the objects named by
// "drag_source_ids", serialised; a drop target deserialises matching data (or loads dropped files) into the
// objects named by "drop_target_ids". Both are edit gestures of the skin. The serialised forms of model objects
// come from the skin actions, which install them as IDragDropObjects on the vocabulary.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "datamodel/Capture.h"
#include "datamodel/Connect.h"
#include "gui/DragDrop.h"
#include "gui/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessik::Runtime {
class IDynamicObject;
} // namespace Tessik::Runtime

namespace Tessik::DataModel::Objects {
class IConstParamInfo;
} // namespace Tessik::DataModel::Objects

namespace Tessik::AppEngine {

class CSkinModelFactory;
class CSkinUIVocabulary;
class ISkinUI;

// What drag and drop of model objects needs of the skin actions. Each new object belongs to the caller.
class IDragDropObjects
{
public:
    using Alive = Runtime::IDynamicObject;
    // The object offered under the clipboard format of the context and the applicative type (null: none).
    virtual GUI::IClipboardDataProvider* CreateProvider(const char* context, const char* applicativeType,
                                                        Runtime::IDynamicObject& object) = 0;
    // The object receiving data of that format; "alive" (may be null) is the skin's liveness parameter.
    virtual GUI::IClipboardDataReceiver* CreateReceiver(const char* context, const char* applicativeType,
                                                        Runtime::IDynamicObject& object, Alive* alive) = 0;
    virtual bool LoadFile(Runtime::IDynamicObject& object, const char* applicativeType, Alive* alive,
                          const char* path) = 0;
    // The object back at its default value.
    virtual bool ResetToDefault(Runtime::IDynamicObject& object) = 0;
    virtual ~IDragDropObjects() = default;
};

// Where a capture is registered: whichever goes first, the skin's widgets or the capture, takes it out, and
// nothing touches a widget once the skin has let go of it.
struct CDragDropAttachment
{
    GUI::IWidgetBase* widget = nullptr;
    GUI::IDragDropSource* source = nullptr;
    GUI::IDragDropTarget* target = nullptr;
    void Detach();
};

// Runs when the skin clears its widgets (before they go).
class CDragDropDetachCommand : public virtual Core::ICommand
{
public:
    explicit CDragDropDetachCommand(std::shared_ptr<CDragDropAttachment> attachment)
        : m_attachment(std::move(attachment))
    {
    }
    void Execute() override { m_attachment->Detach(); }

private:
    std::shared_ptr<CDragDropAttachment> m_attachment;
};

// A drag source that is also an edit gesture: captured from the start of the drag to its end.
class CModelDragSourceCapture : public GUI::CDragDropSourceBase, public Core::CCapture, public virtual Core::IDisconnect
{
public:
    // Registered with the widget until the skin disconnects it or clears its widgets.
    bool AttachTo(GUI::IWidgetBase& widget);
    std::shared_ptr<CDragDropAttachment> GetAttachment() const { return m_attachment; }
    void Disconnect() override { m_attachment->Detach(); }
    ~CModelDragSourceCapture() override { m_attachment->Detach(); }
    int BeginDrag(const Core::C2DPoint& point, const GUI::IMouseEvent& event) override;
    void EndDrag(int operation) override;

private:
    std::shared_ptr<CDragDropAttachment> m_attachment = std::make_shared<CDragDropAttachment>();
};

// A drop target that is also an edit gesture: captured while a drag is over it and during a drop.
class CModelDropTargetCapture : public Core::CCapture, public GUI::CDragDropTargetBase, public virtual Core::IDisconnect
{
public:
    bool AttachTo(GUI::IWidgetBase& widget);
    std::shared_ptr<CDragDropAttachment> GetAttachment() const { return m_attachment; }
    void Disconnect() override { m_attachment->Detach(); }
    ~CModelDropTargetCapture() override { m_attachment->Detach(); }
    int DragEnter(const System::IClipboard& data, const GUI::IMouseEvent& event, int allowed) override;
    void DragLeave() override;
    int PrepareDrop(const System::IClipboard& data, const GUI::IMouseEvent& event, int allowed) override;
    int Drop(const System::IClipboard& data, const GUI::IMouseEvent& event, int allowed) override;

private:
    std::shared_ptr<CDragDropAttachment> m_attachment = std::make_shared<CDragDropAttachment>();
};

// Takes dropped files (the first of the list) of the given patterns and loads them into an object; the
// dropped path and file name go to two strings when given.
class CObjectFileDataReceiver : public virtual GUI::IClipboardDataReceiver
{
public:
    static constexpr const char* kFileListFormat = "Tessik::Win32::CF_HDROP";

    CObjectFileDataReceiver(IDragDropObjects& objects, Runtime::IDynamicObject& object, const char* applicativeType,
                            Runtime::IDynamicObject* alive);
    // ','-separated patterns ("*.wav"); empty or "*.*" takes any file.
    void SetFileTypes(const char* types) { m_fileTypes = types != nullptr ? types : ""; }
    void AddRootPath(const char* folder) { m_rootPaths.emplace_back(folder); }
    // Model strings, not owned.
    void SetFilePathString(Runtime::IDynamicObject* string) { m_filePathString = string; }
    void SetFileNameString(Runtime::IDynamicObject* string) { m_fileNameString = string; }

    GUI::TypeNamesIterator* BuildAcceptedTypesIterator() override;
    bool CanReceive(const System::IClipboard& source) override;
    bool Receive(const System::IClipboard& source) override;

    // The path relative to the first root folder holding it; the path itself when none does.
    std::string RelativeToRoots(const std::string& path, bool& relative) const;

private:
    IDragDropObjects& m_objects;
    Runtime::IDynamicObject& m_object;
    std::string m_applicativeType;
    Runtime::IDynamicObject* m_alive;
    std::string m_fileTypes;
    std::vector<std::string> m_rootPaths;
    Runtime::IDynamicObject* m_filePathString = nullptr;
    Runtime::IDynamicObject* m_fileNameString = nullptr;
};

// What a deferred link reads when it runs: the factory's lookups and log, the skin UI whose model keeps what the
// link makes, and the vocabulary's serialised forms.
struct CDragDropLinkContext
{
    CSkinModelFactory& factory;
    ISkinUI& skinUI;
    const CSkinUIVocabulary& vocabulary;
};

// Deferred links: they look the named objects up once the model is built.
class CDragSourcesConnect : public virtual Core::TIReturnCommand<bool>
{
public:
    CDragSourcesConnect(const CDragDropLinkContext& link, CModelDragSourceCapture& capture, GUI::IWidgetBase& widget,
                        const char* sourceIds, const char* applicativeTypes, const char* context, bool resetOnMove);
    bool Execute() override;

private:
    Core::CCharString m_sourceIds, m_applicativeTypes, m_context;
    CModelDragSourceCapture& m_capture;
    CDragDropLinkContext m_link;
    GUI::IWidgetBase& m_widget;
    bool m_resetOnMove;
};

class CDropTargetsConnect : public virtual Core::TIReturnCommand<bool>
{
public:
    struct Lists
    {
        const char* targetIds = nullptr;
        const char* fileTypes = nullptr;
        const char* applicativeTypes = nullptr;
        const char* context = nullptr;
        const char* fileNameStringIds = nullptr;
        const char* filePathStringIds = nullptr;
        const char* rootPaths = nullptr;
    };
    CDropTargetsConnect(const CDragDropLinkContext& link, CModelDropTargetCapture& capture, GUI::IWidgetBase& widget,
                        const Lists& lists);
    bool Execute() override;

private:
    Core::CCharString m_targetIds, m_fileTypes, m_applicativeTypes, m_context, m_fileNameStringIds, m_filePathStringIds,
        m_rootPaths;
    CModelDropTargetCapture& m_capture;
    CDragDropLinkContext m_link;
    GUI::IWidgetBase& m_widget;
};

} // namespace Tessik::AppEngine
