#include "online/KNetLogin.h"

#include "common/AppServices.h"
#include "online/KNetCommon.h"

#include <QDebug>
#include <QNetworkReply>

namespace {

// The server keeps nicknames of at most 50 characters ("Pet name length cannot exceed 50 characters").
constexpr int kMaxNicknameLength = 50;

// A nickname the settings keep and the window shows: a short line of text. Anything else from the server (a
// text of megabytes, line breaks, control characters) is not stored; the account's name is shown in its place.
bool isNickname(const QString& nickname)
{
    if (nickname.size() > kMaxNicknameLength)
        return false;
    for (const QChar c : nickname) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

} // namespace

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
            QString nickname = envelope.data.value(QStringLiteral("nickname")).toString();
            if (!isNickname(nickname)) {
                qDebug() << "[Error] the log-in answer's nickname is no nickname:" << nickname.size() << "characters";
                nickname.clear();
            }
            m_kept = AppServices::instance()->storeLogin(email, nickname, token);
        }
    }
    emit sigRequestFinished(envelope.code, codeMessage(envelope.code));
}
