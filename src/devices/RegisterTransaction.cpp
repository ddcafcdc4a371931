/*
 * Runs the retry and wait loops of one register exchange around the send and status steps supplied
 * by the family. The transaction mutex is held for the whole exchange. The last transfer status is
 * cleared first, so deviceGone reflects only steps of this exchange.
 */
#include "devices/RegisterTransaction.h"

#include "hid/khid/KHidFunctions.h"
#include "platform/sys/PlatformTime.h"

#include <QMutex>
#include <QMutexLocker>

namespace RegisterTransaction {
namespace {
// A step failed because the device is gone: no retry can reach it, so the exchange ends at once.
bool deviceGone()
{
    return KHID::lastTransferStatus().deviceGone();
}
} // namespace

bool write(QMutex* mutex, const Pacing& pacing, const Step& send, const Step& statusDone)
{
    QMutexLocker lock(mutex);
    KHID::setLastTransferStatus(KHID::HidStatus());
    // For example, with tries 3 and delayMs 10: if each send succeeds but the status never reads
    // done, every attempt waits twice, and write returns false after 60 ms of waits.
    for (int attempt = 0; attempt < pacing.tries; ++attempt) {
        if (!send()) {
            if (deviceGone())
                return false;
            continue;
        }
        Platform::sleepMs(pacing.delayMs);
        if (statusDone())
            return true;
        if (deviceGone())
            return false;
        Platform::sleepMs(pacing.delayMs);
    }
    return false;
}

bool read(QMutex* mutex, const Pacing& pacing, const Step& send, const Step& statusDone)
{
    QMutexLocker lock(mutex);
    KHID::setLastTransferStatus(KHID::HidStatus());
    bool sent = false;
    for (int attempt = 0; attempt < pacing.tries && !sent; ++attempt) {
        sent = send();
        if (!sent && deviceGone())
            return false;
        // After a failed send, the exchange waits only when another try follows, or when the
        // pacing asks for a wait after the last failure.
        if (!sent && (attempt + 1 < pacing.tries || pacing.waitAfterLastSendFailure))
            Platform::sleepMs(pacing.delayMs);
    }
    if (!sent)
        return false;
    for (int attempt = 0; attempt < pacing.tries; ++attempt) {
        // The first status read follows the send at once unless waitBeforeFirstRead is set; every
        // later read waits delayMs.
        if (attempt > 0 || pacing.waitBeforeFirstRead)
            Platform::sleepMs(pacing.delayMs);
        if (statusDone())
            return true;
        if (deviceGone())
            return false;
    }
    if (pacing.waitAfterLastReadFailure)
        Platform::sleepMs(pacing.delayMs);
    return false;
}

} // namespace RegisterTransaction
