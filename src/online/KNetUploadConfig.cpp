#include "online/KNetUploadConfig.h"

#include "common/AppServices.h"
#include "common/BoundedRead.h"
#include "online/KNetCommon.h"

#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

KNetUploadConfig::KNetUploadConfig(QObject* parent) : KNetBase(parent)
{
    connect(this, &KNetBase::requestTimedOut, this,
            [this] { emit sigUploadFileRet(-1, codeMessage(-1), QString()); });
}

bool KNetUploadConfig::uploadCurrentConfig(QFile* file, bool state)
{
    if (!file || !file->isOpen() || !file->isReadable()) {
        qDebug() << "[Error] uploadCurrentConfig: the archive is not open";
        return false;
    }
    // An archive that cannot be read whole would go out empty or cut: nothing is sent then.
    const auto [read, archive] = readAtMost(*file, kMaxArchiveBytes - 1);
    if (!read || archive.isEmpty()) {
        qDebug() << "[Error] uploadCurrentConfig: the archive is empty, unreadable or too large" << file->fileName();
        return false;
    }

    QHttpPart part;
    // Only a token goes out, as on every other request (isToken): a stored value of another kind (a settings
    // file of an earlier version took any) would bring its line breaks into the part's head. Without one the
    // header goes out empty (a null value would drop it).
    const QString stored = AppServices::instance()->getToken();
    if (!stored.isEmpty() && !isToken(stored))
        qDebug() << "[Error] the stored login token is no token; the upload goes without it";
    const QByteArray token = isToken(stored) ? stored.toLatin1() : QByteArray("");
    part.setRawHeader("Authorization", token);
    part.setRawHeader("Content-Disposition",
                      state ? QByteArray(R"(form-data; name="file"; filename="LocalFile.zip")")
                            : QByteArray(R"(form-data; name="file"; filename="MacroFile.zip")"));
    part.setBody(archive);
    auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    parts->append(part);
    ReplyGuard::Limits limits = ReplyGuard::limits(ReplyGuard::Kind::Archive);
    if (m_windowMs > 0)
        limits.windowMs = m_windowMs;
    limits.deadlineMs = deadlineMs();
    // An archive is smaller than a restore's floor of bytes may be: any progress keeps an upload going, a whole
    // window of silence (the server neither taking nor answering) ends it.
    limits.floorBytes = qMin<qint64>(limits.floorBytes, 1);
    watchProgress(postOwnRequest(FileUpload, parts, limits.deadlineMs), limits);
    return true;
}

void KNetUploadConfig::watchProgress(QNetworkReply* reply, const ReplyGuard::Limits& limits)
{
    if (!reply || reply->isFinished() || limits.windowMs <= 0)
        return;
    struct Progress {
        qint64 sent = 0;
        qint64 received = 0;
        qint64 atWindow = 0;
    };
    auto progress = std::make_shared<Progress>();
    connect(reply, &QNetworkReply::uploadProgress, reply, [progress](qint64 sent, qint64) { progress->sent = sent; });
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [progress](qint64 received, qint64) { progress->received = received; });
    // Owned by the reply: it goes with it, and stops with its end.
    auto* window = new QTimer(reply);
    connect(reply, &QNetworkReply::finished, window, &QTimer::stop);
    connect(window, &QTimer::timeout, this, [this, reply, progress, floor = limits.floorBytes] {
        const qint64 now = progress->sent + progress->received;
        if (now - progress->atWindow < floor) {
            qDebug() << "[Error] upload below its progress floor:" << now << "bytes";
            timeOut(reply);
            return;
        }
        progress->atWindow = now;
    });
    window->start(limits.windowMs);
}

void KNetUploadConfig::handleReply(QNetworkReply* reply, QByteArray body, int)
{
    emit stopTimer();
    if (reply->error() != QNetworkReply::NoError)
        KNetCommon::instance()->checkOnline();
    const Envelope envelope = parseEnvelope(reply, body);
    emit sigUploadFileRet(envelope.code, codeMessage(envelope.code),
                          envelope.data.value(QStringLiteral("filePath")).toString());
}
