/*
 * Wraps one model object for the skin layer's drag and drop: as a clipboard source, as a drop
 * target, as the target of a file load or as something to reset. The calls share no state; each
 * sets up its helper from the arguments alone. A null text becomes an empty one, and an optional
 * alive object is reduced to the parameter interface that receivers and loaders take.
 */
#include "actions/DragDropObjects.h"

#include "actions/CopyPasteActions.h"
#include "actions/ObjectFileActions.h"
#include "actions/ObjectSerialization.h"
#include "datamodel/CaptureParam.h"

#include <string>

namespace Tessik::AppEngine::GUIActions {

namespace {

std::string Text(const char* text)
{
    // Constructing a std::string from a null pointer is undefined, so null is replaced first.
    return text != nullptr ? text : "";
}

DataModel::Objects::TICaptureParam* AliveParam(IDragDropObjects::Alive* alive)
{
    return alive != nullptr ? Runtime::GetInterfaceOf<DataModel::Objects::TICaptureParam>(*alive) : nullptr;
}

} // namespace

GUI::IClipboardDataProvider* CDragDropObjects::CreateProvider(const char* context, const char* applicativeType,
                                                              Runtime::IDynamicObject& object)
{
    // Made with new and not kept here, so its lifetime is the caller's concern.
    auto* provider = new CObjectDataProvider(Text(applicativeType), Text(context));
    provider->SetObject(&object);
    return provider;
}

GUI::IClipboardDataReceiver* CDragDropObjects::CreateReceiver(const char* context, const char* applicativeType,
                                                              Runtime::IDynamicObject& object, Alive* alive)
{
    auto* receiver = new CObjectDataReceiver(Text(applicativeType), Text(context));
    receiver->SetObject(&object);
    receiver->SetAliveParam(AliveParam(alive));
    return receiver;
}

bool CDragDropObjects::LoadFile(Runtime::IDynamicObject& object, const char* applicativeType, Alive* alive,
                                const char* path)
{
    CObjectFileLoader loader;
    loader.SetApplicativeType(Text(applicativeType));
    loader.SetObject(&object);
    loader.SetAliveParam(AliveParam(alive));
    return loader.Load(path);
}

bool CDragDropObjects::ResetToDefault(Runtime::IDynamicObject& object)
{
    return Serialization::ResetToDefault(object);
}

} // namespace Tessik::AppEngine::GUIActions
