/*
 * Tells the device models which device they may act on and whether a request's answer still
 * belongs to the page shown. The device is the controller's current one unless it has been
 * removed; an answer is stale only when a different device is current. Layout flags and the layout
 * document are read from that same device.
 */
#include "models/device/CurrentDevice.h"

#include "common/AppServices.h"
#include "hid/HWork.h"
#include "hid/KBaseDevice.h"
#include "hid/KDeviceController.h"

#include <QDebug>

#include <utility>

KBaseDevice* CurrentDevice::writable()
{
    KBaseDevice* device = KDeviceController::instance()->currentDevice();
    // A removed device counts as none, so callers get null instead of an unplugged object.
    return device && !device->isRemoved() ? device : nullptr;
}

bool CurrentDevice::anotherShown(KBaseDevice* asked)
{
    KBaseDevice* current = writable();
    // A null current device gives false, so the answer of a device unplugged meanwhile still goes
    // through.
    return current && current != asked;
}

bool CurrentDevice::dropAnswerOfAnother(KBaseDevice* asked, const QString& what)
{
    if (!anotherShown(asked))
        return false;
    qDebug().noquote() << "[Info]" << what + QLatin1String(": the answer of a device no longer shown is dropped");
    AppServices::instance()->stopLoading();
    return true;
}

bool CurrentDevice::layoutFlag(const QString& name, bool fallback)
{
    KBaseDevice* device = writable();
    const QJsonObject* layout = device ? device->getLayout() : nullptr;
    if (!layout || !layout->contains(name))
        return fallback;
    return layout->value(name).toBool();
}

void CurrentDevice::readLayout(HWork& work, KBaseDevice* device, std::function<void(QJsonObject)> done)
{
    // The layout is copied on the pool, and done gets that copy on the GUI thread; an empty copy
    // never reaches done.
    work.run([device] { return *device->getLayout(); }, [done = std::move(done)](QJsonObject layout) {
        if (!layout.isEmpty())
            done(layout);
    });
}
