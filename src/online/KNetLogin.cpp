#include "online/KNetLogin.h"

#include "common/AppServices.h"
#include "online/KNetCommon.h"

#include <QDebug>
#include <QNetworkReply>

void KNetLogin::login(QString emailText, QString password)
{
    email = emailText;
    postJson(Login, QJsonObject{{"email", emailText}, {"password", password}});
}

void KNetLogin::handleReply(QNetworkReply* reply, QByteArray body, int)
{
    if (reply->error() != QNetworkReply::NoError)
        KNetCommon::instance()->checkOnline();
    Envelope envelope = parseEnvelope(reply, body);
    m_kept = false;
    if (envelope.code == 0) {
        // Header names are case-insensitive. Without a token there is no log-in to keep: it failed. So is one
        // whose "token" is no short printable text: it would go into the settings and onto every request.
        const QByteArray raw = reply->rawHeader("Authorization").trimmed();
        const QString token = QString::fromLatin1(raw);
        if (token.isEmpty()) {
            qDebug() << "[Error] the log-in answer carries no token";
            envelope.code = kLoginFailed;
        } else if (!isToken(token)) {
            qDebug().noquote() << "[Error] the log-in answer's token is no token:" << raw.size()
                               << "bytes, not 1 to" << kMaxTokenLength << "visible ASCII characters";
            envelope.code = kLoginFailed;
        } else {
            m_kept = AppServices::instance()->storeLogin(
                email, envelope.data.value(QStringLiteral("nickname")).toString(), token);
        }
    }
    emit sigRequestFinished(envelope.code, codeMessage(envelope.code));
}
