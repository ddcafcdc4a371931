#pragma once

#include <QString>

// The profile and macro files the user makes, renames and removes: each operation checks that the path lies
// below the profile or macro root and that the name can be a file's, and runs at once. The refusals the user
// must hear of (a name that cannot be a profile's, a full folder, a disk that refused the file) are told
// through the application's services. KConfigFileController hands its file operations on to these.
//
// Threads: GUI thread (the tips).
namespace ProfileFileOperations {

// A new profile in basePath (a folder below the profile root) named name, or "New configuration" when name
// is empty; numbered when taken. False at the limit of profiles, for a name that cannot be a file name or a
// folder outside the profile root.
bool createConfig(const QString& basePath, const QString& name);
// A new macro file in basePath (the macro folder or one below it), "New macro" when name is empty.
bool createMacro(const QString& basePath, const QString& name);
// The shared create routine of profiles and macro files.
bool createFile(const QString& basePath, const QString& name, bool isProfile);
// Removes a profile and its picture, or a picture alone; never current, the current profile's path.
bool deleteConfigFile(const QString& path, const QString& current);
bool deleteMacroFile(const QString& path);
// Renames a file or folder below the profile or macro root within its own folder; newName is a bare name.
bool renameFile(const QString& fullName, const QString& newName);
bool createFolder(const QString& basePath, QString name);
// Only folders below the macro folder: the library itself is never removed.
bool deleteMacroFolder(const QString& path);
// Whether name can be a profile, macro or folder name: a bare name short enough for its files.
bool isValidName(const QString& name);
// Tells the user that the profile at path could not be created, and why.
void tellNotCreated(const QString& path, const QString& reason);

} // namespace ProfileFileOperations
