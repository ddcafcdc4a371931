#pragma once

#include "devices/shared/CommandProtocol.h"
#include "devices/shared/RegisterTransaction.h"

#include <QtGlobal>

class QMutex;

namespace KHID {
class KUSBDevice;
}

// One request/response exchange at a time with the command collection of a register device (the keyboard
// and the register mice): a packet goes out as an output report, the answer is polled as an input report
// whose first byte is the device's status. The exchange and its retries are RegisterTransaction's, paced as
// the family asks; the family transports add their commands and register helpers on top.
//
// A packet goes out on its own report id at that report's length: the channel sizes the report by the id it
// travels on (zeros after the packet), and refuses a packet longer than that report holds rather than cut it.
//
// Threads: called on worker threads, one operation at a time per device; the mutex serialises exchanges
// with every other user of the channel.
class CommandTransport
{
public:
    // The longest reply copied out of one input report.
    static constexpr int kMaxReplyLength = 128;

    explicit CommandTransport(const RegisterTransaction::Pacing& pacing) : m_pacing(pacing) {}

    void setChannel(KHID::KUSBDevice* channel) { m_channel = channel; }
    KHID::KUSBDevice* channel() const { return m_channel; }
    void setMutex(QMutex* mutex) { m_mutex = mutex; }
    void setAddressByte(quint8 address) { m_address = address; }
    quint8 addressByte() const { return m_address; }

    // Bytes 0-6 of a packet (address, command, length, register little-endian); false only without a buffer.
    bool buildCommand(quint8* packet, quint8 command, quint8 length, quint32 address) const;
    // False without a channel, for a packet longer than reportId's output report holds, or when the channel
    // fails the write.
    bool sendPacket(const quint8* packet, int length, quint8 reportId);
    // One input report, as a CommandReply; on kReplyDone the first length bytes are copied to reply.
    int readReply(quint8* reply, int length, quint8 reportId);
    // Send and wait for done, resending as the pacing allows.
    bool writeCommand(const quint8* packet, int length, quint8 reportId);
    // Send until a send succeeds, then poll for done; reply needs at least length bytes.
    bool readCommand(const quint8* packet, quint8* reply, int length, quint8 reportId);

protected:
    KHID::KUSBDevice* m_channel = nullptr;
    QMutex* m_mutex = nullptr;
    quint8 m_address = 0xFF;

private:
    RegisterTransaction::Pacing m_pacing;
};
