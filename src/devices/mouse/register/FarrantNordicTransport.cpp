/*
 * Builds and sends the register mouse family's 32-byte command packets through the shared command
 * transport, and turns the answers in report 0xBA into values or byte arrays. Each call zeroes a
 * packet, fills its header with buildCommand, then either writes it or sends it and reads the
 * reply. Register writes can first switch the mouse to game mode. m_mode holds the last mode set
 * or read, so ensureGameMode sends a packet only while that value is not 1.
 */
#include "devices/mouse/register/FarrantNordicTransport.h"

#include "devices/mouse/register/FarrantNordicProtocol.h"
#include "hid/khid/KUSBDevice.h"

#include <QDebug>

#include <cstring>

using namespace FarrantNordic;

namespace {
// Every wait is 100 ms apart; the status is read at once after a read's send.
constexpr RegisterTransaction::Pacing kPacing{kTransactionTries, kTryDelayMs, false, true, false};
}

FarrantNordicTransport::FarrantNordicTransport() : CommandTransport(kPacing) {}

QByteArray FarrantNordicTransport::readRegisters(quint32 address, int length)
{
    // A reply holds at most 28 data bytes (bytes 4-31), so an empty or longer read returns empty
    // without sending.
    if (length <= 0 || length > kMaxReadLength)
        return QByteArray();
    quint8 packet[kPacketSize] = {};
    quint8 reply[kPacketSize] = {};
    buildCommand(packet, kCmdReadRegister, quint8(length), address);
    if (!readCommand(packet, reply, kPacketSize, kReportId))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(reply + kReplyDataByte), length);
}

QByteArray FarrantNordicTransport::readRegister(quint32 address)
{
    quint8 packet[kPacketSize] = {};
    quint8 reply[kPacketSize] = {};
    buildCommand(packet, kCmdReadRegister, kWordSize, address);
    if (!readCommand(packet, reply, kPacketSize, kReportId))
        return QByteArray();
    // The whole 32-byte reply, status and value bytes included; callers find the word at byte 4,
    // as updateWord does.
    return QByteArray(reinterpret_cast<const char*>(reply), kPacketSize);
}

bool FarrantNordicTransport::writeRegisters(quint32 address, const QByteArray& data, bool gameModeStep)
{
    // At most 25 data bytes fit after the seven header bytes; nothing is sent for empty or longer
    // data.
    if (data.isEmpty() || data.size() > kMaxWriteLength)
        return false;
    quint8 packet[kPacketSize] = {};
    buildCommand(packet, kCmdWriteRegister, quint8(data.size()), address);
    std::memcpy(packet + kPacketDataByte, data.constData(), size_t(data.size()));
    // A failed switch to game mode sends no write.
    if (gameModeStep && !ensureGameMode())
        return false;
    return writeCommand(packet, kPacketSize, kReportId);
}

// Read-modify-write of one 4-byte word. Each change is (byte index 0-3, new value). For example,
// {(3, 0)} on 0x8AC writes back the word's bytes 0-2 unchanged with byte 3 set to 0.
bool FarrantNordicTransport::updateWord(quint32 word, const QList<QPair<int, quint8>>& changes, bool gameModeStep,
                                        const QString& operation)
{
    const QByteArray reply = readRegister(word);
    if (reply.isEmpty()) {
        if (!operation.isEmpty())
            qDebug().noquote() << QStringLiteral("[Error] %1->getFlash").arg(operation);
        return false;
    }
    QByteArray data = reply.mid(kReplyDataByte, kWordSize);
    for (const auto& change : changes) {
        // A bad index aborts before any write, so the word on the mouse stays as it was.
        if (change.first < 0 || change.first >= kWordSize)
            return false;
        data[change.first] = char(change.second);
    }
    return writeRegisters(word, data, gameModeStep);
}

int FarrantNordicTransport::getGameMode()
{
    quint8 packet[kPacketSize] = {};
    quint8 reply[kPacketSize] = {};
    buildCommand(packet, kCmdGetGameMode, 0, 0);
    if (!readCommand(packet, reply, kPacketSize, kReportId))
        return -1;
    m_mode = reply[kReplyValueByte];
    return m_mode;
}

bool FarrantNordicTransport::setGameMode(quint8 mode)
{
    quint8 packet[kPacketSize] = {};
    buildCommand(packet, kCmdSetGameMode, mode, 0);
    if (!writeCommand(packet, kPacketSize, kReportId))
        return false;
    // The cached mode changes only after a successful write, so a failed set leaves ensureGameMode
    // to try again.
    m_mode = mode;
    return true;
}

bool FarrantNordicTransport::ensureGameMode()
{
    return m_mode == kGameModeOn || setGameMode(kGameModeOn);
}

int FarrantNordicTransport::readVersion()
{
    quint8 packet[kPacketSize] = {};
    quint8 reply[kPacketSize] = {};
    buildCommand(packet, kCmdVersion, 0, 0);
    if (!readCommand(packet, reply, kPacketSize, kReportId))
        return -1;
    // Minor in byte 1, major in byte 2: minor 5 and major 2 give 2 * 256 + 5 = 517.
    return reply[kReplyValueByte + 1] * 256 + reply[kReplyValueByte];
}

int FarrantNordicTransport::readStatusA9()
{
    quint8 packet[kPacketSize] = {};
    quint8 reply[kPacketSize] = {};
    buildCommand(packet, kCmdQueryA9, 0, 0);
    if (!readCommand(packet, reply, kPacketSize, kReportId))
        return -1;
    return reply[kReplyValueByte];
}

bool FarrantNordicTransport::sendBare(quint8 command)
{
    quint8 packet[kPacketSize] = {};
    buildCommand(packet, command, 0, 0);
    return writeCommand(packet, kPacketSize, kReportId);
}

bool FarrantNordicTransport::factoryReset()
{
    quint8 packet[kPacketSize] = {};
    // The two reset keys ride in the length byte and register byte 0.
    buildCommand(packet, kCmdFactoryReset, kResetKey1, kResetKey2);
    return writeCommand(packet, kPacketSize, kReportId);
}

QByteArray FarrantNordicTransport::readBatteryReply()
{
    quint8 packet[kPacketSize] = {};
    quint8 reply[kPacketSize] = {};
    buildCommand(packet, kCmdBattery, 0, 0);
    if (!readCommand(packet, reply, kPacketSize, kReportId))
        return QByteArray();
    // The three value bytes and data byte 0: the raw reading, little-endian.
    return QByteArray(reinterpret_cast<const char*>(reply + kReplyValueByte), 4);
}
