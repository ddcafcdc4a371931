#pragma once

#include <QtGlobal>

#include <cstddef>

// What the register devices (the keyboard and the register mice) share on the wire: every command packet
// starts with the same seven header bytes, and every reply with the device's status where the report id would
// stand. The families' protocol headers hold the rest (report ids, packet sizes, commands, registers).
namespace CommandProtocol {

struct PacketHeader {
    quint8 address;
    quint8 command;
    quint8 length; // data bytes written or read (a parameter for some commands)
    quint8 reg[4]; // register address, little-endian
};

constexpr int kPacketAddressByte = int(offsetof(PacketHeader, address));
constexpr int kPacketCommandByte = int(offsetof(PacketHeader, command));
constexpr int kPacketLengthByte = int(offsetof(PacketHeader, length));
constexpr int kPacketRegisterByte = int(offsetof(PacketHeader, reg));
constexpr int kPacketHeaderSize = int(sizeof(PacketHeader));
constexpr int kReplyStatusByte = 0;
static_assert(kPacketHeaderSize == 7 && kPacketRegisterByte == 3, "seven header bytes, the register from byte 3");

} // namespace CommandProtocol

// What a register device answers in the first byte of a reply (where the report id would stand).
enum CommandStatus : quint8 {
    kStatusBusy = 0,
    kStatusDone = 1,
    kStatusError = 2,
};

// The outcome of one reply read.
enum CommandReply : int {
    kReplyFailed = 0,    // the report could not be fetched, or its status byte is none of the above
    kReplyBusy = 1,
    kReplyDone = 2,      // the reply's first bytes were copied out
    kReplyError = 3,     // the device refused the command
    kReplyNoChannel = 4, // no channel, or a length over kMaxReplyLength
};
