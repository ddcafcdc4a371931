#include "online/FDownLoadFile.h"

#include "common/StepResult.h"

#include "common/AnalyticsEvents.h"
#include "common/AppServices.h"
#include "common/ProgramFolders.h"
#include "online/CloudArchive.h"
#include "online/CloudDevice.h"
#include "online/FfileDownloader.h"
#include "online/FolderSwap.h"
#include "online/KNetBase.h"
#include "online/KNetDownloadConfig.h"
#include "profiles/FileHelpers.h"
#include "profiles/HConfigView.h"
#include "profiles/KConfigFileController.h"
#include "profiles/OldMacroConverter.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Archives come from the web: a location of another kind (a local file among them) is no download.
bool isWebLocation(const QString& path)
{
    const QUrl url(path, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// What the folders beside the macro and profile folders are called while a restore prepares them.
const QStringList kPreparedTags{QStringLiteral("restore"), QStringLiteral("new"), QStringLiteral("old")};

void removePrepared(const QString& folder)
{
    const QFileInfo info(folder);
    if (!folder.isEmpty() && info.exists() && !info.isSymLink())
        QDir(folder).removeRecursively();
}

} // namespace

FDownLoadFile::FDownLoadFile(QObject* parent)
    : QObject(parent),
      profileRequest(std::make_unique<KNetDownloadConfig>()),
      macroRequest(std::make_unique<KNetDownloadConfig>()),
      profileDownloader(std::make_unique<FfileDownloader>(nullptr)),
      macroDownloader(std::make_unique<FfileDownloader>(nullptr))
{
    // Archives have limits of their own: at most kMaxArchiveDownload, within the archive deadline.
    ReplyGuard::Limits limits = ReplyGuard::limits(ReplyGuard::Kind::Archive);
    limits.maxBytes = qMin(limits.maxBytes, kMaxArchiveDownload);
    profileDownloader->setLimits(limits);
    macroDownloader->setLimits(limits);
    // One step at a time, and the object waits for it when it goes. Its thread ends with the step rather than on
    // a timer afterwards (which would wake the idle program).
    m_unpacking.setMaxThreadCount(1);
    m_unpacking.setExpiryTimeout(0);
    connect(profileRequest.get(), &KNetDownloadConfig::sigDownloadRequest, this, &FDownLoadFile::slot_DownloadMouseConfig);
    connect(macroRequest.get(), &KNetDownloadConfig::sigDownloadRequest, this, &FDownLoadFile::slot_DownloadMacroConfig);
    connect(profileDownloader.get(), &FfileDownloader::downloaded, this, &FDownLoadFile::slot_DownloadMouseloader);
    connect(macroDownloader.get(), &FfileDownloader::downloaded, this, &FDownLoadFile::slot_DownloadMacroloader);
    connect(this, &FDownLoadFile::sigConfigChanged, this, &FDownLoadFile::slot_UpDateMouseConfig);
}

FDownLoadFile::~FDownLoadFile()
{
    m_unpacking.waitForDone();
    dropPrepared();
}

QString FDownLoadFile::swapJournal()
{
    return ProgramFolders::configLocation() + QStringLiteral("/cloud-restore.journal");
}

FolderSwap::Recovery FDownLoadFile::finishRestoreLeftAtExit()
{
    const FolderSwap::Recovery recovery = FolderSwap::recover(swapJournal(), ProgramFolders::configLocation());
    if (recovery == FolderSwap::Recovery::Refused)
        return recovery;
    // Whatever a restore prepared beside the folders and did not swap in.
    FolderSwap::removeLeftovers(ProgramFolders::configLocation(), kPreparedTags);
    FolderSwap::removeLeftovers(ProgramFolders::profileRoot(), kPreparedTags);
    return recovery;
}

QString FDownLoadFile::noticeOf(FolderSwap::Recovery recovery)
{
    switch (recovery) {
    case FolderSwap::Recovery::RolledBack:
        return tr("The cloud restore was interrupted: the profiles and macros were left as they were before it");
    case FolderSwap::Recovery::Refused:
        return tr("A cloud restore was interrupted and could not be undone: the log says what is left");
    case FolderSwap::Recovery::None:
    case FolderSwap::Recovery::Completed:
        break;
    }
    return QString();
}

void FDownLoadFile::extractDownload(const FfileDownloader& downloader, bool macros, std::function<void(QString)> done)
{
    if (!downloader.succeeded()) {
        qDebug() << "[Error] the archive was not downloaded:" << downloader.failure();
        done(QString());
        return;
    }
    // Off the GUI thread: a large archive takes seconds to check and write. The macro files are converted
    // there too; only the result comes back.
    CloudArchive::Limits limits;
    limits.maxPerFolder = macros ? KConfigFileController::kMaxMacroEntries : KConfigFileController::kMaxProfiles;
    if (!macros) {
        limits.countedSuffix = QStringLiteral(".json");
        // Each profile the archive brings must be one the device can use, checked as a profile chosen on the
        // page is: a damaged one, or one of another model, would replace the user's working profile of that name.
        limits.acceptCounted = [pid = m_devicePid](const QString& extracted, QString* reason) {
            return KConfigFileController::canUseProfileFor(extracted, pid, reason);
        };
    }
    const QString folder = macros ? ProgramFolders::macroRoot() : CloudDevice::profileFolder(m_deviceName);
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&m_unpacking, [archive = downloader.fileData(), folder, limits, macros] {
        qDebug() << "[Info] unpacking the archive beside" << folder;
        const QString extraction = FolderSwap::besideName(folder, QStringLiteral("restore"));
        QString why;
        if (!CloudArchive::extractFor(archive, folder, extraction, limits, &why)) {
            qDebug() << "[Error] the archive is refused:" << why;
            return QString();
        }
        if (macros)
            convertMacroFolder(extraction);
        return extraction;
    }));
}

void FDownLoadFile::replaceFolders(std::function<void(QString)> done)
{
    const QString profiles = CloudDevice::profileFolder(m_deviceName);
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&m_unpacking, [macroFiles = m_macroFiles, profileFiles = m_profileFiles,
                                                        profiles] {
        // Each new folder is the folder as it is now with the archive's files over it.
        QList<FolderSwap::Move> moves;
        const auto prepare = [&moves](const QString& files, const QString& folder, QString* why) {
            const QString staged = FolderSwap::besideName(folder, QStringLiteral("new"));
            if (!CloudArchive::stage(files, folder, staged, why))
                return false;
            moves.append({folder, staged});
            return true;
        };
        QString why;
        if ((!macroFiles.isEmpty() && !prepare(macroFiles, ProgramFolders::macroRoot(), &why))
            || !prepare(profileFiles, profiles, &why)
            || !FolderSwap::swap(swapJournal(), ProgramFolders::configLocation(), moves, &why)) {
            for (const FolderSwap::Move& move : qAsConst(moves))
                removePrepared(move.replacement);
            qDebug().noquote() << "[Error] the restored folders were not put in place:" << why;
            return why.isEmpty() ? QStringLiteral("unknown") : why;
        }
        removePrepared(macroFiles);
        removePrepared(profileFiles);
        return QString();
    }));
}

void FDownLoadFile::dropPrepared()
{
    removePrepared(m_macroFiles);
    removePrepared(m_profileFiles);
    m_macroFiles.clear();
    m_profileFiles.clear();
}
void FDownLoadFile::setTimeouts(int postMs, int transferMs)
{
    profileRequest->setTimeouts(postMs, 0);
    macroRequest->setTimeouts(postMs, 0);
    ReplyGuard::Limits limits = ReplyGuard::limits(ReplyGuard::Kind::Archive);
    limits.maxBytes = qMin(limits.maxBytes, kMaxArchiveDownload);
    if (transferMs > 0) {
        // The whole transfer within a few windows of the progress floor.
        limits.windowMs = transferMs;
        limits.deadlineMs = 4 * transferMs;
    }
    profileDownloader->setLimits(limits);
    macroDownloader->setLimits(limits);
}

int FDownLoadFile::longestMs() const
{
    return 2 * (profileRequest->postTimeout() + profileDownloader->limits().deadlineMs) + kLoadingMs;
}

void FDownLoadFile::downloadCloud()
{
    if (m_running) {
        qDebug() << "[Info] downloadCloud: a restore is running already";
        return;
    }
    m_running = true;
    dropPrepared();
    m_deviceName = CloudDevice::name();
    m_devicePid = KConfigFileController::currentPid();
    // Without a device the profile root would stand for the device's folder: nothing is asked or touched.
    if (m_deviceName.isEmpty()) {
        fail(tr("Error in file path"), true);
        return;
    }
    macroRequest->downloadConfig(QString());
}

void FDownLoadFile::slot_DownloadMacroConfig(int coad, QString msg, QString path)
{
    if (!m_running)
        return;
    // The macros are half of the restore: a server that does not hand them out ends it before anything changed,
    // and the tip says it was the macros.
    if (coad != 0) {
        qDebug() << "[error]:download macro file error" << coad;
        fail(StepResult::tipText(tr("Failed to download macro file"), msg), true);
        return;
    }
    // No macro backup: the macros stay as they are.
    if (path.isEmpty()) {
        requestProfileArchive();
        return;
    }
    if (!isWebLocation(path)) {
        qDebug() << "[error]:save macrofile error";
        fail(tr("Failed to download macro file"), false);
        return;
    }
    macroDownloader->startDownload(path);
}

void FDownLoadFile::slot_DownloadMacroloader()
{
    if (!m_running)
        return;
    extractDownload(*macroDownloader, true, [this](const QString& extraction) {
        if (!m_running) {
            removePrepared(extraction);
            return;
        }
        if (extraction.isEmpty()) {
            qDebug() << "[error]:save macrofile error";
            fail(tr("Failed to download macro file"), false);
            return;
        }
        m_macroFiles = extraction;
        requestProfileArchive();
    });
}

void FDownLoadFile::requestProfileArchive()
{
    profileRequest->downloadConfig(m_deviceName);
}

void FDownLoadFile::slot_DownloadMouseConfig(int code, QString msg, QString path)
{
    if (!m_running)
        return;
    if (code != 0) {
        qDebug() << "[error]: download mouseconfig error";
        fail(StepResult::tipText(tr("Failed to download device configuration file"), msg), true);
        return;
    }
    if (path.isEmpty()) {
        fail(tr("Please upload the file before downloading"), true);
        return;
    }
    if (!isWebLocation(path)) {
        qDebug() << "[error]:save configfile error";
        fail(tr("Failed to download device configuration file"), true);
        return;
    }
    profileDownloader->startDownload(path);
}

void FDownLoadFile::slot_DownloadMouseloader()
{
    if (!m_running)
        return;
    extractDownload(*profileDownloader, false, [this](const QString& extraction) {
        if (!m_running) {
            removePrepared(extraction);
            return;
        }
        if (extraction.isEmpty()) {
            qDebug() << "[error]:save configfile error";
            fail(tr("Failed to download device configuration file"), true);
            return;
        }
        m_profileFiles = extraction;
        sendEvent(AnalyticsEvents::kSuccess);
        emit sigConfigChanged();
    });
}

void FDownLoadFile::slot_UpDateMouseConfig()
{
    if (!m_running)
        return;
    const QString folder = CloudDevice::profileFolder(m_deviceName);
    // The device's folder once restored: what it holds and what the archive brings.
    const QStringList profiles = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files | QDir::NoSymLinks)
        + QDir(m_profileFiles).entryList({QStringLiteral("*.json")}, QDir::Files | QDir::NoSymLinks);
    if (profiles.isEmpty()) {
        fail(tr("No upload profile"), true);
        return;
    }
    // The settings name the current profile: only a file of the device's own folder is applied.
    const QString current = AppServices::instance()->getConfigPath();
    if (!isBareName(current) || !isInsideFolder(folder + QLatin1Char('/') + current, ProgramFolders::profileRoot())) {
        qDebug() << "[Error] the current profile is no file of the device's folder:" << current;
        fail(tr("Error in file path"), true);
        return;
    }
    KConfigFileController* controller = AppServices::instance()->getConfigFileController();
    // Another device came in the meantime: the profiles restored are not its own.
    if (!controller || CloudDevice::name() != m_deviceName) {
        fail(tr("Failed to synchronize profile"), false);
        return;
    }
    replaceFolders([this](const QString& why) {
        if (!m_running)
            return;
        if (!why.isEmpty()) {
            fail(tr("The downloaded configuration could not replace the current one, nothing was changed: %1").arg(why),
                 true);
            return;
        }
        dropPrepared();
        applyRestored();
    });
}

void FDownLoadFile::applyRestored()
{
    AppServices* app = AppServices::instance();
    // Both folders are the restored ones now: the lists show them, whatever the device makes of the profile.
    app->reloadMacroNames();
    if (HConfigView* view = app->getConfigView())
        view->initFromFile(QString());
    KConfigFileController* controller = app->getConfigFileController();
    const QString profile = CloudDevice::profileFolder(m_deviceName) + QLatin1Char('/') + app->getConfigPath();
    if (!controller || CloudDevice::name() != m_deviceName) {
        fail(tr("Failed to synchronize profile"), false);
        return;
    }
    app->startLoading(kLoadingMs);
    const KConfigFileController::ProfileApply apply = controller->profileApply(profile, false);
    work.run(apply.work, [this, profile, shown = apply.shown, reason = apply.reason](bool ok) {
        AppServices* app = AppServices::instance();
        shown();
        if (!ok) {
            app->stopLoading();
            fail(StepResult::tipText(tr("Failed to synchronize profile"), reason()), false);
            return;
        }
        if (KConfigFileController* controller = app->getConfigFileController())
            controller->getMouseType(profile);
        sendEvent(AnalyticsEvents::kSuccess);
        app->showTips(AppServices::TipSuccess, tr("Successfully downloaded cloud configuration"));
        if (HConfigView* view = app->getConfigView())
            emit view->getItemIndexAgain();
        m_running = false;
        emit sigchangeUi();
        app->stopLoading();
    });
}

void FDownLoadFile::convertMacroFolder(const QString& path)
{
    if (path.isEmpty() || !dirExists(path))
        return;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // -1 is a file of the current format, left as it is.
        if (convertOldMacroFile(it.next()) == 0)
            qDebug() << "tranJson error";
    }
}

void FDownLoadFile::sendEvent(const char* label)
{
    AppServices::instance()->sendEvent(AnalyticsEvents::kDriverCloud, AnalyticsEvents::kDownload,
                                       QString::fromLatin1(label));
}

void FDownLoadFile::fail(const QString& message, bool withEvent)
{
    m_running = false;
    dropPrepared();
    if (withEvent)
        sendEvent(AnalyticsEvents::kFail);
    AppServices::instance()->showTips(AppServices::TipFail, message);
    emit sig_finish();
}
