// The lookups through which the plug-in host actions find the model objects their attributes name: by
// identifier, then by interface, logging a missing object and a wrong kind of object apart.
#pragma once

#include "core/DynamicObjectsDictionary.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/NamedObjectsFactory.h"
#include "gui/Widget.h"
#include "skin/model/CustomAction.h"

namespace Tessik::Audio::PluginHost {

// The identifier under which an object that owns a named-objects factory (the model's "global") answers
// with that factory.
constexpr char kNamedObjectsFactoryOwnerId[] = "{DAAB4E88-C323-49DE-A272-A0BB8AD91134}";
// The identifier under which an object that owns a widget (the model's "tessikUI.widget") answers with it.
constexpr char kWidgetOwnerId[] = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";

// Null, after logging when log is not null, when the identifier names nothing or an object without the
// interface; typeName is the word the wrong-type message puts before "identifier".
void* FindObjectInterface(AppEngine::IAppModelConnect& model, const char* identifier, Core::IMessageLog* log,
                          const char* typeName, const char* interfaceId);

template <class T>
T* FindObjectAs(AppEngine::IAppModelConnect& model, const char* identifier, Core::IMessageLog* log,
                const char* typeName)
{
    return static_cast<T*>(FindObjectInterface(model, identifier, log, typeName, Runtime::TTypeId<T>::Id));
}

inline DataModel::Objects::TICaptureCustomProperty* FindCustomPropertyObject(AppEngine::IAppModelConnect& model,
                                                                             const char* identifier,
                                                                             Core::IMessageLog* log,
                                                                             const char* typeName)
{
    return FindObjectAs<DataModel::Objects::TICaptureCustomProperty>(model, identifier, log, typeName);
}

inline DataModel::Objects::TICaptureParam* FindParamObject(AppEngine::IAppModelConnect& model, const char* identifier,
                                                           Core::IMessageLog* log, const char* typeName)
{
    return FindObjectAs<DataModel::Objects::TICaptureParam>(model, identifier, log, typeName);
}

inline DataModel::Objects::TICaptureString* FindStringObject(AppEngine::IAppModelConnect& model, const char* identifier,
                                                             Core::IMessageLog* log, const char* typeName)
{
    return FindObjectAs<DataModel::Objects::TICaptureString>(model, identifier, log, typeName);
}

inline DataModel::Objects::TIConstCaptureCustomProperty*
FindConstCustomPropertyObject(AppEngine::IAppModelConnect& model, const char* identifier, Core::IMessageLog* log,
                              const char* typeName)
{
    return FindObjectAs<DataModel::Objects::TIConstCaptureCustomProperty>(model, identifier, log, typeName);
}

inline DataModel::Objects::TIConstCaptureParam* FindConstParamObject(AppEngine::IAppModelConnect& model,
                                                                     const char* identifier, Core::IMessageLog* log,
                                                                     const char* typeName)
{
    return FindObjectAs<DataModel::Objects::TIConstCaptureParam>(model, identifier, log, typeName);
}

inline Runtime::INamedObjectsFactory* FindNamedObjectsFactoryObject(AppEngine::IAppModelConnect& model,
                                                                    const char* identifier, Core::IMessageLog* log,
                                                                    const char* typeName)
{
    return static_cast<Runtime::INamedObjectsFactory*>(
        FindObjectInterface(model, identifier, log, typeName, kNamedObjectsFactoryOwnerId));
}

inline GUI::IWidget* FindWidgetObject(AppEngine::IAppModelConnect& model, const char* identifier,
                                      Core::IMessageLog* log, const char* typeName)
{
    return static_cast<GUI::IWidget*>(FindObjectInterface(model, identifier, log, typeName, kWidgetOwnerId));
}

// A model action (run with Execute), such as "gui.BeginCapture".
inline DataModel::Objects::IConstAction* FindActionObject(AppEngine::IAppModelConnect& model, const char* identifier,
                                                          Core::IMessageLog* log, const char* typeName)
{
    return FindObjectAs<DataModel::Objects::IConstAction>(model, identifier, log, typeName);
}

// A plug-in's index in the parameter mapping table when no attribute gives it: the number left in the
// property's identifier once every "dsp.input_property" is taken out (a leading number is enough), else -1.
int MappingIndexFromPropertyId(const char* propertyId);

} // namespace Tessik::Audio::PluginHost
