#pragma once

#include <QList>
#include <QObject>

class FPairingFarrant;

// Pairs a wireless device with its receiver for the pairing pages (QML type "FPairing" of module "k.tools"):
// pairingStart runs one pairing on a thread of its own and sigFinishState tells the outcome. Pairing is offered
// while the current device is a receiver, or a wireless mouse: the mouse the window shows is the one to pair,
// and its receiver is the one plugged (a receiver of its own id, else the mouse's id in the receiver range, under
// which the receiver that reaches it answers). For any other device (a keyboard, a wired mouse) it fails at once.
//
// Threads: GUI thread. The pairing thread is stopped and joined before it is replaced or deleted.
class FPairing : public QObject
{
    Q_OBJECT
public:
    explicit FPairing(QObject* parent = nullptr);
    ~FPairing() override;

    // Whether pid is one of the wireless receivers, the only devices that pair (a receiver's own id, or one of
    // the ids under which a receiver answers for the mouse it reaches).
    static bool isReceiverPid(int pid);
    // The receivers a pairing started while pid is the current device tries, in order; empty when the device
    // does not pair.
    static QList<quint16> receiversFor(int pid);

    // Whether a pairing is offered while pid is the current device (receiversFor is not empty).
    Q_INVOKABLE bool offeredFor(int pid) const { return !receiversFor(pid).isEmpty(); }

    Q_INVOKABLE void pairingStart();
    Q_INVOKABLE void pairingStop();

    // The running pairing thread, null when none (tests look at it).
    FPairingFarrant* thread() const { return m_thread; }

signals:
    void sigFinishState(bool mState);

private:
    FPairingFarrant* m_thread = nullptr;
    // Counts the pairings started and stopped.
    quint64 m_run = 0;
};
