/*
 * Plays the account's backup service on a LocalHttpServer by rescripting its replies as requests
 * arrive. Each recorded request goes to answer, which stores uploaded archives under numbered
 * paths, records saves per device, and scripts query replies with the recorded address.
 * serveArchives keeps one scripted reply per stored archive and turns them all to 404 while
 * archives are forgotten.
 */
#include "FakeCloud.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

const QByteArray kUpload = "/v1/file/upload";
const QByteArray kProfileSave = "/v1/driver/config2/save";
const QByteArray kMacroSave = "/v1/driver/macro/config/save";
const QByteArray kProfileQuery = "/v1/driver/config2/get";
const QByteArray kMacroQuery = "/v1/driver/macro/config/get";

LocalHttpServer::Reply json(const QJsonObject& object)
{
    return LocalHttpServer::jsonReply(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject located(const QString& address)
{
    return QJsonObject{{"code", 0}, {"data", QJsonObject{{"filePath", address}}}};
}

} // namespace

FakeCloud::FakeCloud(LocalHttpServer* server)
    : QObject(server), m_server(server)
{
    // The server records a request before it answers it: the answer is scripted here in between.
    connect(m_server, &LocalHttpServer::requestRecorded, this, &FakeCloud::answer);
    // Saves always answer code 0 and queries start with no address, so requests made before any
    // upload still get a reply.
    for (const QByteArray& path : {kProfileSave, kMacroSave})
        m_server->script(path, json(QJsonObject{{"code", 0}}));
    m_server->script(kProfileQuery, json(located(QString())));
    m_server->script(kMacroQuery, json(located(QString())));
}

void FakeCloud::forget(Forgets what)
{
    m_forgets = what;
    serveArchives();
}

QByteArray FakeCloud::backup(const QString& device) const
{
    // The URL path drops scheme and host, leaving the storage key, for example /files/1.zip.
    const QString address = m_records.value(device);
    return address.isEmpty() ? QByteArray() : m_archives.value(QUrl(address).path().toUtf8());
}

void FakeCloud::serveArchives()
{
    for (auto it = m_archives.cbegin(); it != m_archives.cend(); ++it) {
        LocalHttpServer::Reply reply;
        // Rescripts every archive, so a change of mode also reaches those kept earlier; Records
        // mode still serves them.
        reply.status = m_forgets == Forgets::Archives ? 404 : 200;
        reply.body = m_forgets == Forgets::Archives ? QByteArray() : it.value();
        m_server->script(it.key(), reply);
    }
}

void FakeCloud::answer()
{
    // Relies on the request just recorded being last in the list.
    const LocalHttpServer::Request& request = m_server->requests().constLast();
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (request.path == kUpload && !request.parts.isEmpty()) {
        // Numbering starts at 1, so the first upload is /files/1.zip.
        const QByteArray path = "/files/" + QByteArray::number(++m_uploads) + ".zip";
        m_archives.insert(path, request.parts.constFirst().body);
        serveArchives();
        // The request is recorded before it is answered, so this reply goes to this same upload.
        m_server->script(kUpload, json(located(m_server->url(QString::fromLatin1(path)))));
    } else if (request.path == kProfileSave) {
        m_records.insert(body.value("configType").toString(), body.value("filePath").toString());
    } else if (request.path == kMacroSave) {
        // The macro backup uses the empty device key.
        m_records.insert(QString(), body.value("filePath").toString());
    } else if (request.path == kProfileQuery || request.path == kMacroQuery) {
        const QString device = request.path == kMacroQuery ? QString() : body.value("configType").toString();
        // Forgetting records empties only the answer; the records stay, so backup still returns
        // them. An unknown device also gets an empty address.
        const QString address = m_forgets == Forgets::Records ? QString() : m_records.value(device);
        m_server->script(request.path, json(located(address)));
    }
}
