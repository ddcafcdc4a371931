/*
 * Builds and reads the messages of the local update exchange: the port, a random token left in a
 * private file and proven by the first line a peer sends, a lock file whose holder marks a flash
 * under way, "model;language;url" job lines, and status and progress messages shaped by model
 * class. StatusReader keeps the last position and total across reads, drops a leading echo held in
 * m_echo (even when it arrives split), and turns each read into progress pairs, an end result and,
 * for a download failure, its reason word.
 */
#include "update/UpdateProtocol.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

namespace UpdateProtocol {
namespace {

// Every message line ends with CR LF; read() splits on it and strips it from the text.
const QString kLineEnd = QStringLiteral("\r\n");

QByteArray twoLines(const QString& first, const QString& second)
{
    return (first + kLineEnd + second + kLineEnd).toLatin1();
}

QByteArray valueForm(const QString& value, const QString& total)
{
    return twoLines(QStringLiteral("value:") + value, QStringLiteral("totle:") + total);
}

// The number after key in line; 0 when it is not a decimal integer.
int numberAfter(const QString& line, const QString& key)
{
    // Callers pass only lines that contain key. Example: "value:42" gives 42; "value:4x" gives 0.
    const int at = line.indexOf(key);
    bool ok = false;
    const int value = line.mid(at + key.size()).toInt(&ok);
    return ok ? value : 0;
}

// Skips the separators from index on; the index of the next other character (or the end).
int skipSeparators(const QByteArray& bytes, int index)
{
    // Example: ";;a" from 0 gives 2; a string of separators alone gives its size.
    while (index < bytes.size() && bytes.at(index) == ';')
        ++index;
    return index;
}

} // namespace

quint16 port()
{
    // The port can be overridden only when CORVANE_TEST is set; an unset, non-numeric, zero or
    // above-65535 value falls back to kPort.
    if (qEnvironmentVariableIsSet("CORVANE_TEST")) {
        bool ok = false;
        const uint chosen = qEnvironmentVariable("CORVANE_UPDATE_PORT").toUInt(&ok);
        if (ok && chosen > 0 && chosen <= 0xFFFF)
            return quint16(chosen);
    }
    return kPort;
}

QByteArray newToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    // Sixteen bytes from the system generator, hex-encoded into 32 characters.
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

QByteArray proofLine(const QByteArray& token)
{
    return "token:" + token + "\r\n";
}

bool provesToken(const QByteArray& bytes, const QByteArray& token)
{
    // An empty token proves nothing, so an empty or failed read of the token file can never be
    // matched.
    if (token.isEmpty())
        return false;
    const QByteArray expected = proofLine(token);
    // Only the first expected.size() bytes are compared; anything the peer sent after the proof
    // line is not looked at.
    if (bytes.size() < expected.size())
        return false;
    // Every byte is looked at, whatever the first difference.
    unsigned char difference = 0;
    for (int i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(bytes.at(i) ^ expected.at(i));
    return difference == 0;
}

QString writeTokenFile(const QByteArray& token)
{
    // The runtime folder when there is one, else the temporary folder; flashLockPath chooses the
    // same way.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    // Made for this user alone (0600), under a name no one can guess.
    QTemporaryFile file(folder + QStringLiteral("/corvane-update-XXXXXX.token"));
    // The file must outlive this QTemporaryFile for the other side to read it; on a short write or
    // failed flush it is removed and an empty path is returned.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    if (file.write(token) != token.size() || !file.flush()) {
        file.remove();
        return QString();
    }
    return file.fileName();
}

QByteArray takeTokenFile(const QString& path)
{
    if (path.isEmpty())
        return QByteArray();
    QFile file(path);
    QByteArray token;
    // At most kMaxProofLine bytes, trimmed; the file is removed whether or not it could be read,
    // so a token serves once, and a missing file gives an empty token.
    if (file.open(QIODevice::ReadOnly))
        token = file.read(kMaxProofLine).trimmed();
    file.close();
    QFile::remove(path);
    return token;
}

QString flashLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/tessaly-flashing.lock");
}

bool flashLockHeld()
{
    QLockFile lock(flashLockPath());
    // A flash takes minutes: only a holder that is gone makes the lock stale, never its age.
    lock.setStaleLockTime(0);
    // Getting the lock at once means no one holds it, so it is released straight away.
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    // Only LockFailedError counts as held; any other lock error reports no flash.
    return lock.error() == QLockFile::LockFailedError;
}

QByteArray jobLine(const QString& model, const QString& language, const QString& url)
{
    // The url may contain ';' of its own: parseJob takes the rest of the line as the url.
    return (model + QLatin1Char(';') + language + QLatin1Char(';') + url).toLatin1();
}

Job parseJob(const QByteArray& bytes)
{
    Job job;
    int start = skipSeparators(bytes, 0);
    int end = bytes.indexOf(';', start);
    if (start >= bytes.size()) {
        job.malformed = true;
        return job;
    }
    job.model = QString::fromUtf8(bytes.mid(start, end < 0 ? -1 : end - start));
    if (end < 0) {
        job.malformed = true;
        return job;
    }
    start = skipSeparators(bytes, end);
    if (start >= bytes.size()) {
        job.malformed = true;
        return job;
    }
    end = bytes.indexOf(';', start);
    job.language = QString::fromUtf8(bytes.mid(start, end < 0 ? -1 : end - start));
    if (end < 0)
        return job;
    // The url is the rest of the line, its own ";" included.
    start = skipSeparators(bytes, end);
    job.url = QString::fromUtf8(bytes.mid(start));
    return job;
}

QByteArray progressMessage(ModelClass modelClass, int value, int total)
{
    // Neither-class models take two bare numbers; the others take the value and totle form.
    if (modelClass == ModelClass::Neither)
        return twoLines(QString::number(value), QString::number(total));
    return valueForm(QString::number(value), QString::number(total));
}

bool isFileFault(const QString& text)
{
    // Matched as case-insensitive substrings anywhere in the text.
    static const char* const kFileFaults[] = {"copyfile error", "exePath not found", "exe not found",
                                              "exe access denied", "firmware file error"};
    for (const char* fault : kFileFaults) {
        if (text.contains(QLatin1String(fault), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QByteArray downloadFailMessage(const QByteArray& reasonWord)
{
    // With a reason, the second line is kReasonKey followed by the word, which read() picks out of
    // the line after kDownloadFail.
    if (reasonWord.isEmpty())
        return kDownloadFail;
    return QByteArray(kDownloadFail) + "\r\n" + kReasonKey + reasonWord + "\r\n";
}

// Order matters: a file fault and then the several-devices case are tried first; any other
// failure, or either failure text, collapses to kDownloadFail or kInitError; only then does the
// model class shape the message, and a Hollis text other than start or finish gives an empty
// array.
QByteArray statusMessage(ModelClass modelClass, int code, const QString& text)
{
    if (code == Failed && isFileFault(text))
        return kFileError;
    // Read as any failure by a Corvane that knows no more.
    if (code == Failed && text == QLatin1String(kSeveralDevices))
        return QByteArray(kInitError) + ": " + kSeveralDevices;
    if (text == QLatin1String(kDownloadFail) || text == QLatin1String(kInitError) || code == Failed)
        return text == QLatin1String(kDownloadFail) ? QByteArray(kDownloadFail) : QByteArray(kInitError);
    switch (modelClass) {
    case ModelClass::Nordic:
        if (text == QLatin1String(kUpdateStart))
            return kUpdateStart;
        if (text == QLatin1String(kNordicEnd))
            return kUpdateEnd;
        return valueForm(QString::number(code), text);
    case ModelClass::Hollis:
        if (text == QLatin1String(kUpdateStart))
            return kUpdateStart;
        if (code == 1 && text == QLatin1String(kHollisFinish))
            return kUpdateEnd;
        return QByteArray();
    case ModelClass::Neither:
        if (code == 0)
            return kUpdateEnd;
        return twoLines(QString::number(code), text);
    }
    return QByteArray();
}

QByteArray jobEcho(const QByteArray& job)
{
    // The job goes through the Neither path with code 1, so it normally becomes two lines: "1" and
    // the job text.
    return statusMessage(ModelClass::Neither, 1, QString::fromUtf8(job));
}

bool namesSeveralDevices(const QString& text)
{
    return text.contains(QLatin1String(kInitError) + QLatin1String(": ") + QLatin1String(kSeveralDevices));
}

Result endResult(const QString& text)
{
    // The Nordic success is the last message of its update; progress sent just before it may arrive in the same
    // read (an exact match missed it, and the success ended as a failure at the update's deadline).
    if (text.contains(QLatin1String(kUpdateEnd))
        || text.endsWith(QLatin1String("value:0totle:") + QLatin1String(kNordicSuccess)))
        return Finished;
    // A text holding several markers takes the first match in this order: end, download failure,
    // init error, file error.
    if (text.contains(QLatin1String(kDownloadFail)))
        return DownloadFailed;
    if (text.contains(QLatin1String(kInitError)))
        return Failed;
    if (text.contains(QLatin1String(kFileError)))
        return FileFailed;
    return NoResult;
}

StatusReader::Reading StatusReader::read(const QByteArray& incoming)
{
    Reading reading;
    QByteArray bytes = incoming;
    // An echo split over reads is matched piece by piece. Example: a 10-byte echo and a 4-byte
    // read that matches leave 6 bytes for the next read.
    if (!m_echo.isEmpty()) {
        const int length = qMin(m_echo.size(), bytes.size());
        if (bytes.startsWith(m_echo.left(length))) {
            m_echo.remove(0, length);
            bytes.remove(0, length);
        } else {
            // Not the echo (a Tessaly that sends none): read as it came.
            m_echo.clear();
        }
    }
    if (bytes.isEmpty())
        return reading;
    const QString received = QString::fromUtf8(bytes);
    // With CR LF removed the lines run together, so endResult looks for "value:0totle:" joined.
    reading.text = QString(received).remove(kLineEnd);

    const QString value = QStringLiteral("value:");
    const QString totle = QStringLiteral("totle:");
    // The other models' progress is two bare numbers, position then total: a bootloader transfer is told too.
    QStringList lines = received.split(kLineEnd);
    // A trailing CR LF leaves an empty last element, which would make two lines look like three.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Example: "37\r\n200\r\n" gives one progress pair (37, 200) and returns without an end
    // result; "0\r\n0\r\n" has no positive total and falls through to the line scan.
    if (lines.size() == 2) {
        bool positionOk = false;
        bool totalOk = false;
        const int position = lines.at(0).toInt(&positionOk);
        const int total = lines.at(1).toInt(&totalOk);
        if (positionOk && totalOk && position >= 0 && total > 0) {
            m_position = position;
            m_total = total;
            reading.progress.append({m_position, m_total});
            return reading;
        }
    }
    // Each value, totle or start line appends a snapshot of the current position and total, so
    // value and totle on separate lines give two entries, and a start line resets both to 0.
    for (const QString& line : received.split(kLineEnd)) {
        if (line.contains(value)) {
            m_position = numberAfter(line, value);
        } else if (line.contains(totle)) {
            m_total = numberAfter(line, totle);
        } else if (line.contains(QLatin1String(kUpdateStart))) {
            m_position = 0;
            m_total = 0;
        } else {
            continue;
        }
        reading.progress.append({m_position, m_total});
    }
    reading.result = endResult(reading.text);
    if (reading.result == DownloadFailed) {
        // The reason's word stands on the line after "download fail".
        const QStringList told = received.split(kLineEnd);
        // indexOf needs a line that is exactly kDownloadFail, not one that merely contains it.
        const int at = told.indexOf(QLatin1String(kDownloadFail));
        if (at >= 0 && at + 1 < told.size() && told.at(at + 1).startsWith(QLatin1String(kReasonKey)))
            reading.reason = told.at(at + 1).mid(int(qstrlen(kReasonKey)));
    }
    return reading;
}

} // namespace UpdateProtocol
