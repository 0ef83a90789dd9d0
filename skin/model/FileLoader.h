// File loaders that an element declares for a custom property ("load_file_types" with one loader class per
// pattern), and the whole-file text reader of script sources.
#pragma once

namespace Tessik::Containers {
class IConstNamedAttributes;
}
namespace Tessik::Core {
class IMessageLog;
}
namespace Tessik::DataModel::Objects {
class CMTSharedMetadata;
}

namespace Tessik::AppEngine {

// Adds to the metadata one loader entry per pattern of "load_file_types" whose "<key>_file_loader" attribute
// names a registered loader class; the key of "*.dll" is "dll", of "*.*" "ANY", of any other item the item
// itself. Every name read carries the prefix (null for none). Errors are logged and make the result false,
// the other patterns still get their loaders; metadataUsed is set when an entry was added.
bool ParseFileLoaders(const Containers::IConstNamedAttributes& attributes, const char* prefix,
                      DataModel::Objects::CMTSharedMetadata& metadata, Core::IMessageLog* log, bool& metadataUsed);

// Reads the whole file; text becomes a new[] block with a terminating zero, or null for an empty file.
// False, with an error logged and text null, when the file cannot be opened or read.
bool LoadTextFile(const char* path, char*& text, Core::IMessageLog* log);

} // namespace Tessik::AppEngine
