/*
 * Implements the simulated receiver's command handling. plug registers one collection whose output
 * and input reports share the receiver's id. onOutput decodes each packet under the mutex, updates
 * the pairing state and stores a status byte and a state byte. onGetInputReport then hands that
 * stored reply back once. The test's forced-status counter, refusal flag and polls-before-paired
 * count are read only inside onOutput, so they shape the reply to the next command, and each
 * packet that reaches the decoder is logged before its outcome is decided.
 */
#include "sim/receiver/SimReceiver.h"

#include "sim/bus/SimBus.h"

#include <QMutexLocker>

namespace {

constexpr quint8 kStatusBusy = 0;
constexpr quint8 kStatusOk = 1;
constexpr quint8 kStatusError = 2;
constexpr quint8 kStatePaired = 0;
constexpr quint8 kStateSearching = 1;

} // namespace

SimReceiver::SimReceiver(quint16 productId)
    : m_productId(productId)
{
}

SimReceiver::~SimReceiver()
{
    unplug();
}

bool SimReceiver::plug(SimBus* bus)
{
    return plugInterfaces(bus, {{describe(m_productId, 0x0100, QStringLiteral("Wireless receiver"),
                                          {SimCollection::make(kUsagePage, kUsage, kReportLength, kReportLength, 0)
                                               .withReport(KHID::HidReportKind::Output, kReportId, kReportLength)
                                               .withReport(KHID::HidReportKind::Input, kReportId, kReportLength)}),
                                 {this}}});
}

void SimReceiver::setPollsBeforePaired(int polls) { setLocked(m_pollsBeforePaired, polls); }

void SimReceiver::answerNext(quint8 status, int count)
{
    QMutexLocker lock(&m_mutex);
    m_forcedStatus = status;
    m_forcedCount = count;
}

void SimReceiver::setRefusesPairing(bool refuses) { setLocked(m_refusesPairing, refuses); }

QStringList SimReceiver::commands() const { return locked(m_commands).entries(); }
bool SimReceiver::inPairingMode() const { return locked(m_pairingMode); }
bool SimReceiver::isPaired() const { return locked(m_paired); }
quint32 SimReceiver::lastKey() const { return locked(m_key); }

bool SimReceiver::onOutput(const QByteArray& report)
{
    // Reports shorter than the id byte plus a full packet, or under another id, are declined with
    // false.
    if (report.size() < 1 + kPacketSize || quint8(report.at(0)) != kReportId)
        return false;
    const QByteArray packet = report.mid(1, kPacketSize);
    const quint8 first = quint8(packet.at(0));
    const quint8 second = quint8(packet.at(1));

    QMutexLocker lock(&m_mutex);
    // Cleared on every command, so only a status query's reply carries a pairing state.
    m_replyState = 0;
    quint8 status = kStatusOk;
    // A forced status takes one off the count per command of any kind: answerNext(0, 2) makes the
    // next two commands answer busy and the third ok.
    if (m_forcedCount > 0) {
        --m_forcedCount;
        status = m_forcedStatus;
    }
    m_replyStatus = status;
    // Only an ok status lets a command change state; a forced busy or error leaves the mode, key
    // and poll count as they were.
    const bool accepted = status == kStatusOk;

    if (first == 0xA0 && second == 0x81) {
        m_commands << QStringLiteral("enter");
        // Checked after acceptance, so a forced status takes precedence over the refusal.
        if (m_refusesPairing && accepted) {
            m_replyStatus = kStatusError;
            return true;
        }
        if (accepted) {
            // Entering pairing mode drops any earlier pairing and key and restarts the search
            // count.
            m_pairingMode = true;
            m_paired = false;
            m_hasKey = false;
            m_searchingPolls = 0;
        }
    } else if (first == 0xA1 && second == 0x8F) {
        quint32 key = 0;
        for (int i = 0; i < 4; ++i)
            key |= quint32(quint8(packet.at(2 + i))) << (8 * i);
        m_commands << QStringLiteral("key %1").arg(key);
        // The key is logged in any case but kept only in pairing mode.
        if (accepted && m_pairingMode) {
            m_key = key;
            m_hasKey = true;
        }
    } else if (first == 0xA7 && second == 0x00) {
        m_commands << QStringLiteral("status");
        if (accepted) {
            // With pollsBeforePaired 2, the first two queries after enter and key count up to 2
            // and answer searching, and the third finds 2 >= 2 and answers paired. Queries made
            // before the key arrives also count. kNeverPaired keeps canPair false, so the receiver
            // searches forever.
            const bool canPair = m_pairingMode && m_hasKey && m_pollsBeforePaired != kNeverPaired;
            if (canPair && m_searchingPolls >= m_pollsBeforePaired)
                m_paired = true;
            else if (m_pairingMode)
                ++m_searchingPolls;
            m_replyState = m_paired ? kStatePaired : kStateSearching;
        }
    } else if (first == 0xA1 && second == 0x84) {
        m_commands << QStringLiteral("cancel");
        // Leaving pairing mode does not clear an earlier pairing.
        if (accepted)
            m_pairingMode = false;
    } else {
        m_commands << QStringLiteral("unknown %1").arg(QString::fromLatin1(packet.left(2).toHex()));
        // An unknown command answers error even when a forced ok status was due.
        m_replyStatus = kStatusError;
    }
    return true;
}

bool SimReceiver::onGetInputReport(quint8 reportId, QByteArray& report)
{
    if (reportId != kReportId)
        return false;
    QMutexLocker lock(&m_mutex);
    // The status sits where the report id would: that is how the receiver answers.
    report.fill('\0');
    report[0] = char(m_replyStatus);
    // A one-byte buffer gets only the status.
    if (report.size() > 1)
        report[1] = char(m_replyState);
    // A reply is fetched once; asking again before the next command finds the receiver busy.
    m_replyStatus = kStatusBusy;
    return true;
}
