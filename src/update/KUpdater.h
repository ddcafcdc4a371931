#pragma once

#include "online/FfileDownloader.h"
#include "online/KNetBase.h"

#include <QPointer>
#include <QString>

class HHttpDownload;

// The version query of the web API for firmware and program ("g_updater"): each answer's download address is
// kept for the whole program (getDownLoadUrl), and a firmware can be downloaded into the program folder's
// "Update/Local/" where the updaters look for it. A firmware download is for the device present when it starts:
// only the address offered for that model is fetched, and the file is saved where that model's firmware lies,
// whichever device is present when it arrives. A download counts only when the server answered with success
// and at least 100 bytes of a file of the target's kind (FirmwareFile: never a page or a JSON answer, never
// larger than the model takes), and the file was written whole; otherwise the file there stays as it was; the hand-over
// to the program's self-update goes to the self-updater the application manager sets.
//
// Threads: GUI thread only.
class KUpdater : public KNetBase
{
    Q_OBJECT
public:
    static constexpr int kMinimumFirmwareBytes = 100;

    explicit KUpdater(QObject* parent = nullptr);
    ~KUpdater() override;

    void setSelfUpdater(HHttpDownload* selfUpdater);
    FfileDownloader* downloader() { return &m_downloader; }

    // The kind of a model's firmware download (1 to 6), or -1 when none is saved.
    static int modelKind(const QString& model);
    // The file a downloaded firmware of the kind is saved to, below the program folder; empty for -1.
    static QString targetPath(int kind, const QString& model, const QString& device);

    Q_INVOKABLE void getSoftwareVersion(QString versionType);
    // Asks for the device type's firmware; returns the request's number (answeredRequest names it in its answer).
    Q_INVOKABLE int getFirmVersion(QString versionType);
    Q_INVOKABLE void slot_StartUpdateFirmWare();
    Q_INVOKABLE QString getDownLoadUrl();
    // The address of the firmware last offered for the device type; empty when the last answer was for another
    // device or the query failed: a firmware is never flashed into a device it was not offered for.
    Q_INVOKABLE QString firmwareUrlFor(const QString& versionType) const;
    // The number of the request whose answer sigReturnVersion is telling (0 while none is).
    Q_INVOKABLE int answeredRequest() const { return m_answering; }
    // The number of the latest request.
    int latestRequest() const { return m_requests; }

signals:
    void sigReturnVersion(int code, QString msg, QString version, QString path);
    void sortStart();
    void sig_SortDownLoad(QString filePath);
    void sig_DownLoadFinish(bool state);

public slots:
    bool slot_StartUpdateSortWare();
    void slot_savefile();

protected:
    void handleReply(QNetworkReply* reply, QByteArray body, int httpStatus) override;

private:
    void askVersion(const QString& versionType, const QString& firmwareOf);
    void downloadFailed();

    FfileDownloader m_downloader;
    // The firmware download under way: the model it was started for and the file it is saved to.
    QString m_downloadModel;
    QString m_downloadTarget;
    QPointer<HHttpDownload> m_selfUpdater;
    QMetaObject::Connection m_handOver;
    // Requests are numbered; only the answer to the latest counts (an earlier one, late, is dropped whole).
    int m_requests = 0;
    int m_answering = 0;
};
