#pragma once

// Turns HID arrival and removal events into "equipment" events for the device controller: the map of our
// devices that are present (product id -> device path) and whether the event is an arrival or a removal.
// GUI thread only.

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

namespace KHID {
class KHIDWatcher;
struct KHidDetail;
}

class KDeviceWatcher : public QObject
{
    Q_OBJECT
public:
    // How long after the open device's removal another device of its product id is looked for.
    static constexpr int kLeftDeviceSettleMs = 1000;

    explicit KDeviceWatcher(QObject* parent = nullptr);
    ~KDeviceWatcher() override;

    bool registerWatch();
    void unregisterWatch();

    // Start-up scan: announces the present devices unless one is already open. False when none is present.
    bool enumerateDevices();
    // Refills the equipment map from the interfaces present now.
    void scanPresentDevices();

    int currentPid() const { return m_currentPid; }
    void setCurrentPid(const int& pid) { m_currentPid = pid; }

    // The older single-device path: it keeps one current device chosen from its own lists.
    int pickCurrentPid();
    void announceIfKnown(int pid);

    // Whether a device path names this vendor or product id.
    static bool pathHasVendor(const QString& devicePath, int vendorId);
    static bool pathHasProduct(const QString& devicePath, int productId);

signals:
    void deviceChanged(int pid, bool status);
    void equipmentChanged(QMap<int, QString> pid, bool status);
    // An interface of ours with this product id was set up again by the system (its access may have been
    // granted since an open failed).
    void equipmentRefreshed(int pid);

protected slots:
    void slot_deviceChanged(bool status, QString devicePath);
    void slot_equipmentChanged(bool status, QString devicePath);

private:
    void acceptInterface(const KHID::KHidDetail& detail, bool& keepGoing);
    // Offers a device of this product id still present, when none is offered.
    void offerLeftDevice(int productId);
    // The paths of the present interfaces of our vendor with this product id, in enumeration order. Leaves the
    // equipment map alone: the removals of other devices may still be on their way and must find their entries.
    static QStringList presentPathsOf(int productId);
    // Whether a channel of ours holds one of these interfaces open: the open device is among them.
    static bool anyHeldOpen(const QStringList& paths);
    // The first entry of map, in ascending product id, that the path names; 0 when none.
    static int firstNamedBy(const QMap<int, QString>& map, const QString& devicePath);

    KHID::KHIDWatcher* m_hidWatcher = nullptr;
    QMap<int, QString> m_equipment;
    QMap<int, QString> m_primary;
    QMap<int, QString> m_secondary;
    int m_currentPid = 0;
};
