/*
 * Uploads one crash dump to an HTTP endpoint as a multipart form holding the application name, its
 * version and the file under "upload_file_minidump", and deletes the dump from disk after an
 * error-free answer. A process-wide factory supplies the network manager on the first upload;
 * uploadDump then posts the form and arms a deadline timer. readAnswer gathers the server's answer
 * up to a size bound, and onUploadFinished stops the timer, reports, emits finished and releases
 * the reply and file. m_reply marks the single upload in progress.
 */
#include "platform/crash/QBreakpadHttpUploader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QTimer>

namespace {

// Shared by every uploader; while it is null, uploadDump only warns and sends nothing.
QBreakpadHttpUploader::NetworkFactory g_networkFactory = nullptr;

} // namespace

void QBreakpadHttpUploader::setNetworkFactory(NetworkFactory factory)
{
    // Read only when an uploader has no manager yet, so a manager already made keeps being used.
    g_networkFactory = factory;
}

QBreakpadHttpUploader::QBreakpadHttpUploader(QObject* parent)
    : QObject(parent)
{
}

QBreakpadHttpUploader::QBreakpadHttpUploader(const QUrl& url, QObject* parent)
    : QObject(parent)
{
    m_request.setUrl(url);
}

QBreakpadHttpUploader::~QBreakpadHttpUploader()
{
    if (m_reply) {
        qWarning("m_reply is not NULL");
        // The reply reads the file: it stops here, before the file goes, and reports to no one.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    // Deleted only after the reply is aborted, so nothing reads the file any more.
    delete m_file;
}

void QBreakpadHttpUploader::setUrl(const QUrl& url)
{
    m_request.setUrl(url);
}

QString QBreakpadHttpUploader::remoteUrl() const
{
    return m_request.url().toString();
}

void QBreakpadHttpUploader::uploadDump(const QString& abs_file_path)
{
    if (m_reply)
        return; // one upload at a time
    // Made once per uploader with the uploader as parent, then reused for later uploads.
    if (!m_manager && g_networkFactory)
        m_manager = g_networkFactory(this);
    if (!m_manager) {
        qWarning("Upload error: the program has no network to upload through");
        return;
    }
    const QFileInfo info(abs_file_path);
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);

    QHttpPart namePart;
    namePart.setBody(QCoreApplication::applicationName().toLatin1());
    QHttpPart versionPart;
    versionPart.setBody(QCoreApplication::applicationVersion().toLatin1());
    QHttpPart dumpPart;
    dumpPart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QVariant(QStringLiteral("form-data; name=\"upload_file_minidump\"; filename=\"%1\"")
                                    .arg(info.fileName())));
    dumpPart.setHeader(QNetworkRequest::ContentTypeHeader, QVariant(QStringLiteral("application/octet-stream")));

    m_file = new QFile(abs_file_path);
    // A file that cannot be opened ends the call silently, and finished is not emitted.
    if (!m_file->open(QIODevice::ReadOnly)) {
        delete m_file;
        m_file = nullptr;
        delete multiPart;
        return;
    }
    // The body part reads the file; the uploader keeps the pointer to delete the dump after success.
    dumpPart.setBodyDevice(m_file);
    multiPart->append(namePart);
    multiPart->append(versionPart);
    multiPart->append(dumpPart);

    // For example, name "App" and version "1.2" give "App/1.2".
    m_request.setRawHeader("User-Agent", QCoreApplication::applicationName().toLatin1() + '/'
                                             + QCoreApplication::applicationVersion().toLatin1());
    // Cleared so a reused uploader does not append to the previous answer.
    m_answer.clear();
    // The timer is made once and restarted by each upload.
    if (!m_deadline) {
        m_deadline = new QTimer(this);
        m_deadline->setSingleShot(true);
        connect(m_deadline, &QTimer::timeout, this, [this] {
            qWarning("Upload error: no end within %d s", kDeadlineMs / 1000);
            // Aborting makes the reply finish, so onUploadFinished still runs and reports the
            // error.
            if (m_reply)
                m_reply->abort();
        });
    }
    m_deadline->start(kDeadlineMs);
    m_reply = m_manager->post(m_request, multiPart);
    // The form is deleted together with the reply.
    multiPart->setParent(m_reply);
    // The answer is read as it comes, up to its bound; the rest stays in the network.
    m_reply->setReadBufferSize(kMaxAnswer);
    connect(m_reply, &QNetworkReply::readyRead, this, &QBreakpadHttpUploader::readAnswer);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &QBreakpadHttpUploader::onUploadProgress);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &QBreakpadHttpUploader::onError);
    connect(m_reply, &QNetworkReply::finished, this, &QBreakpadHttpUploader::onUploadFinished);
}

void QBreakpadHttpUploader::readAnswer()
{
    if (!m_reply)
        return;
    // Asks only for the room left under the bound, so m_answer never grows past kMaxAnswer.
    m_answer += m_reply->read(kMaxAnswer - m_answer.size());
    // An answer of exactly kMaxAnswer bytes is kept; only bytes still waiting beyond it cause the
    // abort.
    if (m_answer.size() >= kMaxAnswer && m_reply->bytesAvailable() > 0) {
        qWarning("Upload error: the answer is larger than %d bytes", kMaxAnswer);
        m_reply->abort();
    }
}

void QBreakpadHttpUploader::onUploadProgress(qint64 sent, qint64 total)
{
    qDebug("upload progress: %lld/%lld", static_cast<long long>(sent), static_cast<long long>(total));
}

void QBreakpadHttpUploader::onError(QNetworkReply::NetworkError err)
{
    qDebug() << err;
}

void QBreakpadHttpUploader::onUploadFinished()
{
    if (!m_reply)
        return;
    m_deadline->stop();
    // Takes bytes that arrived after the last readyRead.
    readAnswer();
    const QString answer = QString::fromUtf8(m_answer);
    qDebug() << "Upload finished";
    qDebug() << "Answer: " + answer;
    // On any error the dump stays on disk.
    if (m_reply->error() == QNetworkReply::NoError) {
        qDebug() << "Upload to " + remoteUrl() + " success!";
        if (m_file) {
            m_file->close();
            m_file->remove();
        }
    } else {
        qWarning("Upload error: %d - %s", static_cast<int>(m_reply->error()), qPrintable(m_reply->errorString()));
    }
    // Emitted on success and on failure alike, with whatever answer was read.
    emit finished(answer);
    m_reply->close();
    m_reply->deleteLater();
    // Cleared so a new uploadDump can start and the destructor aborts nothing.
    m_reply = nullptr;
    delete m_file;
    m_file = nullptr;
}
