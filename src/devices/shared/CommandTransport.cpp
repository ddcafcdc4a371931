/*
 * Builds command packets, sends them as output reports and reads each reply as an input report
 * whose first byte is the device's status. writeCommand and readCommand pass the send and read
 * steps as lambdas to RegisterTransaction, together with the shared mutex and the pacing;
 * RegisterTransaction decides how often each step runs.
 */
#include "devices/shared/CommandTransport.h"

#include "hid/khid/KUSBDevice.h"

#include <cstring>

using namespace CommandProtocol;

bool CommandTransport::buildCommand(quint8* packet, quint8 command, quint8 length, quint32 address) const
{
    if (!packet)
        return false;
    packet[kPacketAddressByte] = m_address;
    packet[kPacketCommandByte] = command;
    packet[kPacketLengthByte] = length;
    // The register goes in little-endian from byte 3: 0x00012345 becomes 0x45, 0x23, 0x01, 0x00 in
    // bytes 3 to 6.
    for (int i = 0; i < 4; ++i)
        packet[kPacketRegisterByte + i] = quint8(address >> (8 * i));
    return true;
}

bool CommandTransport::sendPacket(const quint8* packet, int length, quint8 reportId)
{
    // The 128-byte reply limit also bounds an outgoing packet, so a longer one is refused before
    // the channel is asked.
    if (!m_channel || !packet || length < 0 || length > kMaxReplyLength)
        return false;
    // The channel pads the packet with zeros to the length of reportId's own output report, and refuses one
    // that report cannot hold: no other report's length enters.
    return m_channel->sendOutputReport(reportId, packet, quint32(length));
}

int CommandTransport::readReply(quint8* reply, int length, quint8 reportId)
{
    if (!m_channel || length < 0 || length > kMaxReplyLength)
        return kReplyNoChannel;
    quint8 buffer[kMaxReplyLength] = {};
    // The whole 128-byte report is always read, zeroed first, whatever length the caller wants.
    if (!m_channel->readInputReport(reportId, buffer, kMaxReplyLength))
        return kReplyFailed;
    switch (buffer[kReplyStatusByte]) {
    case kStatusBusy:
        return kReplyBusy;
    case kStatusDone:
        if (reply)
            std::memcpy(reply, buffer, size_t(length));
        return kReplyDone;
    case kStatusError:
        return kReplyError;
    default:
        return kReplyFailed;
    }
}

bool CommandTransport::writeCommand(const quint8* packet, int length, quint8 reportId)
{
    // A null reply throws the reply's bytes away; only a done status counts.
    return RegisterTransaction::write(
        m_mutex, m_pacing, [&] { return sendPacket(packet, length, reportId); },
        [&] { return readReply(nullptr, length, reportId) == kReplyDone; });
}

bool CommandTransport::readCommand(const quint8* packet, quint8* reply, int length, quint8 reportId)
{
    return RegisterTransaction::read(
        m_mutex, m_pacing, [&] { return sendPacket(packet, length, reportId); },
        [&] { return readReply(reply, length, reportId) == kReplyDone; });
}
