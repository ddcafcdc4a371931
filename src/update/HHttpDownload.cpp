#include "update/HHttpDownload.h"

#include "common/AnalyticsEvents.h"
#include "common/AppServices.h"
#include "common/ProgramFolders.h"
#include "common/WholeFile.h"
#include "firmware/FirmwareFile.h"
#include "hid/CurrentDevice.h"
#include "platform/process/ProcessControl.h"
#include "online/BoundedNetworkManager.h"
#include "online/HostLookup.h"
#include "online/ReplyGuard.h"
#include "profiles/FileHelpers.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFutureWatcher>
#include <QHostInfo>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslSocket>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <unistd.h>

const QString HHttpDownload::kSorrelName = QStringLiteral("Sorrel");

namespace {

const char kCloseIndexProperty[] = "corvaneCloseIndex";

std::function<void()>& exitHook()
{
    static std::function<void()> hook;
    return hook;
}

QString currentDeviceName()
{
    return CurrentDevice::get().name;
}

} // namespace

HHttpDownload::HHttpDownload(QObject* parent)
    : KNetBase(parent)
{
    connect(this, &KNetBase::requestTimedOut, this, [this] {
        // The time-out carries the mark of its own question, as an answer does: the silent check at start that
        // timed out is no answer to the support page's check on its way.
        const QNetworkReply* late = timedOutReply();
        const bool closeIndex = late && late->property(kCloseIndexProperty).toBool();
        emit sigReturnVersion(-1, tr("Network connection error, please try later"), QString(), QString(), closeIndex);
    });
    connect(this, &HHttpDownload::sig_CancelSortDownLoad, this, &HHttpDownload::cancelDownload);
}

HHttpDownload::~HHttpDownload()
{
    if (reply) {
        httpRequestAborted = true;
        reply->abort();
    }
}

void HHttpDownload::setExitHook(std::function<void()> hook)
{
    exitHook() = std::move(hook);
}

void HHttpDownload::getSoftwareVersion(QString version, bool state)
{
    // The server's name is looked up first, on the look-up pool (HostLookup; the check runs at every start). A
    // name that cannot be found is answered as a request that failed in transport, without starting the network
    // stack and the encryption library it loads for the https address (about 4 MB); a name found waits in
    // QHostInfo's cache for the request. The query's time-out counts from here, the look-up included: a name
    // server that does not answer times the query out within its limit, as long as a busy indicator shown for it
    // lasts (postTimeout), and its late answer is nobody's.
    const QDeadlineTimer deadline(postTimeout());
    auto* lookup = new QFutureWatcher<QHostInfo>(this);
    auto* expiry = new QTimer(lookup);
    expiry->setSingleShot(true);
    connect(expiry, &QTimer::timeout, this, [this, lookup, state] {
        disconnect(lookup, nullptr, this, nullptr);
        lookup->deleteLater();
        qDebug().noquote() << "[Error] request failed: the server's name was not found within the time-out";
        emit sigReturnVersion(-1, tr("Network connection error, please try later"), QString(), QString(), state);
        emit sigRequestFinished(-1, codeMessage(-1));
    });
    connect(lookup, &QFutureWatcher<QHostInfo>::finished, this, [this, lookup, expiry, deadline, version, state] {
        expiry->stop();
        const QHostInfo found = lookup->result();
        lookup->deleteLater();
        if (found.error() != QHostInfo::NoError) {
            qDebug().noquote() << "[Error] request failed: the server's name" << found.hostName()
                               << "cannot be found:" << found.errorString();
            const QString message = codeMessage(-1);
            emit sigRequestFinished(-1, message);
            m_downloadUrl.clear();
            emit sigReturnVersion(-1, message, QString(), QString(), state);
            return;
        }
        // Each answer carries the mark of its own question: the silent check at start and a page's check may be
        // on their way at once.
        const auto send = [this, deadline, version, state] {
            QNetworkReply* reply = postJson(
                DriverVersion, QJsonObject{{QStringLiteral("versionType"), version + QStringLiteral("-software")}},
                int(qMax<qint64>(0, deadline.remainingTime())));
            if (reply)
                reply->setProperty(kCloseIndexProperty, state);
        };
        // The encryption library an https request loads (and sets up) with the request's first settings took the
        // window's thread for several frames at every start: it is loaded on the pool first.
        static bool encryptionLoaded = false;
        if (encryptionLoaded || QUrl(apiBase()).scheme() != QLatin1String("https")) {
            send();
            return;
        }
        auto* loading = new QFutureWatcher<bool>(this);
        connect(loading, &QFutureWatcher<bool>::finished, this, [loading, send] {
            loading->deleteLater();
            encryptionLoaded = true;
            send();
        });
        loading->setFuture(QtConcurrent::run([] { return QSslSocket::supportsSsl(); }));
    });
    expiry->start(postTimeout());
    lookup->setFuture(HostLookup::start(QUrl(apiBase()).host()));
}

void HHttpDownload::getSoftwareVersion(QString version)
{
    getSoftwareVersion(version, false);
}

void HHttpDownload::handleReply(QNetworkReply* versionReply, QByteArray body, int)
{
    const bool closeIndex = versionReply->property(kCloseIndexProperty).toBool();
    const Envelope envelope = parseEnvelope(versionReply, body);
    QString version;
    QString url;
    const int code = versionAnswer(envelope, body, &version, &url);
    const QString message = codeMessage(code);
    emit sigRequestFinished(code, message);
    // Only an answer of success names an installer: a refused answer's address is never downloaded.
    m_downloadUrl.clear();
    if (code != 0) {
        emit sigReturnVersion(code, message, QString(), QString(), closeIndex);
        return;
    }
    m_downloadUrl = url;
    emit sigReturnVersion(code, message, version, m_downloadUrl, closeIndex);
}

void HHttpDownload::downloadFile()
{
    // One download at a time: a second would share the file and the reply.
    if (reply) {
        qDebug() << "a download is running; ignored";
        return;
    }
    if (m_downloadUrl.isEmpty()) {
        failBeforeStart(QStringLiteral("no installer address"), DownloadFault::Kind::NoAddress);
        return;
    }
    url = QUrl::fromUserInput(m_downloadUrl);
    if (!url.isValid()) {
        AppServices::instance()->showTips(AppServices::TipFail,
                                          tr("Invalid URL: %1 : %2").arg(m_downloadUrl, url.errorString()));
        failBeforeStart(QStringLiteral("invalid address"), DownloadFault::Kind::NoAddress);
        return;
    }

    const QString name = url.fileName();
    const QString folder =
        QStringLiteral("%1%2%3").arg(ProgramFolders::updateRoot(), QLatin1Char('/') + currentDeviceName(),
                                     QStringLiteral("/sort_version"));
    // The server names the file: only a bare name is joined to the folder. An address without one names no
    // installer at all.
    if (!isBareName(name)) {
        failBeforeStart(QStringLiteral("the address names no installer file: ") + url.toDisplayString(),
                        DownloadFault::Kind::NoAddress);
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        const bool made = QDir().mkpath(folder);
        qDebug() << "mkdir:" << folder << made;
    }
    fileName = folder + QLatin1Char('/') + name;
    // Written beside its place and put there only when whole: an installer that lay there stays until then.
    file = new QSaveFile(fileName);
    if (!QFileInfo(folder).isDir() || !file->open(QIODevice::WriteOnly)) {
        const QString why = QStringLiteral("Unable to save the file %1: %2.")
                                .arg(QDir::toNativeSeparators(fileName), file->errorString());
        const DownloadFault::Kind fault = DownloadFault::ofWrite(file->error());
        delete file;
        file = nullptr;
        failBeforeStart(why, fault);
        return;
    }

    if (!m_downloads) {
        m_downloads = new BoundedNetworkManager(this);
        connect(m_downloads, &QNetworkAccessManager::sslErrors, this, &HHttpDownload::sslErrors);
    }
    QNetworkRequest request(url);
    reply = m_downloads->get(request);
    httpRequestAborted = false;
    m_fault = DownloadFault::Kind::Unknown;
    progressValue = 0;
    progressMaxValue = 0;
    emit progressValueChanged();
    emit progressMaxValueChanged();
    // Streamed into the file as it arrives, within the installer's size and time.
    ReplyGuard* guard = ReplyGuard::watchFile(reply, ReplyGuard::limits(ReplyGuard::Kind::Installer), file);
    connect(guard, &ReplyGuard::finished, this, [this, guard] { httpFinished(guard); });
    connect(reply, &QNetworkReply::downloadProgress, this, &HHttpDownload::slot_SaveProgress);
}

void HHttpDownload::failBeforeStart(const QString& why, DownloadFault::Kind fault)
{
    qDebug().noquote() << "[Error] the update is not downloaded:" << why;
    m_outcome = DownloadFailed;
    m_fault = fault;
    progressValue = 0;
    emit progressValueChanged();
    // Told from the event loop: the progress popup opens right after it asked for the download, and hears it.
    QMetaObject::invokeMethod(this, &HHttpDownload::sig_SortFinished, Qt::QueuedConnection);
    AppServices::instance()->sendEvent(QLatin1String(AnalyticsEvents::kDriverSoftware),
                                       QLatin1String(AnalyticsEvents::kSoftwareUpdateFailed),
                                       QLatin1String(AnalyticsEvents::kFail));
}

QString HHttpDownload::failureText() const
{
    const QString reason = DownloadFault::reason(m_fault);
    return reason.isEmpty() ? tr("The download failed") : tr("The download failed: %1").arg(reason);
}

void HHttpDownload::cancelDownload()
{
    if (!reply)
        return;
    httpRequestAborted = true;
    reply->abort();
}

void HHttpDownload::slot_SaveProgress(qlonglong bytesRead, qlonglong totalBytes)
{
    progressValue = int(qMin<qlonglong>(bytesRead, INT_MAX));
    progressMaxValue = int(qMin<qlonglong>(totalBytes, INT_MAX));
    emit progressValueChanged();
    emit progressMaxValueChanged();
}

void HHttpDownload::releaseReply()
{
    reply->deleteLater();
    reply = nullptr;
}

void HHttpDownload::httpFinished(ReplyGuard* guard)
{
    if (!reply || guard->parent() != reply)
        return;
    const QString path = fileName;
    // A redirect, an error page, a part, a body over the size limit or a transfer out of time is no installer.
    bool failed = !guard->succeeded();
    QString why = guard->describe();
    // Why, in the user's words; a write that failed is told by the file's error, read before it is dropped.
    DownloadFault::Kind fault =
        DownloadFault::ofTransfer(guard->failure(), guard->httpStatus(),
                                  file ? file->error() : QFileDevice::UnspecifiedError);
    // An installer is a program this system starts; a page or a message answered with success is none, and it
    // never takes the place of one.
    if (!failed && !FirmwareFile::startsAsProgram(guard->head())) {
        qDebug() << "[Error] the download is no program:" << guard->head().left(16);
        why = QStringLiteral("no program");
        fault = DownloadFault::ofUnusable(FirmwareFile::checkContents(guard->head(), {FirmwareFile::Format::Program,
                                                                                     kMinimumInstallerBytes})
                                              == FirmwareFile::Verdict::Text,
                                          guard->head());
        failed = true;
    }
    // Whole to the byte: the size the server announced, every byte of it in the file, and no less than an
    // installer can be. Without a stated size (a chunked body, or one that ends when the connection does) there
    // is nothing to tell a whole installer from a cut one: the user hears that the server left it out.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool lengthUntold = reply->rawHeader("Content-Length").trimmed().isEmpty();
    if (failed && lengthUntold && guard->failure() == ReplyGuard::Failure::NotWhole && guard->httpStatus() == 200)
        fault = DownloadFault::Kind::NoLength;
    if (!failed && file
        && (!announced.isValid() || announced.toLongLong() != guard->received() || file->size() != guard->received()
            || guard->received() < kMinimumInstallerBytes)) {
        why = QStringLiteral("%1 bytes in the file, %2 received, %3 announced (at least %4 expected)")
                  .arg(file->size())
                  .arg(guard->received())
                  .arg(announced.isValid() ? announced.toString() : QStringLiteral("none"))
                  .arg(kMinimumInstallerBytes);
        fault = lengthUntold ? DownloadFault::Kind::NoLength : DownloadFault::Kind::Damaged;
        failed = true;
    }
    if (file) {
        if (failed || httpRequestAborted)
            file->cancelWriting();
        else if (QFileDevice::FileError code = QFileDevice::NoError; !WholeFile::commit(*file, &why, &code)) {
            fault = DownloadFault::ofWrite(code);
            failed = true;
        }
        delete file;
        file = nullptr;
    }
    if (failed && !httpRequestAborted) {
        // The bytes that came are thrown away: the progress says so before it ends.
        progressValue = 0;
        emit progressValueChanged();
    }

    if (httpRequestAborted) {
        m_outcome = Cancelled;
        emit sig_SortFinished();
        releaseReply();
        return;
    }
    if (failed) {
        qDebug().noquote() << "download failed:" << why;
        m_outcome = DownloadFailed;
        m_fault = fault;
        emit sig_SortFinished();
        releaseReply();
        AppServices::instance()->sendEvent(QLatin1String(AnalyticsEvents::kDriverSoftware),
                                           QLatin1String(AnalyticsEvents::kSoftwareUpdateFailed),
                                           QLatin1String(AnalyticsEvents::kFail));
        return;
    }
    releaseReply();
    AppServices::instance()->sendEvent(QLatin1String(AnalyticsEvents::kDriverSoftware),
                                       QLatin1String(AnalyticsEvents::kSoftwareUpdate),
                                       QLatin1String(AnalyticsEvents::kSuccess));

    // The end is told once the installer was started or could not be: a success is never shown for an update
    // that then fails to start.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!shellRun(QStringLiteral("runas"), path)) {
        // Without a running installer, ending the program would leave the user with none.
        m_outcome = InstallerNotStarted;
        emit sig_SortFinished();
        AppServices::instance()->showTips(AppServices::TipFail, tr("The update installer could not be started"));
        return;
    }
    m_outcome = InstallerStarted;
    emit sig_SortFinished();
    const QString sorrel = QStringLiteral("%1%2").arg(ProgramFolders::programFolder(), QLatin1Char('/') + kSorrelName);
    qDebug() << "open:" << sorrel;
    shellRun(QStringLiteral("open"), sorrel);
    killQtProcess();
}

bool HHttpDownload::shellRun(const QString& operation, const QString& path)
{
    qint64 pid = 0;
    const Platform::StartError error = Platform::processLauncher()->startElevated(path, {}, &pid);
    switch (error) {
    case Platform::StartError::None:
        qDebug() << operation << "started:" << path;
        Platform::processLauncher()->release(pid);
        return true;
    case Platform::StartError::FileNotFound:
        qDebug() << operation << "The specified file was not found:" << path;
        break;
    case Platform::StartError::PathNotFound:
        qDebug() << operation << "The specified path was not found:" << path;
        break;
    case Platform::StartError::AccessDenied:
        qDebug() << operation << "Access to the file was denied:" << path;
        break;
    case Platform::StartError::Declined:
        qDebug() << operation << "The user declined the start:" << path;
        break;
    case Platform::StartError::Other:
        qDebug() << operation << "The file could not be started:" << path;
        break;
    }
    return false;
}

void HHttpDownload::killQtProcess()
{
    if (exitHook()) {
        exitHook()();
        return;
    }
    // The log file is written line by line; what the standard streams hold goes out before the end.
    std::fflush(nullptr);
    ::_exit(0);
}

void HHttpDownload::sslErrors(QNetworkReply*, QList<QSslError> errors)
{
    QStringList texts;
    for (const QSslError& error : errors)
        texts << error.errorString();
    AppServices::instance()->showTips(AppServices::TipFail,
                                      tr("One or more SSL errors has occurred: %1").arg(texts.join(QLatin1Char('\n'))));
}
