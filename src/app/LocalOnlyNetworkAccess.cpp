/*
 * The QML engine's requests go through LocalOnlyManager, which hands file: and qrc: addresses to
 * Qt's own manager and answers any other with a RefusedReply. That reply carries its error from
 * the start but signals it only from the event loop.
 */
#include "app/LocalOnlyNetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// Ends from the event loop, as a reply of Qt's does, with nothing read.
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        QIODevice::open(QIODevice::ReadOnly);
        setError(ProtocolUnknownError, QStringLiteral("Only local files are loaded, not %1").arg(request.url().scheme()));
        // Queued so that the error and finished signals come after createRequest() has returned
        // and the caller has connected to them.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit errorOccurred(ProtocolUnknownError);
                setFinished(true);
                emit finished();
            },
            Qt::QueuedConnection);
    }
    // Nothing is in flight, so aborting has nothing to stop.
    void abort() override {}

protected:
    // -1 reports that no data will ever come.
    qint64 readData(char*, qint64) override { return -1; }
};

class LocalOnlyManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* outgoingData) override
    {
        // Lowered so that "QRC:" or "File:" match too.
        const QString scheme = request.url().scheme().toLower();
        if (scheme == QLatin1String("file") || scheme == QLatin1String("qrc"))
            return QNetworkAccessManager::createRequest(operation, request, outgoingData);
        return new RefusedReply(operation, request, this);
    }
};

} // namespace

LocalOnlyNetworkAccess* LocalOnlyNetworkAccess::factory()
{
    // Made once on first call and never deleted, as the engine may ask for managers until the
    // process ends.
    static LocalOnlyNetworkAccess* made = new LocalOnlyNetworkAccess;
    return made;
}

QNetworkAccessManager* LocalOnlyNetworkAccess::create(QObject* parent)
{
    return new LocalOnlyManager(parent);
}
