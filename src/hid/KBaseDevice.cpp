#include "hid/KBaseDevice.h"

#include "hid/khid/KUSBDevice.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <memory>

namespace {
constexpr int kCancelRepeatMs = 20;
}

KBaseDevice::KBaseDevice(QObject* parent)
    : QObject(parent)
{
}

KBaseDevice::~KBaseDevice() = default;

void KBaseDevice::setRemoved(bool removed)
{
    this->removed.store(removed);
}

bool KBaseDevice::isRemoved() const
{
    return removed.load();
}

bool KBaseDevice::openOffGuiThread(const QList<KHID::KUSBDevice*>& channels, const std::function<bool()>& open)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return open();
    const HWork::Hold hold;
    bool opened = false;
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&opened, &open] { opened = open(); }));
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec();
    // The loop also ends when the program is asked to end: then the open stops waiting. A cancel that comes
    // before the open waits is lost, so it is said again until the thread is over.
    while (!thread->wait(kCancelRepeatMs)) {
        for (KHID::KUSBDevice* channel : channels) {
            if (channel)
                channel->cancelArriving();
        }
    }
    return opened;
}
