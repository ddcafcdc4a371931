#include "MirellePrivate.h"

#include "HBaseDevice.h"
#include "MirelleSimulation.h"
#include "ModelPidMap.h"
#include "UpdaterFactory.h"
#include "app/Trans.h"
#include "common/DeviceIds.h"
#include "hid/khid/KHidFunctions.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>

namespace {

const QString kTranslationFolder = QStringLiteral(":/language/resource/language/trans/");

} // namespace

int Mirelle::HPrivate::devicesAttached(int pid)
{
    // A device shows one interface per top-level collection, each path telling its interface and collection
    // before the "#": a second device of the id repeats those.
    QStringList seen;
    KHID::enumHidDevices([&](KHID::KHidDetail detail, bool&) {
        if (detail.vendorId == DeviceIds::kVendorId && detail.productId == pid)
            seen.append(detail.devicePath.left(detail.devicePath.lastIndexOf(QLatin1Char('#'))));
    });
    int most = 0;
    for (const QString& place : seen)
        most = qMax(most, int(seen.count(place)));
    return most;
}

Mirelle::HPrivate::HPrivate()
    : QObject(nullptr)
{
    setupFirmwareSimulationFromEnvironment();
}

Mirelle::HPrivate::~HPrivate()
{
    // Updaters join their own threads when destroyed.
    delete m_updater.data();
    if (m_trans) {
        QCoreApplication::removeTranslator(m_trans);
        delete m_trans.data();
    }
}

bool Mirelle::HPrivate::initFwDevice(const QString& model, const QString& fileName, const QString& language,
                                     const QString& folder)
{
    int pid = ModelPidMap::productId(model);
    qDebug() << "mPid:" << pid;

    const ModelPidMap::Updater kind = ModelPidMap::updaterFor(pid);
    if (kind == ModelPidMap::Updater::None) {
        qDebug() << "creataFwUpdate error";
        return false;
    }
    // The update finds its device by the model's id alone: with two of them attached it could flash the one the
    // user did not choose. Nothing is started then.
    int attached = devicesAttached(pid);
    // Every Oakham mouse comes out of its flashing program with DUNMOR's id, and the model's id is then written
    // back to the first such mouse found: a DUNMOR beside the mouse to flash could take it, so it counts too.
    if (kind == ModelPidMap::Updater::Oakham && pid != DeviceIds::kDunmor)
        attached += devicesAttached(DeviceIds::kDunmor);
    if (attached > 1) {
        qDebug() << "[Error] devices of the model attached:" << attached;
        emit qt_updateFinished(2, QLatin1String(kSeveralDevices));
        return false;
    }
    // The previous update's threads and resources (its pipe, its port search) go before the next one starts.
    replaceUpdater(nullptr);
    HBaseDevice* updater = createUpdater(kind);
    if (!updater) {
        qDebug() << "creataFwUpdate error";
        return false;
    }
    replaceUpdater(updater);
    if (!folder.isEmpty())
        updater->setFirmwarePath(folder);

    auto* trans = new Trans;
    trans->loadFolder(kTranslationFolder);
    QCoreApplication::installTranslator(trans);
    replaceTranslator(trans);
    if (!language.isEmpty())
        trans->setCurrentLang(language);
    else
        trans->setCurrentLang(QLocale().language() == QLocale::Chinese ? QStringLiteral("zh") : QStringLiteral("en"));

    connect(updater, &HBaseDevice::sig_fwUpdateRequest, this, &HPrivate::qt_updateFinished);
    connect(updater, &HBaseDevice::sig_fwUpdateProgress, this, &HPrivate::qt_updateProgress);

    const bool started = updater->startUpdate(&pid, fileName);
    if (!started)
        qDebug() << "initRefresh error";
    return started;
}

void Mirelle::HPrivate::replaceUpdater(HBaseDevice* updater)
{
    // The previous updater may still be on the stack of a slot that called us: it goes when control is back
    // in the event loop. Its reports no longer reach the caller.
    if (m_updater) {
        m_updater->disconnect(this);
        m_updater->cancel();
        m_updater->deleteLater();
    }
    m_updater = updater;
}

void Mirelle::HPrivate::replaceTranslator(Trans* trans)
{
    if (m_trans) {
        QCoreApplication::removeTranslator(m_trans);
        m_trans->deleteLater();
    }
    m_trans = trans;
}
