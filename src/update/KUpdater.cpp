#include "update/KUpdater.h"

#include "common/AppServices.h"
#include "common/ProgramFolders.h"
#include "firmware/FirmwareFile.h"
#include "firmware/FlashableModels.h"
#include "hid/CurrentDevice.h"
#include "hid/KDeviceController.h"
#include "online/KNetCommon.h"
#include "update/HHttpDownload.h"

#include <QDebug>
#include <QNetworkReply>

namespace {

// One address for the whole program: the last version answer's, whichever query asked.
QString& programDownloadUrl()
{
    static QString url;
    return url;
}

// The device type whose firmware the address is for; empty when the address is a program's or none.
QString& downloadUrlFirmware()
{
    static QString versionType;
    return versionType;
}

const char kRequestNumber[] = "corvaneRequest";
const char kFirmwareOf[] = "corvaneFirmwareOf";

QString currentModel()
{
    return CurrentDevice::get().name;
}

} // namespace

KUpdater::KUpdater(QObject* parent)
    : KNetBase(parent)
    , m_downloader(this)
{
    connect(&m_downloader, &FfileDownloader::downloaded, this, &KUpdater::slot_savefile);
    connect(this, &KNetBase::requestTimedOut, this, [this] {
        // Only the latest request's time-out is an answer; the page asked about that one.
        const QNetworkReply* reply = timedOutReply();
        if (!reply || reply->property(kRequestNumber).toInt() != m_requests)
            return;
        programDownloadUrl().clear();
        downloadUrlFirmware().clear();
        m_answering = m_requests;
        emit sigReturnVersion(-1, tr("Network connection error, please try later"), QString(), QString());
        m_answering = 0;
    });
}

KUpdater::~KUpdater() = default;

void KUpdater::setSelfUpdater(HHttpDownload* selfUpdater)
{
    disconnect(m_handOver);
    m_handOver = {};
    m_selfUpdater = selfUpdater;
}

int KUpdater::modelKind(const QString& model)
{
    // The series comes with the model's catalogue row.
    const int series = FlashableModels::seriesOf(model);
    return series != 0 ? series : -1;
}

QString KUpdater::targetPath(int kind, const QString& model, const QString& device)
{
    const QString folder = ProgramFolders::programFolder();
    const QString local = QStringLiteral("Update/Local");
    switch (kind) {
    case 1:
        return QStringLiteral("%1/%2/%3").arg(folder, local + QLatin1Char('/') + model, "new_version/newFirmware.MTP");
    case 2:
        return QStringLiteral("%1/%2/%3").arg(folder, local + QLatin1Char('/') + model, "Nuc123.bin");
    case 3:
        return QStringLiteral("%1/%2/%3").arg(folder, local + QLatin1Char('/') + model, "Ashdown.mtp");
    case 4:
        return QStringLiteral("%1/%2/%3").arg(folder, local + QLatin1Char('/') + model, "new_version/boot.bin");
    case 5:
        return QStringLiteral("%1/%2/%3%4").arg(folder, local + QLatin1Char('/') + device, model, "_Update.zip");
    case 6:
        return QStringLiteral("%1/%2/%3").arg(folder, local + QLatin1Char('/') + device, "ParrowDown.exe");
    default:
        return QString();
    }
}

void KUpdater::askVersion(const QString& versionType, const QString& firmwareOf)
{
    qDebug() << "versionType:" << versionType;
    const int number = ++m_requests;
    QNetworkReply* reply = postJson(DriverVersion, QJsonObject{{QStringLiteral("versionType"), versionType}});
    if (reply) {
        reply->setProperty(kRequestNumber, number);
        reply->setProperty(kFirmwareOf, firmwareOf);
    }
}

void KUpdater::getSoftwareVersion(QString versionType)
{
    askVersion(versionType + QStringLiteral("-test-software"), QString());
}

int KUpdater::getFirmVersion(QString versionType)
{
    if (versionType == QLatin1String("QUENBY-8A"))
        askVersion(QStringLiteral("QUENBY-8A-test-firmware"), versionType);
    else
        askVersion(versionType + QStringLiteral("-firmware"), versionType);
    return m_requests;
}

QString KUpdater::getDownLoadUrl()
{
    return programDownloadUrl();
}

QString KUpdater::firmwareUrlFor(const QString& versionType) const
{
    if (versionType.isEmpty() || downloadUrlFirmware() != versionType)
        return QString();
    return programDownloadUrl();
}

void KUpdater::handleReply(QNetworkReply* reply, QByteArray body, int)
{
    const int number = reply->property(kRequestNumber).toInt();
    // An answer overtaken by a later request (the user asked again, perhaps for another device) is no answer:
    // neither its address nor its version may reach the device asked about now.
    if (number != m_requests) {
        qDebug() << "[Info] version answer to an earlier request dropped:" << number << "latest:" << m_requests;
        return;
    }
    // Every answer replaces the address; only one of success brings a new one: a refused answer's address
    // (or version) is never handed on.
    programDownloadUrl().clear();
    downloadUrlFirmware().clear();
    if (reply->error() != QNetworkReply::NoError)
        KNetCommon::instance()->checkOnline();
    const Envelope envelope = parseEnvelope(reply, body);
    m_answering = number;
    QString version;
    QString url;
    const int code = versionAnswer(envelope, body, &version, &url);
    if (code != 0) {
        emit sigReturnVersion(code, codeMessage(code), QString(), QString());
        m_answering = 0;
        return;
    }
    programDownloadUrl() = url;
    downloadUrlFirmware() = reply->property(kFirmwareOf).toString();
    emit sigReturnVersion(code, codeMessage(code), version, url);
    m_answering = 0;
}

void KUpdater::slot_StartUpdateFirmWare()
{
    // The download is for the device present now: its model and its file are kept for the download's end, and
    // only an address offered for this model is fetched (the address of the program's update, or of another
    // device's firmware, is none of its).
    const QString model = currentModel();
    const QString address = firmwareUrlFor(model);
    if (address.isEmpty()) {
        if (!programDownloadUrl().isEmpty())
            qDebug() << "[Info] no firmware address offered for" << model << "; nothing downloaded";
        emit sig_DownLoadFinish(true);
        return;
    }
    const int kind = modelKind(model);
    m_downloadModel = model;
    m_downloadTarget = kind >= 0 ? targetPath(kind, model, KDeviceController::instance()->mouse()) : QString();
    // Never more than the file it is for may hold.
    ReplyGuard::Limits limits = ReplyGuard::limits(ReplyGuard::Kind::Firmware);
    if (!m_downloadTarget.isEmpty())
        limits.maxBytes = qMin(limits.maxBytes, FirmwareFile::ruleFor(m_downloadTarget).maxBytes);
    m_downloader.setLimits(limits);
    m_downloader.startDownload(address);
}

bool KUpdater::slot_StartUpdateSortWare()
{
    if (programDownloadUrl().isEmpty() || !m_selfUpdater)
        return false;
    // The self-updater downloads the address handed over, not one of its own earlier answers.
    if (!m_handOver) {
        m_handOver = connect(this, &KUpdater::sig_SortDownLoad, m_selfUpdater.data(), [this](const QString& url) {
            if (!m_selfUpdater)
                return;
            m_selfUpdater->setDownloadUrl(url);
            m_selfUpdater->downloadFile();
        });
    }
    emit sig_SortDownLoad(programDownloadUrl());
    return true;
}

void KUpdater::downloadFailed()
{
    AppServices::instance()->showTips(AppServices::TipFail, tr("Failed to download configuration file"));
    emit sig_DownLoadFinish(false);
}

void KUpdater::slot_savefile()
{
    // Saved for the device the download was started for, whichever device is present now.
    const QString path = m_downloadTarget;
    if (path.isEmpty()) {
        qDebug() << "slot_savefile error" << m_downloadModel;
        emit sig_DownLoadFinish(true);
        return;
    }
    const QByteArray bytes = m_downloader.fileData();
    // An error page or a redirect is no firmware, whatever its length; neither is an answer that is no file
    // of the target's kind. The file there is replaced only by one that passes.
    if (!m_downloader.succeeded() || bytes.size() < kMinimumFirmwareBytes) {
        downloadFailed();
        return;
    }
    QString error;
    const FirmwareFile::Verdict verdict = FirmwareFile::save(path, bytes, &error);
    if (verdict != FirmwareFile::Verdict::Accepted) {
        qDebug() << "the firmware is not saved:" << path << FirmwareFile::describe(verdict) << error;
        downloadFailed();
        return;
    }
    emit sig_DownLoadFinish(true);
}
