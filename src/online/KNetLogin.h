#pragma once

#include "online/KNetBase.h"

// Logs the user in (QML type "KNetLogin" of "k.tools"). Only a reply with code 0 stores the user name (the
// e-mail of the latest call), the nickname, the token from the reply's "Authorization" header (any spelling)
// and the logged-in flag; a refused or failed login changes no setting. A reply of code 0 without a token, or
// with one that is no token (KNetBase::isToken: too long, blanks, control or non-ASCII characters), is
// reported as the failed login it is (kLoginFailed, "User login failed").
//
// Threads: GUI thread only.
class KNetLogin : public KNetBase
{
    Q_OBJECT
public:
    static constexpr int kLoginFailed = 10004;

    explicit KNetLogin(QObject* parent = nullptr) : KNetBase(parent) {}

    Q_INVOKABLE void login(QString email, QString password);
    // Whether the settings kept the last accepted login; when they could not (a full or read-only disk), the
    // user was told so and the login holds until the program ends.
    Q_INVOKABLE bool loginKept() const { return m_kept; }

protected:
    void handleReply(QNetworkReply* reply, QByteArray body, int httpStatus) override;

private:
    QString email;
    bool m_kept = false;
};
