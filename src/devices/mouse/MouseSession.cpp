#include "devices/mouse/MouseSession.h"

#include "common/AppServices.h"
#include "hid/HWork.h"
#include "hid/KBaseDevice.h"
#include "models/device/KDpiModel.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"
#include "models/keys/KKeyModel.h"
#include "models/keys/KKeyModelItem.h"

#include "common/LoopDeadline.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QMetaProperty>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

QVariantMap propertiesOf(const QObject* item)
{
    QVariantMap map;
    if (!item)
        return map;
    const QMetaObject* meta = item->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        map.insert(QString::fromLatin1(property.name()), property.read(item));
    }
    return map;
}

void disconnectAll(QList<QMetaObject::Connection>& connections)
{
    for (const QMetaObject::Connection& connection : qAsConst(connections))
        QObject::disconnect(connection);
    connections.clear();
}

QVector<MouseKeyState> keysOf(const KKeyModel* model)
{
    QVector<MouseKeyState> keys;
    if (!model)
        return keys;
    for (const QVariant& value : model->getKeyList()) {
        const auto* item = qobject_cast<const KKeyModelItem*>(value.value<QObject*>());
        if (item)
            keys.append({item->getKey(), item->getType(), item->getValue1(), item->getValue2(), item->getValue3(),
                         item->getValue4()});
    }
    return keys;
}

} // namespace

MouseSession::MouseSession(QObject* owner)
    : m_owner(owner)
{
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    QObject::connect(&m_refreshTimer, &QTimer::timeout, [this] { refreshUiState(); });
}

MouseSession::~MouseSession()
{
    disconnectAll(m_follows);
    disconnectAll(m_keyItemFollows);
}

MouseUiState MouseSession::uiState() const
{
    QMutexLocker lock(&m_stateLock);
    return m_state;
}

void MouseSession::setUiState(const MouseUiState& state)
{
    QMutexLocker lock(&m_stateLock);
    m_state = state;
}

void MouseSession::setDeviceName(const QString& name)
{
    QMutexLocker lock(&m_stateLock);
    m_state.deviceName = name;
}

void MouseSession::refreshUiState()
{
    AppServices* services = AppServices::instance();
    MouseUiState state = uiState();
    if (const KKeyModel* keys = services->getKeyModel())
        state.keys = keysOf(keys);
    if (const KDpiModel* dpi = services->getDpiModel())
        state.dpiEnable = dpi->enable();
    if (const KLightModel* light = services->getLightModel())
        state.lightZones = {propertiesOf(light->logo()), propertiesOf(light->wheel())};
    state.profileName = QFileInfo(services->getConfigPath()).fileName();
    setUiState(state);
}

void MouseSession::refreshKeys()
{
    const QVector<MouseKeyState> keys = keysOf(AppServices::instance()->getKeyModel());
    QMutexLocker lock(&m_stateLock);
    m_state.keys = keys;
}

void MouseSession::followKeyItems()
{
    disconnectAll(m_keyItemFollows);
    const KKeyModel* model = AppServices::instance()->getKeyModel();
    if (!model)
        return;
    for (const QVariant& value : model->getKeyList()) {
        auto* item = qobject_cast<KKeyModelItem*>(value.value<QObject*>());
        if (!item)
            continue;
        for (auto signal : {&KKeyModelItem::keyChanged, &KKeyModelItem::typeChanged, &KKeyModelItem::value1Changed,
                            &KKeyModelItem::value2Changed, &KKeyModelItem::value3Changed, &KKeyModelItem::value4Changed})
            m_keyItemFollows << QObject::connect(item, signal, &m_refreshTimer, [this] { refreshKeys(); });
    }
}

void MouseSession::refreshKeysAfterChanges()
{
    if (!m_followsKeys)
        return;
    if (onGuiThread()) {
        refreshKeys();
        return;
    }
    // Queued behind the changes posted before it, on the same thread; dropped with the session.
    QMetaObject::invokeMethod(&m_refreshTimer, [this] { refreshKeys(); }, Qt::QueuedConnection);
}

void MouseSession::followModels()
{
    disconnectAll(m_follows);
    disconnectAll(m_keyItemFollows);
    if (!m_owner)
        return;
    // Every announced change restarts one zero-time timer: a burst of changes costs one copy.
    const QMetaMethod restart = m_refreshTimer.metaObject()->method(m_refreshTimer.metaObject()->indexOfSlot("start()"));
    auto follow = [&](QObject* model, const QMetaMethod& signal) {
        if (model && signal.isValid())
            m_follows << QObject::connect(model, signal, &m_refreshTimer, restart);
    };
    AppServices* services = AppServices::instance();
    // A pool thread reads the keys right after the GUI thread changed them (a key set, then the next one checked):
    // they are copied at once, not by the timer.
    if (KKeyModel* keys = services->getKeyModel()) {
        m_follows << QObject::connect(keys, &KKeyModel::keyListChanged, &m_refreshTimer, [this] {
            followKeyItems();
            refreshKeys();
        });
        m_followsKeys = true;
        followKeyItems();
    }
    // A stage switch is written right after the switches change, on a pool thread that reads this copy: it is
    // refreshed at once, not by the timer, which would fire only after the write had read the old switches.
    if (KDpiModel* dpi = services->getDpiModel())
        m_follows << QObject::connect(dpi, &KDpiModel::enableChanged, &m_refreshTimer, [this] { refreshUiState(); });
    if (KLightModel* light = services->getLightModel()) {
        for (KLightModelItem* item : {light->logo(), light->wheel()}) {
            if (!item)
                continue;
            const QMetaObject* meta = item->metaObject();
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
                follow(item, meta->property(i).notifySignal());
        }
    }
    refreshUiState();
}

void MouseSession::post(std::function<void()> change) const
{
    if (!m_owner)
        return;
    // The models show the current device: a mouse retired meanwhile (unplugged, or left for another device while
    // its write was under way) keeps what it took, and the page and profile of the device shown stay as they are.
    const QPointer<QObject> owner = m_owner;
    auto guarded = [owner, change = std::move(change)] {
        const auto* device = qobject_cast<const KBaseDevice*>(owner.data());
        if (device && device->isRemoved()) {
            qDebug() << "[Info] mouse: the changes of a device no longer shown are dropped";
            return;
        }
        change();
    };
    if (QThread::currentThread() == m_owner->thread()) {
        guarded();
        return;
    }
    QMetaObject::invokeMethod(m_owner.data(), std::move(guarded), Qt::QueuedConnection);
}

bool MouseSession::runAndWait(HWork& work, std::function<bool()> task, int timeoutMs)
{
    struct Outcome {
        bool done = false;
        bool ok = false;
    };
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    const QPointer<QObject> owner = m_owner;
    work.run(std::move(task), [outcome, guard](bool ok) {
        outcome->done = true;
        outcome->ok = ok;
        if (guard)
            guard->quit();
    });
    if (!outcome->done) {
        execWithDeadline(loop, timeoutMs);
    }
    return owner && outcome->done && outcome->ok;
}

std::function<void()> MouseSession::keyItemsTask(const QList<MouseKeyChange>& changes)
{
    return [changes] {
        KKeyModel* model = AppServices::instance()->getKeyModel();
        if (!model)
            return;
        const QVariantList items = model->getKeyList();
        for (const MouseKeyChange& change : changes) {
            for (const QVariant& v : items) {
                auto* item = qobject_cast<KKeyModelItem*>(v.value<QObject*>());
                if (!item || item->getKey() != change.key)
                    continue;
                if (change.setType)
                    item->setType(change.type, true, QString());
                item->setValue1(change.code[0]);
                item->setValue2(change.code[1]);
                item->setValue3(change.code[2]);
                item->setValue4(change.code[3]);
            }
        }
    };
}

MouseOperation::MouseOperation(MouseSession& session)
    : m_session(session)
{
    if (onGuiThread())
        m_held = session.operationLock()->try_lock();
    else {
        session.operationLock()->lock();
        m_held = true;
    }
    if (m_held)
        m_ui = session.uiState();
}

MouseOperation::~MouseOperation()
{
    if (m_held)
        m_session.operationLock()->unlock();
}

void MouseOperation::onSuccess(std::function<void()> change)
{
    m_changes.append(std::move(change));
}

bool MouseOperation::finish(bool ok)
{
    const QList<std::function<void()>> changes = std::move(m_changes);
    m_changes.clear();
    if (ok && !changes.isEmpty()) {
        for (const std::function<void()>& change : changes)
            m_session.post(change);
        m_session.refreshKeysAfterChanges();
    }
    return ok;
}
