#include "profiles/ProfileFileOperations.h"

#include "common/AppServices.h"
#include "common/ProgramFolders.h"
#include "profiles/FileHelpers.h"
#include "profiles/KConfigFileController.h"
#include "profiles/ProfileNames.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace ProfileFileOperations {

namespace {

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Entries of a folder that count towards its limit: profile documents, or every file and folder.
int countEntries(const QString& folder, bool profilesOnly)
{
    QDir dir(folder);
    if (!dir.exists())
        return 0;
    if (profilesOnly)
        return dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Unsorted).size();
    return dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted).size();
}

} // namespace

// A profile the user asked for that the disk did not take (or take whole) is told, with why.
void tellNotCreated(const QString& path, const QString& reason)
{
    AppServices::instance()->showTips(
        AppServices::TipFail,
        QCoreApplication::translate("KConfigFileController", "The configuration %1 could not be created: %2")
            .arg(QFileInfo(path).completeBaseName(), reason));
}

bool createConfig(const QString& basePath, const QString& name)
{
    return createFile(basePath, name.isEmpty() ? ProfileNames::newProfile() : name, true);
}

bool createMacro(const QString& basePath, const QString& name)
{
    return createFile(basePath, name.isEmpty() ? ProfileNames::newMacro() : name, false);
}

bool createFile(const QString& basePath, const QString& name, bool isProfile)
{
    const QString root = isProfile ? ProgramFolders::profileRoot() : ProgramFolders::macroRoot();
    // Profiles live in a device's folder below the profile root, macros in the macro folder or below it.
    const bool placeOk = isProfile ? isInsideFolder(basePath, root) : isFolderOrInside(basePath, root);
    if (!placeOk || !isValidName(name)) {
        qDebug() << "[Error] create file refused:" << basePath << name;
        // The user typed the name: a profile that no file can be made for is refused with the reason.
        if (isProfile && placeOk)
            AppServices::instance()->showTips(
                AppServices::TipFail,
                QCoreApplication::translate("KConfigFileController", "The profile name is not valid"));
        return false;
    }

    const QString folder = withSlash(basePath);
    const bool isDefault = isProfile && name == ProfileNames::defaultProfile();
    // The default profile's name is never numbered: asking for it again keeps the file that is there, also
    // in a full folder.
    if (isDefault && fileExists(folder + ProfileNames::defaultProfileFile()))
        return true;

    const int entries = countEntries(basePath, isProfile);
    qDebug() << (isProfile ? "configlist:" : " macroList") << entries;
    if (isProfile && entries >= KConfigFileController::kMaxProfiles) {
        AppServices::instance()->showTips(
            AppServices::TipFail,
            QCoreApplication::translate(
                "KConfigFileController",
                "Your current number of configurations has reached the limit and can't continue to add"));
        return false;
    }
    if (!isProfile && entries >= KConfigFileController::kMaxMacroEntries) {
        AppServices::instance()->showTips(
            AppServices::TipFail,
            QCoreApplication::translate(
                "KConfigFileController",
                "Your current number of files has reached the limit and can't continue to add macro files"));
        return false;
    }

    QString path = folder + name + ProfileNames::profileSuffix();
    for (int n = 2; !isDefault && fileExists(path); ++n)
        path = folder + name + QLatin1Char(' ') + QString::number(n) + ProfileNames::profileSuffix();
    if (!isValidName(QFileInfo(path).completeBaseName())) {
        if (isProfile)
            AppServices::instance()->showTips(
                AppServices::TipFail,
                QCoreApplication::translate("KConfigFileController", "The profile name is not valid"));
        return false;
    }

    const CreatedFileKind kind = !isProfile ? CreatedFileKind::MacroFile
        : isDefault                         ? CreatedFileKind::DefaultProfile
                                            : CreatedFileKind::NewProfile;
    QString reason;
    if (createDefaultFile(path, kind, &reason))
        return true;
    qWarning().noquote() << "[Error] create file failed:" << path << reason;
    // The user asked for the profile: a disk that refuses it (full, read-only) is told, with the system's reason.
    if (isProfile && !isDefault)
        tellNotCreated(path, reason);
    return false;
}

bool deleteConfigFile(const QString& path, const QString& current)
{
    const QFileInfo file(path);
    const QString suffix = file.suffix();
    const bool isDocument = suffix == QLatin1String("json");
    if (!isInsideFolder(path, ProgramFolders::profileRoot()) || (!isDocument && suffix != QLatin1String("png"))) {
        qDebug() << "[Error] deleteConfigFile refused:" << path;
        return false;
    }
    // The device always keeps the profile it is set to.
    if (isDocument && !current.isEmpty()
        && QDir::cleanPath(QFileInfo(current).absoluteFilePath()) == QDir::cleanPath(file.absoluteFilePath())) {
        qDebug() << "The current configuration cannot be deleted";
        return false;
    }
    if (!removeFile(file))
        return false;
    // A profile's picture goes with it.
    const QString picture =
        file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + ProfileNames::pictureSuffix();
    if (isDocument && QFileInfo(picture).isFile() && !QFile::remove(picture))
        qDebug() << "[Error] deleteConfigFile: picture left behind:" << picture;
    return true;
}

bool deleteMacroFile(const QString& path)
{
    if (!isInsideFolder(path, ProgramFolders::macroRoot())) {
        qDebug() << "[Error] deleteMacroFile refused:" << path;
        return false;
    }
    return removeFile(QFileInfo(path));
}

bool renameFile(const QString& fullName, const QString& newName)
{
    const bool inRoots = isInsideFolder(fullName, ProgramFolders::profileRoot())
        || isInsideFolder(fullName, ProgramFolders::macroRoot());
    if (!inRoots || !isBareName(newName) || newName.startsWith(QLatin1Char('.'))
        || newName.toUtf8().size() > ProfileNames::kMaxNameBytes + 5) {
        qDebug() << "[Error] renameFile refused:" << fullName << newName;
        return false;
    }
    if (!fileExists(fullName) && !dirExists(fullName))
        return false;
    return renameFileOrDir(fullName, newName);
}

bool createFolder(const QString& basePath, QString name)
{
    if (name.isEmpty())
        name = ProfileNames::newFolder();
    if (!isFolderOrInside(basePath, ProgramFolders::macroRoot()) || !isValidName(name)) {
        qDebug() << "[Error] createFolder refused:" << basePath << name;
        return false;
    }
    const QString base = withSlash(basePath) + name;
    QString path = base;
    for (int n = 2; dirExists(path) || fileExists(path); ++n)
        path = base + QLatin1Char(' ') + QString::number(n);
    if (!isValidName(QFileInfo(path).fileName()))
        return false;
    return makeFolder(path) && dirExists(path);
}

bool deleteMacroFolder(const QString& path)
{
    // Only folders below the macro folder: the library itself is never removed.
    if (!isInsideFolder(path, ProgramFolders::macroRoot())) {
        qDebug() << "[Error] deleteMacroFolder refused:" << path;
        return false;
    }
    return removeDir(path);
}

bool isValidName(const QString& name)
{
    // A name that begins with a dot makes a hidden file: no list shows it, and no backup takes it along.
    return isBareName(name) && !name.trimmed().isEmpty() && !name.startsWith(QLatin1Char('.'))
        && name.toUtf8().size() <= ProfileNames::kMaxNameBytes;
}

} // namespace ProfileFileOperations
