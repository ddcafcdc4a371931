#pragma once

#include "hid/HWork.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class KBaseDevice;

// The battery of a wireless device ("f_battreyModel"): the level the device reports, whether it offers power
// saving (its layout's "hasPowerSaving") and whether power saving is on.
//
// The level only changes when the device reports one (battreyChange); support and state are read again on
// every device change (slot_powerChange). Levels are kept per device (by product id): several wireless devices
// may be connected and keep reporting, and the one shown is the current device's; a device that has not
// reported since it was plugged shows none. The power-saving state is the device's that was asked: an answer
// that comes back after another device was opened (a slow wireless mouse) is dropped, not shown on the other
// device's page, and a device without power saving shows it off, not as the device before it had it.
//
// Threads: GUI thread only; the device reads and writes run on the pool through the model's HWork, and the
// level arrives by a queued signal from the device object. Owned by the UI manager.
class FBattreyModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int battreyData READ battreyData WRITE setBattreyData NOTIFY battreyDataChanged)
    Q_PROPERTY(bool power READ power WRITE setPower NOTIFY powerChanged)
    Q_PROPERTY(bool powerFlag READ powerFlag WRITE setPowerFlag NOTIFY powerFlagChanged)

public:
    explicit FBattreyModel(QObject* parent = nullptr);
    ~FBattreyModel() override;

    // -1 until the device reports a level.
    int battreyData() const { return m_battreyData; }
    bool power() const { return m_power; }
    bool powerFlag() const { return m_powerFlag; }

    // Each stores and always announces.
    Q_INVOKABLE void setBattreyData(int value);
    void setPower(bool on);
    void setPowerFlag(bool offered);

    // Switches power saving on the device; nothing is written when it already is in that state.
    Q_INVOKABLE void setPowerSaving(bool status);

    // A level the device of productId reported; negative levels are no report. Shown when that device is the
    // one shown.
    void deviceLevel(int productId, int level);
    // The device shown now (0: none): its last reported level, or none.
    void showDevice(int productId);
    // Forgets the levels of devices that are no longer plugged in: one plugged again may have been charged.
    void keepLevelsOf(const QList<int>& present);

signals:
    void battreyDataChanged();
    void powerChanged();
    void powerFlagChanged();
    void sig_power();

public slots:
    // A level reported by the device shown; negative levels are no report.
    void battreyChange(int data);
    // Reads whether the current device offers power saving, then its state.
    void slot_powerChange();
    // Reads the power-saving state when the device offers it.
    void slot_power();

private:
    // The device a read or write was started on, if it is still the one shown (and has not gone since).
    bool stillShown(KBaseDevice* asked) const;

    HWork m_work;
    // The device whose power saving is read; the reads of an earlier device change are stale.
    QPointer<KBaseDevice> m_asked;
    quint64 m_readRound = 0;
    QHash<int, int> m_levels; // product id -> last level reported
    int m_shownDevice = 0;
    int m_battreyData = -1;
    bool m_power = false;
    bool m_powerFlag = false;
};
