/*
 * Starts each GET on a network manager made at the first download, and watches the reply with a
 * ReplyGuard. When the guard finishes, its outcome is copied into the fields the getters read, and
 * downloaded is emitted. m_reply marks the one download allowed to report, and dropRunning cuts
 * that link before aborting.
 */
#include "online/FfileDownloader.h"

#include "online/BoundedNetworkManager.h"

#include <QDebug>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

FfileDownloader::FfileDownloader(QObject* parent)
    : QObject(parent), m_limits(ReplyGuard::limits(ReplyGuard::Kind::Firmware))
{
}

FfileDownloader::~FfileDownloader()
{
    // Its owner is going: the download ends unheard.
    dropRunning();
}

void FfileDownloader::dropRunning()
{
    if (!m_reply)
        return;
    QNetworkReply* old = m_reply;
    m_reply = nullptr;
    // Disconnecting before the abort keeps the guard's finish from calling back into this object,
    // which may be in its destructor.
    for (ReplyGuard* guard : old->findChildren<ReplyGuard*>())
        disconnect(guard, nullptr, this, nullptr);
    old->abort();
    old->deleteLater();
}

void FfileDownloader::startDownload(QString url)
{
    // A running download is replaced: its end reports nothing.
    dropRunning();
    // Reset first, so that the getters never show an earlier download's outcome while this one
    // runs.
    data.clear();
    m_succeeded = false;
    m_failure.clear();
    m_failureKind = ReplyGuard::Failure::None;
    m_httpStatus = 0;
    m_peakHeld = 0;
    QNetworkRequest request{QUrl(url, QUrl::TolerantMode)};
    if (!m_manager)
        m_manager = new BoundedNetworkManager(this);
    QNetworkReply* reply = m_manager->get(request);
    m_reply = reply;
    ReplyGuard* guard = ReplyGuard::watchFile(reply, m_limits);
    connect(guard, &ReplyGuard::finished, this, [this, guard] { fileDownloaded(guard); });
}

void FfileDownloader::fileDownloaded(ReplyGuard* guard)
{
    QNetworkReply* reply = qobject_cast<QNetworkReply*>(guard->parent());
    // A dropped or replaced reply no longer matches m_reply, so its late finish is ignored.
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    m_succeeded = guard->succeeded();
    m_failure = m_succeeded ? QString() : guard->describe();
    m_failureKind = guard->failure();
    m_httpStatus = guard->httpStatus();
    m_peakHeld = guard->peakHeld();
    data = guard->takeBody();
    if (!m_succeeded)
        qDebug().noquote() << "[Error] download failed:" << m_failure;
    // deleteLater, not delete: this runs inside a signal from the reply's own child.
    reply->deleteLater();
    emit downloaded();
}
