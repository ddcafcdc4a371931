#pragma once

#include "devices/shared/CommandTransport.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The keyboard's commands on the shared register transport: 64-byte packets on report 4, three tries per
// exchange. Each transaction holds the shared transaction mutex; bulk writes take it per chunk, so other
// callers can come between two chunks.
//
// Threads: as CommandTransport.
class Quenby8aTransport : public CommandTransport
{
public:
    Quenby8aTransport();

    void setPacingDelay(int ms) { m_pacingDelay = ms; }

    // Register helpers built on the two transactions. A save flag other than 0 goes into packet byte 6 (the
    // RGB model's macro records; its addresses are 16 bits wide, so the byte is free).
    bool writeRegister(quint32 address, const QByteArray& data, quint8 saveFlag = 0);
    // The data bytes of a read of length bytes (at most 60); empty when the read failed.
    QByteArray readRegister(quint32 address, int length);
    // 56-byte chunks, one transaction each, with the pacing delay after every chunk written. A failed chunk
    // logs errorText and ends the write; the chunks before it stay written.
    bool writeBulk(quint32 address, const QByteArray& data, const QString& errorText, quint8 saveFlag = 0);
    // 56-byte chunks, 10 ms after each full chunk; empty when a chunk failed.
    QByteArray readBulk(quint32 address, int total);
    // dec(hex(major)) * 100 + dec(hex(minor)); -1 when the read failed.
    int readVersion();

    // A byte written in hexadecimal and read back as decimal; 0 when the text holds a letter.
    static int hexDigitsAsDecimal(quint8 value);

private:
    int m_pacingDelay = 10;
};
