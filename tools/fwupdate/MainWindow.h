#pragma once

#include "online/DownloadFault.h"
#include "update/UpdateProtocol.h"

#include <QMainWindow>
#include <QPointer>
#include <QScopedPointer>
#include <QString>

class FfileDownloader;
class Mirelle;
class QLockFile;
class QTcpSocket;

// Tessaly's working object, never shown: connects to Corvane on the local update port, proves itself with the
// token Corvane gave it at its start (its first line), takes the one job line of the connection, maps the model name, downloads the firmware when the job names a url, has the library
// flash it, and forwards the library's progress and result as status messages, one end message per job. When
// Corvane cannot be reached or closes the connection, the program quits: at once when nothing is being flashed
// (a download under way is dropped, no flash starts), else at the flash's end. While the library works on the
// device it holds the flash lock (UpdateProtocol::flashLockPath), so that a later Corvane does not end it.
//
// Threads: the GUI thread; the library's reports arrive here queued.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(const QByteArray& token, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Ends a process of this user at once; false when it cannot be ended.
    static bool killProcess(qint64 processId);

    // The tables of the job, by model name.
    static QString mappedModel(const QString& received);       // the alias table; unchanged when none
    static QString firmwareFileName(const QString& model);     // empty when the model has none
    static bool isNordicModel(const QString& model);
    static bool isHollisModel(const QString& model);
    // The download series of a model (by its name as received, then by its list): 1 to 6, or -1.
    static int seriesCode(const QString& received, bool nordic, bool hollis);
    // Where a downloaded firmware of the series goes, below clouds (cloudsFolder()) + the model used; empty for
    // models of no series.
    static QString downloadTarget(const QString& clouds, const QString& received, const QString& used,
                                  const QString& fileName, bool nordic, bool hollis);
    // The folder downloads are kept in, ending in "/": the application folder + "/Update/Clouds/", or, in an
    // install the user cannot write, the same below the user's own data folder.
    static QString cloudsFolder();
    // The Oakham and Rushton flashing programs find in the folder they are given everything they use, while a
    // download brings one file (downloaded, relative to folder): the rest (the old firmware and "Config.ini", or
    // the flashing program itself) is copied there from the model's local folder, replacing the copies of an
    // earlier update, never the downloaded file. What could not be copied is logged; the library then reports it
    // missing.
    static void completeFromLocal(const QString& local, const QString& folder, const QString& downloaded);

public slots:
    void slot_updateFinished(int code, QString msg);
    void slot_progress(int value, int totleValue);

private slots:
    void readData();
    void slot_savefile();

private:
    void connectServer();
    bool startUpdate();
    bool callLibrary(const QString& folder);
    void sendStatus(int code, const QString& text);
    // The download failed: "download fail" with the reason's word, so Corvane can tell the user why.
    void sendDownloadFail(DownloadFault::Kind reason);
    // Sends a status message; the first end message ends the job's reports.
    void sendEnd(const QByteArray& message);
    void send(const QByteArray& message);
    // Corvane is gone (never reached, or its connection closed): the program ends now, or at the end of the
    // flash under way.
    void leaveWhenIdle();
    // The flash lock, taken when the library takes the job and given back at its result.
    void holdFlashLock(bool hold);
    UpdateProtocol::ModelClass modelClass() const;
    static QString applicationFolder();

    bool nordicFlag = false;
    bool hollisFlag = false;
    QString mText;          // the model name used
    QString mLanguage;
    QString mDownUrl;
    QTcpSocket* m_socket = nullptr;
    QString mReceived;      // the model name as received
    QString mFileName;
    QString m_cloudsFolder; // chosen when the download starts; the library is pointed at the same place
    QPointer<Mirelle> m_mirelle;
    FfileDownloader* m_downloader = nullptr;
    QByteArray m_token;
    bool m_jobTaken = false;
    bool m_ended = false;
    bool m_flashing = false;    // the library took the job
    QScopedPointer<QLockFile> m_flashLock;
    bool m_corvaneGone = false;
};
