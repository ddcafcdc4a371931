#pragma once

#include "devices/shared/CommandTransport.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <atomic>

// The register mouse family's commands on the shared register transport: 32-byte packets on report 0xBA,
// thirty tries per exchange. Each transaction holds the shared transaction mutex from its first send to its
// last status read, so packets of different operations never interleave. The transport also keeps the cached
// game mode: every register write of a setter goes through writeRegisters, which enters game mode first when
// the cache says the mouse left it.
//
// Threads: as CommandTransport; the cached game mode from any thread.
class FarrantNordicTransport : public CommandTransport
{
public:
    FarrantNordicTransport();

    // The 32-byte reply of a 4-byte register read (the word in bytes 4-7); empty when the read failed.
    QByteArray readRegister(quint32 address);
    // length bytes (at most 28) from address; empty when the read failed.
    QByteArray readRegisters(quint32 address, int length);
    // A write transaction of data (at most 25 bytes) at address, after the game-mode step when asked.
    bool writeRegisters(quint32 address, const QByteArray& data, bool gameModeStep);
    // The setter pattern: read the word at `word`, put the bytes of `changes` (byte index in the word ->
    // value) into it, keep the others, enter game mode when asked, write the word back. A failed read logs
    // "<operation>->getFlash" (when operation is not empty) and writes nothing.
    bool updateWord(quint32 word, const QList<QPair<int, quint8>>& changes, bool gameModeStep,
                    const QString& operation);

    // Game mode: 0xA2 read (-1 on failure, the cache updated otherwise), 0xA1 write (the cache set on success),
    // and the step before a register write (true at once when the cache holds 1).
    int getGameMode();
    bool setGameMode(quint8 mode);
    bool ensureGameMode();
    int cachedGameMode() const { return m_mode; }
    void setCachedGameMode(int mode) { m_mode = mode; }

    // Commands of the set: version (reply byte 2 * 256 + byte 1, -1 on failure), 0xA9 (reply byte 1), the
    // bare commands, factory reset (no game-mode step) and the battery reply (bytes 1-4; empty on failure).
    int readVersion();
    int readStatusA9();
    bool sendBare(quint8 command);
    bool factoryReset();
    QByteArray readBatteryReply();

private:
    // Not 1 until a read or write has set it; the GUI thread updates it from interrupt reports.
    std::atomic<int> m_mode{-1};
};
