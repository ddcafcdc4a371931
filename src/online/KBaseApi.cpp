#include "online/KBaseApi.h"

#include "online/BoundedNetworkManager.h"
#include "online/ReplyGuard.h"

#include <QDebug>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QUrl>

KBaseApi::KBaseApi(QObject* parent) : QObject(parent) {}

KBaseApi::~KBaseApi() = default;

QNetworkAccessManager& KBaseApi::manager()
{
    if (!m_manager)
        m_manager = new BoundedNetworkManager(this);
    return *m_manager;
}

QNetworkReply* KBaseApi::get(const QString& url)
{
    request.setUrl(QUrl(url));
    return watch(manager().get(request));
}

QNetworkReply* KBaseApi::post(const QString& url, const QByteArray& body)
{
    request.setUrl(QUrl(url));
    return watch(manager().post(request, body));
}

QNetworkReply* KBaseApi::post(const QString& url, QHttpMultiPart* parts)
{
    request.setUrl(QUrl(url));
    return watch(manager().post(request, parts));
}

QNetworkReply* KBaseApi::post(const QNetworkRequest& ownRequest, QHttpMultiPart* parts)
{
    return watch(manager().post(ownRequest, parts));
}

QNetworkReply* KBaseApi::watch(QNetworkReply* reply)
{
    // Read as it arrives, up to the cap; the guard's one end is the reply's dispatch.
    ReplyGuard::Limits limits = ReplyGuard::limits(ReplyGuard::Kind::Api);
    limits.maxBytes = qMin(limits.maxBytes, kMaxReplyBody);
    ReplyGuard* guard = ReplyGuard::watch(reply, limits);
    connect(guard, &ReplyGuard::finished, this, [this, reply] { serviceRequestFinished(reply); });
    return reply;
}

bool KBaseApi::replyAnswered(QNetworkReply* reply) const
{
    (void)reply;
    return false;
}

void KBaseApi::serviceRequestFinished(QNetworkReply* reply)
{
    emit stopTimer();
    if (!replyAnswered(reply)) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only a whole answer of HTTP 2xx within the cap is read as an answer; the handler sees an empty body
        // (no envelope) for every other.
        QByteArray body;
        if (ReplyGuard* guard = reply->findChild<ReplyGuard*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (guard->succeeded())
                body = guard->takeBody();
            else
                qDebug().noquote() << "[Error] request failed:" << guard->describe();
        }
        handleReply(reply, body, status);
    }
    // Each exchange has its connection of its own and the manager keeps no cache: there is nothing to clear (Qt's
    // clearing waited on the GUI thread for a busy network thread).
    reply->deleteLater();
}
