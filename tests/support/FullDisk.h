#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>

// A folder on a disk that is full, or all but: where a test shows what each writer leaves behind when the disk
// does not take its bytes. The first way that works here is taken:
//  - "tmpfs": a small tmpfs mounted on a fresh folder, in a mount namespace of the test's own (made by
//    prepareProcess() while the process has one thread, so every thread and every program it starts sees the
//    mount, and nothing of it outlives the process). Needs root, or the right to mount;
//  - "shim": the library corvane_fulldisk, preloaded into the test (LD_PRELOAD, as CTest runs it), which lets the
//    writes to files below the folder add at most a budget of bytes and then fails them with ENOSPC; programs the
//    test starts inherit it and its budget through the environment.
// CORVANE_FULLDISK=shim asks for the shim even where a tmpfs could be mounted. Without either, the disk is not
// usable and whyNot() says why (the test skips with that reason).
//
// Threads: the test's.
class FullDisk
{
public:
    // Call first in main(), before anything starts a thread.
    static void prepareProcess();

    explicit FullDisk(qint64 size = 64 * 1024 * 1024);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool isUsable() const { return !m_path.isEmpty(); }
    QString whyNot() const { return m_whyNot; }
    QString mode() const { return m_mode; }
    // The folder; empty while the disk is not usable.
    QString path() const { return m_path; }

    // From now on the files below path() may grow by at most room bytes in all (a tmpfs counts in pages: room is
    // rounded up to whole pages, and a page a file has begun takes the rest of its bytes for free).
    bool leaveRoom(qint64 room);
    // Room again for everything.
    void release();
    // What the disk counts in: a tmpfs's page, or a byte.
    qint64 unit() const { return m_unit; }

private:
    bool mountTmpfs(qint64 size);
    bool useShim();

    QString m_mode;
    QString m_path;
    QString m_whyNot;
    std::unique_ptr<QTemporaryDir> m_folder;
    bool m_mounted = false;
    qint64 m_unit = 1;
};
