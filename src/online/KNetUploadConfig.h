#pragma once

#include "online/KNetBase.h"
#include "online/ReplyGuard.h"

#include <QString>

class QFile;

// Uploads one cloud archive (endpoint 7) as a multipart form with exactly one file part:
//
//   Authorization: <stored token, UTF-8; the header is there, empty, without one>
//   Content-Disposition: form-data; name="file"; filename="LocalFile.zip"     (a profile archive)
//                                                filename="MacroFile.zip"     (a macro archive)
//
// and no Content-Type of its own. The request carries only the URL: neither "lang" nor the JSON Content-Type
// of the other clients. The archive is read whole before the send (it must be smaller than kMaxArchiveBytes),
// so the file may be closed or removed as soon as the call returns. One result per upload through
// sigUploadFileRet: the server's code and "data"."filePath", or -1 at a transport error or the time-out.
//
// An upload has the time limits of the cloud restore's archive (ReplyGuard::Kind::Archive): an overall deadline
// and the progress floor's window, where progress is any byte that went up or came back (an archive may be smaller
// than the restore's floor of bytes). A server that takes its time to store the archive and answer is waited for
// as long as a window of silence allows, not cut off after a few seconds.
//
// Threads: GUI thread only.
class KNetUploadConfig : public KNetBase
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxArchiveBytes = 1048576;

    explicit KNetUploadConfig(QObject* parent = nullptr);

    // Sends the rest of the open file: state true a profile archive, false a macro archive. False, and nothing
    // sent, when the file is not open for reading, cannot be read, is empty or holds kMaxArchiveBytes or more.
    Q_INVOKABLE bool uploadCurrentConfig(QFile* file, bool state);

    // Tests: the progress floor's window (the deadline four of them); 0 puts the archive's limits back.
    void setUploadTimeout(int ms) { m_windowMs = ms > 0 ? ms : 0; }
    // The longest an upload may take.
    int deadlineMs() const
    {
        return m_windowMs > 0 ? 4 * m_windowMs : ReplyGuard::limits(ReplyGuard::Kind::Archive).deadlineMs;
    }

signals:
    void sigUploadFileRet(int code, QString msg, QString path);

protected:
    void handleReply(QNetworkReply* reply, QByteArray body, int httpStatus) override;

private:
    // Ends the upload as timed out when a window of the floor brought fewer bytes than the floor asks.
    void watchProgress(QNetworkReply* reply, const ReplyGuard::Limits& limits);

    int m_windowMs = 0;
};
