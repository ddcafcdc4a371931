/*
 * Puts the keyboard's register commands on the shared CommandTransport. writeRegister and
 * readRegister each fill one 64-byte packet through buildCommand and exchange it on report 4 with
 * writeCommand or readCommand, retried and paced as kPacing sets. writeBulk and readBulk split a
 * range into 56-byte chunks, each its own transaction at the register address advanced by the
 * bytes already done, with m_pacingDelay between chunks. readVersion turns the two version bytes
 * of a reply into one decimal number.
 */
#include "devices/keyboard/Quenby8aTransport.h"

#include "devices/keyboard/Quenby8aProtocol.h"
#include "hid/khid/KUSBDevice.h"
#include "platform/sys/PlatformTime.h"

#include <QDebug>

#include <cstring>

using namespace Quenby8a;

static_assert(kPacketSize <= CommandTransport::kMaxReplyLength, "a reply fits the shared transport's buffer");

namespace {
// The keyboard waits once before its first status read and after its last failed one.
constexpr RegisterTransaction::Pacing kPacing{kTransactionTries, kTryDelayMs, true, false, true};
}

Quenby8aTransport::Quenby8aTransport() : CommandTransport(kPacing) {}

bool Quenby8aTransport::writeRegister(quint32 address, const QByteArray& data, quint8 saveFlag)
{
    // Byte 6 is the high byte of the register field that buildCommand fills, so a save flag is
    // allowed only where the address fits in 16 bits.
    if (data.size() > kMaxChunk || (saveFlag && address > 0xFFFF))
        return false;
    quint8 packet[kPacketSize] = {};
    buildCommand(packet, kCmdWriteRegister, quint8(data.size()), address);
    if (saveFlag)
        packet[Rgb::kPacketSaveFlag] = saveFlag;
    std::memcpy(packet + kDataOffset, data.constData(), size_t(data.size()));
    return writeCommand(packet, kPacketSize, kReportId);
}

QByteArray Quenby8aTransport::readRegister(quint32 address, int length)
{
    // At most 60 bytes, because the reply's data starts at byte 4 of its 64.
    if (length <= 0 || length > kPacketSize - kReplyDataOffset)
        return QByteArray();
    quint8 packet[kPacketSize] = {};
    quint8 reply[kPacketSize + 1] = {};
    buildCommand(packet, kCmdReadRegister, quint8(length), address);
    if (!readCommand(packet, reply, kPacketSize, kReportId))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(reply + kReplyDataOffset), length);
}

bool Quenby8aTransport::writeBulk(quint32 address, const QByteArray& data, const QString& errorText, quint8 saveFlag)
{
    int offset = 0;
    while (offset < data.size()) {
        const int chunk = qMin(kMaxChunk, data.size() - offset);
        if (!writeRegister(address + quint32(offset), data.mid(offset, chunk), saveFlag)) {
            qDebug().noquote() << errorText;
            return false;
        }
        offset += chunk;
        Platform::sleepMs(m_pacingDelay);
    }
    return true;
}

QByteArray Quenby8aTransport::readBulk(quint32 address, int total)
{
    QByteArray out;
    while (out.size() < total) {
        const int chunk = qMin(kMaxChunk, total - out.size());
        const QByteArray part = readRegister(address + quint32(out.size()), chunk);
        // A short chunk throws away everything read so far, so callers never get a partial range.
        if (part.size() != chunk)
            return QByteArray();
        out += part;
        // Only full chunks pause: a total of 120 reads 56, 56 and 8 bytes and sleeps twice.
        if (chunk == kMaxChunk)
            Platform::sleepMs(m_pacingDelay);
    }
    return out;
}

int Quenby8aTransport::hexDigitsAsDecimal(quint8 value)
{
    const int high = value >> 4;
    const int low = value & 0x0F;
    // For example, 0x23 gives 23 and 0x1A gives 0.
    if (high > 9 || low > 9)
        return 0;
    return high * 10 + low;
}

int Quenby8aTransport::readVersion()
{
    quint8 packet[kPacketSize] = {};
    quint8 reply[kPacketSize + 1] = {};
    buildCommand(packet, kCmdVersion, 0, 0);
    if (!readCommand(packet, reply, kPacketSize, kReportId))
        return -1;
    // A major byte of 0x01 and a minor byte of 0x15 give 100 + 15 = 115.
    return hexDigitsAsDecimal(reply[kReplyVersionMajor]) * 100 + hexDigitsAsDecimal(reply[kReplyVersionMinor]);
}
