// Per-product folders: the data folder shipped next to the library and folders below the user's known
// folders. Every function hands over a new[] text that the caller frees.
#pragma once

namespace Tessik::AppEngine {

// The folder of this library followed by the library's file name without its last extension and " data".
void GetModuleDataPath(char*& out);
// The same for a given library path (the data folder of another module).
void GetModuleDataPathOf(const char* modulePath, char*& out);
// Base, then sub when not empty, then leaf, one separator between parts; with create every level is made
// when missing (failures are left to the file operations that use the path).
void MakeFolderPath(const char* base, const char* sub, const char* leaf, char*& out, bool create);
// Below the user's application-data folder: sub, then this library's file name without extension.
void GetAppDataFolderPath(const char* sub, char*& out, bool create);
// Below the user's documents folder: sub, then this library's file name without extension.
void GetDocumentsFolderPath(const char* sub, char*& out, bool create);
// Below the user's documents folder: sub, then leaf.
void GetDocumentsSubfolderPath(const char* sub, const char* leaf, char*& out, bool create);
// This library's file name without its last extension.
void GetModuleBaseName(char*& out);

} // namespace Tessik::AppEngine
