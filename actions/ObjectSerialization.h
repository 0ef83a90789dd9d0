// One model object written into a named-value stream with its metadata (under the value's name followed by
// ".meta", before the value) and read back; the data type identifier that tags saved and copied objects;
// plain text and one-file lists on the clipboard.
#pragma once

#include "core/Clipboard.h"
#include "core/DynamicObject.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "datamodel/MetadataItems.h"
#include "serialization/DataStream.h"

namespace Tessik::Serialization {

// A null policy writes and reads everything. An object the policy leaves out counts as success; one that
// cannot write (or read) a value at all counts as failure.
bool SerializeObject(IWriteDataStream& stream, const char* name, const Runtime::IDynamicObject& object,
                     const DataModel::IDataModelPersistencyPolicy* policy);
// A non-incremental read of a stream without the metadata object reads every metadata value as missing.
bool DeSerializeObject(IReadDataStream& stream, const char* name, Runtime::IDynamicObject& object,
                       const DataModel::IDataModelPersistencyPolicy* policy);

// The read-only interface identifier of the object's kind (parameter, string, curve, surface, custom
// property, objects group, first match), or null.
const char* GetDataTypeName(const Runtime::IDynamicObject* object);

// Metadata queries on a description; an absent item gives the answer of an object without metadata.
bool IsPersistent(const DataModel::IConstObjectInfo* description);
bool IsReadOnly(const DataModel::IConstObjectInfo* description);
bool HasPersistencePriority(const Runtime::IDynamicObject& object);
// The writable "locked" item of the metadata, handed back to it when released; null without metadata or item.
using TLockedParam = DataModel::TMetadataObject<DataModel::Objects::TICaptureParam>;
TLockedParam GetLockedParam(const Runtime::INamedObjectsFactory* metadata);
// Sets each writable kind the object answers to its description's default, and every member of a writable group
// likewise; false when the object is neither.
bool ResetToDefault(Runtime::IDynamicObject& object);

// Texts are UTF-8 here and UTF-16 on the clipboard. The readers take data any program may have put there:
// a block that is short, odd-sized or points outside itself counts as no data.
bool IsUnicodeTextOnClipboard(const System::IClipboard& clipboard);
bool IsFileDropOnClipboard(const System::IClipboard& clipboard);
bool SetClipboardText(System::IClipboard& clipboard, const char* text);
// A file list of one path.
bool SetClipboardFilePath(System::IClipboard& clipboard, const char* path);
// True when the format is there; text is then a new[] copy, or null for an empty text.
bool GetClipboardText(const System::IClipboard& clipboard, char*& text);
// The first path of the list, as GetClipboardText.
bool GetClipboardFilePath(const System::IClipboard& clipboard, char*& path);

} // namespace Tessik::Serialization
