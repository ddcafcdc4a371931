#pragma once

#include "LocalHttpServer.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

// The cloud account's backup service on a local server, as the program meets it: an uploaded archive is kept under
// a web address of its own, the save requests record which archive is the profile backup of a device and which the
// macro backup, the queries hand those addresses back and the addresses serve the archives. It can be made
// forgetful: the archives it was given answer 404 from then on, or the queries answer that no backup is kept.
//
// Threads: the test's, as the server.
class FakeCloud : public QObject
{
    Q_OBJECT
public:
    enum class Forgets {
        Nothing,
        Archives, // the addresses of the archives kept so far answer 404
        Records,  // the queries answer code 0 with no address, as for an account without a backup
    };

    // Answers the account's backup requests on server from now on (other paths stay the test's own).
    explicit FakeCloud(LocalHttpServer* server);

    void forget(Forgets what);
    // The archive recorded as the profile backup of device (or the macro backup for an empty device); empty when
    // none is.
    QByteArray backup(const QString& device) const;
    int uploads() const { return m_uploads; }

private:
    void answer();
    void serveArchives();

    LocalHttpServer* m_server;
    // Address path -> archive.
    QHash<QByteArray, QByteArray> m_archives;
    // Device ("" for the macros) -> address.
    QHash<QString, QString> m_records;
    int m_uploads = 0;
    Forgets m_forgets = Forgets::Nothing;
};
