#include "hid/FPairing.h"

#include "common/DeviceIds.h"
#include "hid/FPairingFarrant.h"
#include "hid/KDeviceController.h"
#include "hid/KDeviceWatcher.h"

#include <QDebug>

FPairing::FPairing(QObject* parent)
    : QObject(parent)
{
}

FPairing::~FPairing()
{
    pairingStop();
}

bool FPairing::isReceiverPid(int pid)
{
    const DeviceIds::Model* model = DeviceIds::find(pid);
    return (model && model->family == DeviceIds::Family::Receiver) || DeviceIds::inReceiverRange(pid);
}

QList<quint16> FPairing::receiversFor(int pid)
{
    const DeviceIds::Model* model = DeviceIds::find(pid);
    if (!model)
        return {};
    const bool mouse = model->family != DeviceIds::Family::Keyboard && model->family != DeviceIds::Family::RgbKeyboard
                       && model->family != DeviceIds::Family::Bootloader && model->family != DeviceIds::Family::Receiver;
    if (!isReceiverPid(pid) && !(mouse && model->link == DeviceIds::Link::Wireless))
        return {};
    // A receiver of its own id first (the current one when it is one), the mouse's own id last: under the
    // mouse's id its command collection answers too, and it takes no pairing commands unless a receiver sits
    // behind it.
    QList<quint16> receivers;
    if (model->family == DeviceIds::Family::Receiver)
        receivers << quint16(pid);
    for (const DeviceIds::Model& row : DeviceIds::kModels) {
        if (row.family == DeviceIds::Family::Receiver && !receivers.contains(row.pid))
            receivers << row.pid;
    }
    if (DeviceIds::inReceiverRange(pid))
        receivers << quint16(pid);
    return receivers;
}

void FPairing::pairingStart()
{
    const int pid = KDeviceController::instance()->deviceWatcher()->currentPid();
    const QList<quint16> receivers = receiversFor(pid);
    if (receivers.isEmpty()) {
        emit sigFinishState(false);
        return;
    }
    // One pairing at a time: a running one ends before the next starts.
    pairingStop();
    m_thread = new FPairingFarrant();
    // A result a stopped run posted before it ended arrives after its thread is gone: only the running
    // pairing's result counts.
    const quint64 run = ++m_run;
    connect(m_thread, &FPairingFarrant::sigFinishCode, this, [this, run](bool res) {
        if (run == m_run && m_thread)
            emit sigFinishState(res);
    });
    m_thread->setReceivers(receivers);
    m_thread->start(QThread::InheritPriority);
}

void FPairing::pairingStop()
{
    ++m_run;
    if (m_thread) {
        m_thread->stop();
        delete m_thread;
        m_thread = nullptr;
    }
    qDebug() << "mReadThread:" << static_cast<void*>(m_thread);
}
