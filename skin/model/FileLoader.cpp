/*
 * Turns loader attributes into factories in shared metadata and reads text files into caller-owned
 * buffers. ParseFileLoaders splits the list of file types, derives an attribute name from each
 * pattern and registers the loader class that attribute names. LoadTextFile is independent of it;
 * both report failure through their result and, when there is a log, an error message.
 */
#include "skin/model/FileLoader.h"

#include "core/CharString.h"
#include "core/MessageLog.h"
#include "core/ObjectsFactory.h"
#include "datamodel/DynamicPropertyValueLoader.h"
#include "datamodel/RuntimeObjectFactory.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "platform/kernel/FileSystem.h"
#include "serialization/NamedAttributes.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace Tessik::AppEngine {

namespace {

using CLoaderEntry = DataModel::Objects::TRuntimeObjectFactory<DataModel::Objects::IDynamicPropertyValueLoader>;

void LogError(Core::IMessageLog* log, const Core::CCharString& text)
{
    if (log != nullptr)
        log->LogMessage(Core::IMessageLog::Error, text.GetCString(), 0);
}

Core::CCharString Prefixed(const char* prefix, const char* name)
{
    Core::CCharString text(prefix);
    text.Append(name);
    return text;
}

// The key a pattern's loader attribute is named after.
Core::CCharString PatternKey(const Core::CCharString& pattern)
{
    // Must come before the general case, which would turn "*.*" into "*". Otherwise "*.xml" gives
    // "xml", and a pattern without a leading "*." is its own key.
    if (pattern == "*.*")
        return "ANY";
    if (pattern.GetLength() >= 2 && pattern.GetCString()[0] == '*' && pattern.GetCString()[1] == '.')
        return pattern.GetCString() + 2;
    return pattern;
}

void LogFileError(Core::IMessageLog* log, const char* reason, const char* path)
{
    Core::CCharString text(reason);
    text.Append(path);
    text.Append("'");
    LogError(log, text);
}

} // namespace

bool ParseFileLoaders(const Containers::IConstNamedAttributes& attributes, const char* prefix,
                      DataModel::Objects::CMTSharedMetadata& metadata, Core::IMessageLog* log, bool& metadataUsed)
{
    // With the prefix "a_", the list "*.xml;*.*" in a_load_file_types asks for a_xml_file_loader
    // and a_ANY_file_loader. An absent or empty list is valid and registers nothing.
    const char* types = attributes.GetValue(Prefixed(prefix, "load_file_types").GetCString());
    if (types == nullptr || types[0] == '\0')
        return true;
    bool ok = true;
    // Empty items count: a trailing ";" asks for the loader attribute of an empty key.
    const Core::CCharString list(types);
    Core::CCharStringTokenizer items(list, ';');
    for (items.First(); !items.IsDone(); items.Next()) {
        Core::CCharString name(prefix);
        name.Append(PatternKey(items.GetToken()));
        name.Append("_file_loader");
        const char* classId = attributes.GetValue(name.GetCString());
        if (classId == nullptr || classId[0] == '\0') {
            Core::CCharString text("missing ");
            text.Append(name);
            text.Append(" attribute");
            LogError(log, text);
            // The loop goes on after an error, so one pass logs each bad item. Loaders registered
            // before or after it stay in the metadata although the result is false.
            ok = false;
        } else if (Runtime::IsObjectRegistered(classId,
                                               Runtime::TypeIdOf<DataModel::Objects::IDynamicPropertyValueLoader>)) {
            const CLoaderEntry entry(name.GetCString(), classId);
            metadata.AddFactory(&entry);
            // Only ever set to true here, so the caller must initialise it and can share it across
            // several calls.
            metadataUsed = true;
        } else {
            Core::CCharString text(classId);
            text.Append(": invalid file loader type");
            LogError(log, text);
            ok = false;
        }
    }
    return ok;
}

bool LoadTextFile(const char* path, char*& text, Core::IMessageLog* log)
{
    // Cleared first, so the caller gets null on each failure path.
    text = nullptr;
    std::string content;
    std::string error;
    // Only a regular file below the count's range is read: a FIFO or a device would block, a folder does not read.
    if (path == nullptr || !Platform::ReadRegularFile(path, content, error, INT_MAX - 1)) {
        // Looked up only after the read failed, to choose the message: a path that exists could
        // not be loaded, one that does not could not be opened.
        const bool opened = path != nullptr && Platform::PathExists(path);
        LogFileError(log, opened ? "Failed to load file '" : "Failed to open file '", path != nullptr ? path : "");
        return false;
    }
    // An empty file succeeds with a null text, so callers must not take null alone as failure.
    if (content.empty())
        return true;
    // The extra byte holds the terminator. The caller owns the array and must free it with
    // delete[].
    char* buffer = new (std::nothrow) char[content.size() + 1];
    if (buffer == nullptr) {
        LogFileError(log, "Failed to load file '", path);
        return false;
    }
    std::memcpy(buffer, content.data(), content.size());
    buffer[content.size()] = '\0';
    text = buffer;
    return true;
}

} // namespace Tessik::AppEngine
