#include "MainWindow.h"

#include "Mirelle.h"

#include "firmware/FirmwareFile.h"
#include "firmware/FlashableModels.h"
#include "online/FfileDownloader.h"
#include "platform/process/ProcessControl.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QLockFile>
#include <QSet>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>

namespace {

constexpr int kConnectWaitMs = 1000;
constexpr int kWriteWaitMs = 30000;
// The download series whose flashing programs need more than the downloaded file.
constexpr int kOakhamSeries = 1;
constexpr int kRushtonSeries = 3;

// The Nordic and Hollis models, and the update file of each, come from the model catalogue.
const QSet<QString>& nordicList()
{
    static const QSet<QString> list = [] {
        QSet<QString> out;
        for (const QString& name : FlashableModels::wiredNames(FlashableModels::Updater::CawdorNordic)) {
            out.insert(name);
            out.insert(name + QStringLiteral("_WIRELESS"));
        }
        return out;
    }();
    return list;
}

const QSet<QString>& hollisList()
{
    static const QSet<QString> list = [] {
        const QStringList names = FlashableModels::wiredNames(FlashableModels::Updater::Hollis);
        return QSet<QString>(names.cbegin(), names.cend());
    }();
    return list;
}

const QHash<QString, QString>& firmwareFiles()
{
    static const QHash<QString, QString> files = FlashableModels::updateFiles();
    return files;
}

struct Alias {
    const char* received;
    const char* used;
};

constexpr Alias kAliases[] = {
    {"JARROW", "JARROW_NORDIC"}, {"MALDON", "KELHAM_NORDIC"}, {"QUENBY-8A", "QUENBY_8A"},
    {"QUENBY-RGB", "QUENBYRGB"}, {"ZEPHRA", "QUENBY_8A"},
};

// The download series of the models that are no list's: the file below the series folder. The models of each
// series come from the model catalogue.
struct Series {
    int code;
    QStringList models;
    const char* file;
};

const QList<Series>& seriesTable()
{
    static const QList<Series> table = [] {
        QList<Series> out = {
            {1, {}, "new_version/newFirmware.MTP"},
            {2, {}, "Nuc123.bin"},
            {3, {}, "Ashdown.mtp"},
            {4, {}, "new_version/boot.bin"},
        };
        for (Series& series : out)
            series.models = FlashableModels::seriesNames(series.code);
        return out;
    }();
    return table;
}

} // namespace

MainWindow::MainWindow(const QByteArray& token, QWidget* parent)
    : QMainWindow(parent)
    , m_token(token)
{
    connectServer();
    m_downloader = new FfileDownloader(this);
    connect(m_downloader, &FfileDownloader::downloaded, this, &MainWindow::slot_savefile);
}

MainWindow::~MainWindow() = default;

bool MainWindow::killProcess(qint64 processId)
{
    return Platform::killProcess(processId);
}

QString MainWindow::mappedModel(const QString& received)
{
    for (const Alias& alias : kAliases) {
        if (received == QLatin1String(alias.received))
            return QLatin1String(alias.used);
    }
    return received;
}

QString MainWindow::firmwareFileName(const QString& model)
{
    return firmwareFiles().value(model);
}

bool MainWindow::isNordicModel(const QString& model)
{
    return nordicList().contains(model);
}

bool MainWindow::isHollisModel(const QString& model)
{
    return hollisList().contains(model);
}

int MainWindow::seriesCode(const QString& received, bool nordic, bool hollis)
{
    for (const Series& series : seriesTable()) {
        if (series.models.contains(received))
            return series.code;
    }
    if (nordic)
        return 5;
    if (hollis)
        return 6;
    return -1;
}

QString MainWindow::downloadTarget(const QString& clouds, const QString& received, const QString& used,
                                   const QString& fileName, bool nordic, bool hollis)
{
    const QString folder = clouds + used;
    const int code = seriesCode(received, nordic, hollis);
    for (const Series& series : seriesTable()) {
        if (series.code == code)
            return folder + QLatin1Char('/') + QLatin1String(series.file);
    }
    // Nordic packages are saved under the name the library is given and looks for.
    if (code == 5)
        return folder + QLatin1Char('/') + (fileName.isEmpty() ? used + QStringLiteral("_Update.zip") : fileName);
    if (code == 6 && !fileName.isEmpty())
        return folder + QLatin1Char('/') + fileName;
    qDebug() << "[error]getMosueName:" << code;
    return QString();
}

void MainWindow::completeFromLocal(const QString& local, const QString& folder, const QString& downloaded)
{
    const QDir source(local);
    if (!source.exists()) {
        qDebug() << "[Error] no local firmware folder beside the download:" << local;
        return;
    }
    QDirIterator it(local, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = source.relativeFilePath(path);
        if (relative == downloaded)
            continue;
        // A copy of a local file: one lost to a failed copy is copied again by the next update.
        const QString target = folder + QLatin1Char('/') + relative;
        QFile::remove(target);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(path, target))
            qDebug() << "[Error] the local firmware file could not be placed beside the download:" << path << target;
    }
}

QString MainWindow::applicationFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString MainWindow::cloudsFolder()
{
    const QString own = applicationFolder() + QStringLiteral("/Update/Clouds/");
    // Tried by writing: the rights alone do not tell a read-only file system, nor a file in the folder's place.
    if (QDir().mkpath(own)) {
        QTemporaryFile probe(own + QStringLiteral(".writable-XXXXXX"));
        if (probe.open())
            return own;
    }
    const QString user =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Update/Clouds/");
    qDebug() << "[Info] the program folder cannot be written: downloads go to" << user;
    return user;
}

void MainWindow::connectServer()
{
    m_socket = new QTcpSocket(this);
    m_socket->abort();
    m_socket->connectToHost(QHostAddress::LocalHost, UpdateProtocol::port(), QIODevice::ReadWrite);
    if (m_socket->waitForConnected(kConnectWaitMs)) {
        qDebug() << "connect server";
        // The first line proves that Corvane started this program; without it no job comes.
        m_socket->write(UpdateProtocol::proofLine(m_token));
        m_socket->waitForBytesWritten(kWriteWaitMs);
    } else {
        qDebug() << "connect server error:" << m_socket->errorString();
        // No job can ever come: nobody would end this program.
        leaveWhenIdle();
        return;
    }
    connect(m_socket, &QTcpSocket::readyRead, this, &MainWindow::readData);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        qDebug() << "[Info] Corvane closed the update connection";
        leaveWhenIdle();
    });
}

void MainWindow::leaveWhenIdle()
{
    m_corvaneGone = true;
    // A flash under way is never cut short: the device would stay in its bootloader. The program leaves at its end.
    if (m_flashing) {
        qDebug() << "[Info] the update goes on to its end; nobody is told of it";
        return;
    }
    qDebug() << "[Info] leaving: Corvane is gone";
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void MainWindow::holdFlashLock(bool hold)
{
    if (!hold) {
        m_flashLock.reset();
        return;
    }
    if (m_flashLock)
        return;
    m_flashLock.reset(new QLockFile(UpdateProtocol::flashLockPath()));
    m_flashLock->setStaleLockTime(0);
    // Corvane looks at the lock for a moment before it starts an update; the flash does not wait on anything else.
    if (!m_flashLock->tryLock(1000))
        qDebug() << "[Warning] the flash lock could not be taken:" << m_flashLock->error()
                 << UpdateProtocol::flashLockPath();
}

void MainWindow::readData()
{
    const QByteArray bytes = m_socket->readAll();
    // One job per connection: whatever else arrives is not a job.
    if (m_jobTaken || bytes.isEmpty()) {
        qDebug() << "ignored after the job:" << bytes.size() << "bytes";
        return;
    }
    m_jobTaken = true;
    const UpdateProtocol::Job job = UpdateProtocol::parseJob(bytes);
    mReceived = job.model;
    mText = job.model;
    mLanguage = job.language;
    mDownUrl = job.url;
    // The echo of the job goes out before the model is sorted, in the form of a model of no list; it is no end.
    send(UpdateProtocol::jobEcho(bytes));
    qDebug() << "mText:" << mText << "mLanguage:" << mLanguage << "mDownUrl" << mDownUrl;
    startUpdate();
}

bool MainWindow::startUpdate()
{
    m_mirelle = new Mirelle(this);
    connect(m_mirelle.data(), &Mirelle::qt_updateFinished, this, &MainWindow::slot_updateFinished);
    connect(m_mirelle.data(), &Mirelle::qt_updateProgress, this, &MainWindow::slot_progress);

    mFileName.clear();
    mText = mappedModel(mText);
    mFileName = firmwareFileName(mText);
    nordicFlag = isNordicModel(mText);
    if (!nordicFlag)
        hollisFlag = isHollisModel(mText);

    if (!mDownUrl.isEmpty()) {
        m_cloudsFolder = cloudsFolder();
        const QString target = downloadTarget(m_cloudsFolder, mReceived, mText, mFileName, nordicFlag, hollisFlag);
        if (target.isEmpty()) {
            sendDownloadFail(DownloadFault::Kind::Unknown);
            return false;
        }
        // Never more than the file it is for may hold, within a firmware download's time.
        ReplyGuard::Limits limits = ReplyGuard::limits(ReplyGuard::Kind::Firmware);
        limits.maxBytes = qMin(limits.maxBytes, FirmwareFile::ruleFor(target).maxBytes);
        m_downloader->setLimits(limits);
        m_downloader->startDownload(mDownUrl);
        return true;
    }
    return callLibrary(QString());
}

bool MainWindow::callLibrary(const QString& folder)
{
    // With Corvane gone no flash starts: nobody would hear how it ended.
    if (m_corvaneGone) {
        qDebug() << "[Info] Corvane is gone: nothing is flashed";
        return false;
    }
    m_flashing = true;
    holdFlashLock(true);
    if (!m_mirelle->initFwDevice(mText, mFileName, mLanguage, folder)) {
        m_flashing = false;
        holdFlashLock(false);
        sendStatus(-1, QLatin1String(UpdateProtocol::kInitError));
        qDebug() << "initFwDevice error!!";
        return false;
    }
    if (nordicFlag || hollisFlag)
        sendStatus(1, QLatin1String(UpdateProtocol::kUpdateStart));
    return true;
}

void MainWindow::slot_savefile()
{
    const QString target = downloadTarget(m_cloudsFolder, mReceived, mText, mFileName, nordicFlag, hollisFlag);
    const QByteArray bytes = m_downloader->fileData();
    // An error page or a redirect is no firmware, whatever its size.
    if (!m_downloader->succeeded() || target.isEmpty()) {
        qDebug() << "download fail:" << m_downloader->failure() << bytes.size() << target;
        sendDownloadFail(target.isEmpty() ? DownloadFault::Kind::Unknown
                                          : DownloadFault::ofTransfer(m_downloader->failureKind(), m_downloader->httpStatus()));
        return;
    }
    if (bytes.size() < 100) {
        qDebug() << "download fail:" << bytes.size() << "bytes" << target;
        sendDownloadFail(DownloadFault::ofUnusable(
            FirmwareFile::checkContents(bytes, FirmwareFile::ruleFor(target)) == FirmwareFile::Verdict::Text, bytes));
        return;
    }
    // Nor is an answer that is no file of the target's kind. Flashing an older file that happens to lie there
    // would be worse than stopping: the library is not called unless the download was saved.
    QString error;
    QFileDevice::FileError fileError = QFileDevice::NoError;
    const FirmwareFile::Verdict verdict = FirmwareFile::save(target, bytes, &error, &fileError);
    if (verdict != FirmwareFile::Verdict::Accepted) {
        qDebug() << "download fail:" << target << FirmwareFile::describe(verdict) << error;
        sendDownloadFail(verdict == FirmwareFile::Verdict::WriteFailed
                             ? DownloadFault::ofWrite(fileError)
                             : DownloadFault::ofUnusable(verdict == FirmwareFile::Verdict::Text, bytes));
        return;
    }
    const QString folder = m_cloudsFolder + QLatin1Char('/') + mText;
    const int series = seriesCode(mReceived, nordicFlag, hollisFlag);
    if (series == kOakhamSeries || series == kRushtonSeries) {
        const QString downloaded = QDir(folder).relativeFilePath(target);
        // What is still missing then shows as the library's file fault.
        completeFromLocal(applicationFolder() + QStringLiteral("/Update/Local/") + mText, folder, downloaded);
    }
    callLibrary(folder);
}

void MainWindow::slot_updateFinished(int code, QString msg)
{
    qDebug() << "code:" << code << "msg:" << msg;
    // The library's result ends its work on the device.
    m_flashing = false;
    holdFlashLock(false);
    sendStatus(code, msg);
    if (m_corvaneGone)
        leaveWhenIdle();
}

void MainWindow::slot_progress(int value, int totleValue)
{
    qDebug() << "value:" << value << "totleValue:" << totleValue;
    if (!m_ended)
        send(UpdateProtocol::progressMessage(modelClass(), value, totleValue));
}

UpdateProtocol::ModelClass MainWindow::modelClass() const
{
    if (nordicFlag)
        return UpdateProtocol::ModelClass::Nordic;
    if (hollisFlag)
        return UpdateProtocol::ModelClass::Hollis;
    return UpdateProtocol::ModelClass::Neither;
}

void MainWindow::sendStatus(int code, const QString& text)
{
    // One end message per job: a second result (a failure the library reported before refusing) says nothing
    // new to Corvane.
    if (m_ended)
        return;
    sendEnd(UpdateProtocol::statusMessage(modelClass(), code, text));
}

void MainWindow::sendDownloadFail(DownloadFault::Kind reason)
{
    sendEnd(UpdateProtocol::downloadFailMessage(DownloadFault::word(reason)));
}

void MainWindow::sendEnd(const QByteArray& message)
{
    if (m_ended || message.isEmpty())
        return;
    if (UpdateProtocol::endResult(QString::fromLatin1(message).remove(QStringLiteral("\r\n")))
        != UpdateProtocol::NoResult)
        m_ended = true;
    send(message);
}

void MainWindow::send(const QByteArray& message)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->write(message);
    m_socket->waitForBytesWritten(kWriteWaitMs);
}
