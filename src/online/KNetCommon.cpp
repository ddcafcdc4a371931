#include "online/KNetCommon.h"

#include "online/HostLookup.h"

#include <QDebug>
#include <QFutureWatcher>

#include <limits>

// The configuration manager is deprecated in Qt 5.15 but still the only source of the system's online state.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
#include <QNetworkConfigurationManager>

namespace {
QString& checkHostSetting()
{
    static QString host = QStringLiteral("www.example.com");
    return host;
}
} // namespace

KNetCommon* KNetCommon::instance()
{
    static KNetCommon* common = new KNetCommon; // kept until exit
    return common;
}

QString KNetCommon::checkHost() { return checkHostSetting(); }

void KNetCommon::setCheckHost(const QString& host) { checkHostSetting() = host; }

KNetCommon::KNetCommon()
{
    // Left alone, the system's network configuration is rescanned every 10 s for as long as the process lives,
    // waking an idle program. The interval is read once, when the first network object of the process (this
    // check's or a network access manager's) starts watching; a value the user set is kept. The state is brought
    // up to date when an online check is asked for instead (checkOnline).
    if (!qEnvironmentVariableIsSet("QT_BEARER_POLL_TIMEOUT"))
        qputenv("QT_BEARER_POLL_TIMEOUT", QByteArray::number(std::numeric_limits<int>::max()));
}

KNetCommon::~KNetCommon() = default;

void KNetCommon::checkOnline()
{
    ++m_pending;
    ++m_started;
    // The system's own view of the network, read on the first check (its plugins ask the system's buses) and
    // refreshed on each one rather than polled; a change is logged as it arrives.
    if (!configManager) {
        configManager = new QNetworkConfigurationManager(this);
        connect(configManager, &QNetworkConfigurationManager::onlineStateChanged, this,
                [](bool state) { qDebug().noquote().nospace() << "online " << state; });
    }
    configManager->updateConfigurations();
    // Looked up on the look-up pool (HostLookup): a name server that does not answer holds neither the device
    // work nor the quit, and the idle program is not woken.
    auto* lookup = new QFutureWatcher<QHostInfo>(this);
    connect(lookup, &QFutureWatcher<QHostInfo>::finished, this, [this, lookup] {
        onLookupHost(lookup->result());
        lookup->deleteLater();
    });
    lookup->setFuture(HostLookup::start(checkHost()));
}

void KNetCommon::onLookupHost(QHostInfo host)
{
    --m_pending;
    online = host.error() == QHostInfo::NoError;
}
QT_WARNING_POP
