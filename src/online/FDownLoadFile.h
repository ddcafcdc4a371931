#pragma once

#include "hid/HWork.h"
#include "online/FolderSwap.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

class FfileDownloader;
class KNetDownloadConfig;

// Restores the macro library and the current device's profiles from the cloud account (QML type
// "FDownLoadFile" of "k.tools"), then applies the current profile to the device and the user interface, all or
// nothing. The chain: ask where the macro archive lies and fetch it (no macro backup leaves the macros as they
// are), ask where the device's profile archive lies and fetch it; each archive is extracted and checked beside its
// folder as it comes (macro files of the older format converted there). Only once both are sound are the two new
// folders made (the folder as it is, the archive's files over it) and put in the places of the macro folder and
// the device's profile folder together (FolderSwap: a crash leaves both old or both new, and the next start
// undoes a swap it finds unfinished, finishRestoreLeftAtExit); then the macro library and the profile list are
// reloaded and the current profile is applied on this object's own executor. Any failure before the swap leaves
// both folders as they were and its one tip names the part that failed. Only a complete download of a sound
// archive counts, and an archive that is refused changes nothing (CloudArchive), one that would put more than 30
// profiles into the device's folder or more than 30 entries into a macro folder included, and so is a profile
// archive holding a profile the device cannot use (damaged, no configuration, another model's), checked as a
// profile chosen on the page is. The files are handled on a thread of this object's own, one step at a time; the
// GUI thread only hears the result. A failed job ends with one error tip and sig_finish; a successful one with
// its tip, the reloaded profile list and sigchangeUi. A call while a job runs is ignored.
//
// Threads: GUI thread; the file work runs on the object's own thread and the apply step's work on the pool, and
// both come back to the GUI thread. The object waits for file work under way when it is destroyed, and removes
// what it had prepared.
class FDownLoadFile : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxArchiveDownload = 16 * 1024 * 1024;
    static constexpr int kLoadingMs = 2000;

    explicit FDownLoadFile(QObject* parent = nullptr);
    ~FDownLoadFile() override;

    Q_INVOKABLE void downloadCloud();
    // The longest a whole restore may take (two questions, two archives, the apply): a busy indicator shown for
    // it lasts as long.
    Q_INVOKABLE int longestMs() const;
    bool isRunning() const { return m_running; }

    // Tests: the time-out of the queries, and the progress window of the downloads (their deadline four of
    // them); 0 puts the defaults back.
    void setTimeouts(int postMs, int transferMs);

    // At start, before the macro and profile folders are read: a restore that the end of the program interrupted
    // while it put its folders in place is undone (or finished, when it had ended), and what it prepared is
    // removed.
    static FolderSwap::Recovery finishRestoreLeftAtExit();
    // What the user is told of that, in the language shown; empty when there is nothing to tell.
    static QString noticeOf(FolderSwap::Recovery recovery);
    // The journal of the folder swap.
    static QString swapJournal();

signals:
    void sigConfigChanged();
    void sigchangeUi();
    void sig_finish();

private slots:
    void slot_DownloadMouseConfig(int code, QString msg, QString path);
    void slot_DownloadMacroConfig(int coad, QString msg, QString path);
    void slot_DownloadMouseloader();
    void slot_DownloadMacroloader();
    void slot_UpDateMouseConfig();

private:
    void requestProfileArchive();
    // Extracts and checks the downloader's archive beside the macro folder (macros) or the device's profile
    // folder, off the GUI thread; done(extraction) follows on the GUI thread with the folder of the extracted
    // files (empty when the archive was refused), unless the object is gone.
    void extractDownload(const FfileDownloader& downloader, bool macros, std::function<void(QString)> done);
    // Makes the new folders and swaps them in, off the GUI thread; done(reason) follows on the GUI thread, with
    // the reason empty when both folders were replaced.
    void replaceFolders(std::function<void(QString)> done);
    void applyRestored();
    // Passes every file below path (links left alone) to the macro file conversion.
    static void convertMacroFolder(const QString& path);
    // Ends the job as failed: the event "fail" when withEvent, the error tip, sig_finish; what was prepared goes.
    void fail(const QString& message, bool withEvent);
    void sendEvent(const char* label);
    // Removes the extracted archives not used (yet); GUI thread, no file work under way.
    void dropPrepared();

    std::unique_ptr<KNetDownloadConfig> profileRequest;
    std::unique_ptr<KNetDownloadConfig> macroRequest;
    std::unique_ptr<FfileDownloader> profileDownloader;
    std::unique_ptr<FfileDownloader> macroDownloader;
    HWork work;
    QThreadPool m_unpacking;
    bool m_running = false;
    QString m_deviceName;
    // The product id of that device: the profiles restored must be for its model.
    int m_devicePid = 0;
    // The archives' extracted files, beside their folders until the swap; empty for none (no macro backup).
    QString m_macroFiles;
    QString m_profileFiles;
};
