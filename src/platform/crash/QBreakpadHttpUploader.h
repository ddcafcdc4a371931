#pragma once

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

class QFile;
class QNetworkAccessManager;
class QTimer;

// Uploads one dump file as a multipart form: the application name, its version, then the file as
// "upload_file_minidump". finished() carries the server's answer (at most kMaxAnswer bytes are kept); a
// successful upload deletes the file. An upload that has not ended within kDeadlineMs is aborted.
//
// The requests go through the network manager the program installs (setNetworkFactory: the one every client of
// the program uses, which this layer cannot name); without one nothing is uploaded.
//
// Threads: lives and works on the thread that made it (the network runs in its event loop). One upload at a
// time; whoever makes it owns it.
class QBreakpadHttpUploader : public QObject
{
    Q_OBJECT
public:
    using NetworkFactory = QNetworkAccessManager* (*)(QObject* parent);
    static constexpr int kMaxAnswer = 64 * 1024;
    static constexpr int kDeadlineMs = 5 * 60 * 1000;

    static void setNetworkFactory(NetworkFactory factory);

    explicit QBreakpadHttpUploader(QObject* parent = nullptr);
    QBreakpadHttpUploader(const QUrl& url, QObject* parent = nullptr);
    ~QBreakpadHttpUploader() override;

    void setUrl(const QUrl& url);
    QString remoteUrl() const;

signals:
    void finished(QString answer);

public slots:
    void uploadDump(const QString& abs_file_path);

private slots:
    void onUploadProgress(qint64 sent, qint64 total);
    void onError(QNetworkReply::NetworkError err);
    void onUploadFinished();

private:
    void readAnswer();

    QNetworkAccessManager* m_manager = nullptr;
    QNetworkRequest m_request;
    QPointer<QNetworkReply> m_reply;
    QFile* m_file = nullptr;
    QTimer* m_deadline = nullptr;
    QByteArray m_answer;
};
