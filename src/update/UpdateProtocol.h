#pragma once

// The text protocol between Corvane and its firmware-update program Tessaly, over one local TCP connection:
// Corvane listens, Tessaly connects and proves itself with its first line, Corvane sends one job line, Tessaly
// answers with status messages until one end message.
//
//   proof line   "token:" T "\r\n"                  T: the one-time token Corvane wrote into the file it named
//                                                   with "-token-file" when it started Tessaly (32 hex digits);
//                                                   a connection whose first line is anything else gets no job
//
//   job line     model ";" language ";" url        Latin-1, no terminator; the url may be empty (line ends in
//                                                   ";") and may itself hold ";" (it is the rest of the line)
//   progress     "value:" V "\r\n" "totle:" T "\r\n"  (Nordic and Hollis models; a Hollis total is 100)
//                V "\r\n" T "\r\n"                      (other models: the bootloader transfer)
//   start        "updatestart"                       (Nordic and Hollis models, after the library took the job)
//   ends         "updateend"                         finished (result 0)
//                "value:0\r\ntotle:successed update\r\n"   the Nordic success (result 0), progress before it in
//                                                    the same read or not
//                "download fail"                     the firmware could not be downloaded (result 3); the
//                  ["\r\n" "reason:" W "\r\n"]       reason's word follows when Tessaly knows it (DownloadFault:
//                                                    "disk-full", "unreachable", ...); a reader that does not
//                                                    know the line still finds "download fail"
//                "firmware file error"               the firmware file (or the maker's program) is missing or
//                                                    cannot be used (result 4)
//                "initFwDevice error: more than one device of the model is attached"
//                                                    the library refused: it finds its device by the model's id
//                                                    and would not know which one to flash (result 2)
//                "initFwDevice error"                any other failure (result 2)
//   echo         "1\r\n" job "\r\n"                  the received job, only logged by Corvane
//
// There is no framing: each arrival of data is read as one whole message. Both sides are built on the
// functions here, fed with bytes, so they are tested without sockets.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace UpdateProtocol {

// The one port of the protocol, on 127.0.0.1 only.
constexpr quint16 kPort = 6666;
// The port in use: kPort, except in test runs (CORVANE_TEST set), where CORVANE_UPDATE_PORT may name another,
// so that checkouts tested side by side on one machine do not meet on one port.
quint16 port();

// Results of an update as Corvane reports them to its page.
enum Result { NoResult = -1, Finished = 0, Failed = 2, DownloadFailed = 3, FileFailed = 4 };

// Texts of the status pairs that Tessaly and the library use.
inline const char* const kUpdateStart = "updatestart";
inline const char* const kUpdateEnd = "updateend";
inline const char* const kDownloadFail = "download fail";
inline const char* const kInitError = "initFwDevice error";
inline const char* const kFileError = "firmware file error";
inline const char* const kNordicEnd = "farrantupdateend";
inline const char* const kNordicSuccess = "successed update";
inline const char* const kHollisFinish = "updateFinish";
// The library's refusal while a second device of the model is attached.
inline const char* const kSeveralDevices = "more than one device of the model is attached";
// The line after "download fail" that names why it failed (a word of the download faults); older readers skip it.
inline const char* const kReasonKey = "reason:";

// --- the proof --------------------------------------------------------------------------------------------

// The argument before the token file's path.
inline const char* const kTokenFileArgument = "-token-file";
// The longest proof line read, its line end included.
constexpr int kMaxProofLine = 64;

// A new token: 32 hex digits from the system's random source.
QByteArray newToken();
QByteArray proofLine(const QByteArray& token);
// True when bytes start with a whole proof line of exactly this token (compared in constant time).
bool provesToken(const QByteArray& bytes, const QByteArray& token);
// Writes a new token into a file only this user can read (in the runtime folder when there is one) and returns
// its path, or an empty string when that failed.
QString writeTokenFile(const QByteArray& token);
// Reads the token of such a file (at most kMaxProofLine bytes) and removes the file: it is good for one run.
QByteArray takeTokenFile(const QString& path);

// --- the flash lock -------------------------------------------------------------------------------------

// The lock Tessaly holds while the library works on a device (from the flash's start to its result), in the
// runtime folder (the temporary folder when there is none). A Tessaly that holds it is never ended: the device
// would stay in its bootloader. A lock left by a program that is gone counts as free.
QString flashLockPath();
// Whether a running program holds the flash lock.
bool flashLockHeld();

// --- the job line -----------------------------------------------------------------------------------------

QByteArray jobLine(const QString& model, const QString& language, const QString& url);

struct Job
{
    QString model;
    QString language;   // empty when the line carries none
    QString url;        // empty: flash from the local firmware files
    bool malformed = false;   // fewer than two fields
};

// Fields are separated by ";" and empty ones are skipped; the url is everything after the language's ";".
Job parseJob(const QByteArray& bytes);

// --- Tessaly's messages -----------------------------------------------------------------------------------

// How Tessaly words its messages for a model: models of the Nordic list, of the Hollis list, or of neither.
enum class ModelClass { Neither, Nordic, Hollis };

// A progress report of the library (value of total); never an end message.
QByteArray progressMessage(ModelClass modelClass, int value, int total);
// A result or an event (code, text): the library's results, Tessaly's own "updatestart", "download fail",
// "initFwDevice error" and the echo. Empty when nothing goes out for it. A failure (code 2) of any model goes
// out as "firmware file error" when the library's text blames the file, as "initFwDevice error: " and the text
// when the library refused for a second device of the model, else as "initFwDevice error".
QByteArray statusMessage(ModelClass modelClass, int code, const QString& text);
// Tessaly's echo of the job it received (the bytes as read), sent before the model is sorted.
QByteArray jobEcho(const QByteArray& job);
// Whether a failure text of the library says that a file was at fault (the firmware, or the maker's program).
bool isFileFault(const QString& text);
// Whether a message text (line ends removed) is the failure of an update refused for a second device of its model.
bool namesSeveralDevices(const QString& text);
// "download fail", with the reason's word when there is one (any model: it is an end).
QByteArray downloadFailMessage(const QByteArray& reasonWord);

// --- Corvane's reading ------------------------------------------------------------------------------------

// The result a message text (line ends removed) ends the update with, or NoResult.
Result endResult(const QString& text);

// Reads the status messages of one update. Position and total carry from one message to the next.
class StatusReader
{
public:
    struct Reading
    {
        QList<QPair<int, int>> progress;   // every (position, total) to report, in order
        Result result = NoResult;
        QString reason;                    // a failed download's reason word, empty when none was told
        QString text;                      // the message with its line ends removed
    };

    // The job sent: Tessaly's echo of it (jobEcho), the first bytes it sends back, is no status message and is
    // left out of the reads, also when it comes in pieces or with messages after it. Its text is the server's
    // download address, which may hold any word of an end message.
    void expectEcho(const QByteArray& job) { m_echo = jobEcho(job); }

    // An empty read gives an empty reading (no text, no progress, no result); so does a read of the echo alone.
    Reading read(const QByteArray& bytes);

    int position() const { return m_position; }
    int total() const { return m_total; }

private:
    int m_position = 0;
    int m_total = 0;
    QByteArray m_echo;  // what is still to come of the echo
};

} // namespace UpdateProtocol
