/*
 * Gives a test a folder whose disk runs out of space, either through a size-capped tmpfs in a
 * mount namespace of the process's own or through a preloaded shim library found with dlsym.
 * prepareProcess() must run first: it records in function-local statics whether private mounts
 * were made, and if not, why. The constructor tries the tmpfs, then the shim, and otherwise keeps
 * the collected reasons in m_whyNot. leaveRoom() caps further growth, by arming the shim or by
 * filling the tmpfs with one file, and release() undoes whichever was done.
 */
#include "FullDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Appended to m_path, so the fill file lies directly in the folder; release() deletes it to give
// the room back.
constexpr const char kFill[] = "/.fill";

bool& privateMounts()
{
    static bool made = false;
    return made;
}

QString& privateMountsWhyNot()
{
    // This reason stands until prepareProcess() overwrites it or sets privateMounts().
    static QString why = QStringLiteral("the test's main() did not call FullDisk::prepareProcess()");
    return why;
}

bool shimWanted()
{
    return qgetenv("CORVANE_FULLDISK") == "shim";
}

using Arm = void (*)(const char*, long long);
using Disarm = void (*)();

Arm shimArm()
{
    // RTLD_DEFAULT searches every object already loaded, so both lookups yield null unless the
    // shim library is in the process.
    return reinterpret_cast<Arm>(dlsym(RTLD_DEFAULT, "corvane_fulldisk_arm"));
}

Disarm shimDisarm()
{
    return reinterpret_cast<Disarm>(dlsym(RTLD_DEFAULT, "corvane_fulldisk_disarm"));
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

void FullDisk::prepareProcess()
{
    if (shimWanted()) {
        privateMountsWhyNot() = QStringLiteral("CORVANE_FULLDISK=shim asks for the shim");
        return;
    }
    if (::geteuid() != 0) {
        privateMountsWhyNot() = QStringLiteral("not run as root, so no tmpfs can be mounted");
        return;
    }
    // A mount namespace of this process alone: the tmpfs goes when the process goes, whatever ends it.
    if (::unshare(CLONE_NEWNS) != 0) {
        privateMountsWhyNot() = QStringLiteral("no mount namespace of its own: ") + systemError();
        return;
    }
    // Recursive MS_PRIVATE stops mounts made here from propagating to the parent namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        privateMountsWhyNot() = QStringLiteral("the mounts cannot be made private: ") + systemError();
        return;
    }
    privateMounts() = true;
}

FullDisk::FullDisk(qint64 size)
{
    QString tmpfsWhyNot = privateMountsWhyNot();
    if (privateMounts() && mountTmpfs(size))
        return;
    // Private mounts existed but the mount failed, so the mount's own error is the better reason.
    if (privateMounts())
        tmpfsWhyNot = m_whyNot;
    if (useShim())
        return;
    m_whyNot = QStringLiteral("no full disk here: %1; and the shim is not preloaded (LD_PRELOAD of corvane_fulldisk)")
                   .arg(tmpfsWhyNot);
}

FullDisk::~FullDisk()
{
    release();
    // release() runs first so the fill file is gone; MNT_DETACH lets the unmount succeed even
    // while something below the folder is still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

bool FullDisk::mountTmpfs(qint64 size)
{
    m_folder = std::make_unique<QTemporaryDir>();
    const QByteArray folder = QFile::encodeName(m_folder->path());
    const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0700";
    if (!m_folder->isValid() || ::mount("tmpfs", folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_whyNot = QStringLiteral("a tmpfs cannot be mounted: ") + systemError();
        m_folder.reset();
        return false;
    }
    m_mounted = true;
    struct statvfs disk = {};
    // The tmpfs's fragment size becomes the page that leaveRoom() rounds by; m_unit stays 1 if
    // statvfs fails.
    if (::statvfs(folder.constData(), &disk) == 0 && disk.f_frsize > 0)
        m_unit = qint64(disk.f_frsize);
    m_mode = QStringLiteral("tmpfs");
    m_path = m_folder->path();
    return true;
}

bool FullDisk::useShim()
{
    if (!shimArm() || !shimDisarm())
        return false;
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid())
        return false;
    m_mode = QStringLiteral("shim");
    m_path = m_folder->path();
    return true;
}

bool FullDisk::leaveRoom(qint64 room)
{
    if (!isUsable())
        return false;
    release();
    if (m_mode == QLatin1String("shim")) {
        // Arming covers this process; the two variables hand the folder and budget to programs the
        // test starts.
        shimArm()(QFile::encodeName(m_path).constData(), room);
        qputenv("CORVANE_FULLDISK_DIR", QFile::encodeName(m_path));
        qputenv("CORVANE_FULLDISK_BYTES", QByteArray::number(room));
        return true;
    }
    // Everything but room, rounded up to pages, goes into one file of its own.
    struct statvfs disk = {};
    if (::statvfs(QFile::encodeName(m_path).constData(), &disk) != 0)
        return false;
    const qint64 page = m_unit;
    const qint64 free = qint64(disk.f_bavail) * page;
    // Rounds room up to whole pages, e.g. room 5000 with 4096-byte pages gives keep 8192.
    const qint64 keep = (room + page - 1) / page * page;
    if (keep > free)
        return false;
    const int fd = ::open(QFile::encodeName(m_path + QLatin1String(kFill)).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // When nothing needs filling the call is skipped, since posix_fallocate rejects a length of
    // zero.
    const bool filled = free == keep || ::posix_fallocate(fd, 0, free - keep) == 0;
    ::close(fd);
    if (!filled)
        return false;
    ::statvfs(QFile::encodeName(m_path).constData(), &disk);
    // Succeeds only when exactly keep bytes remain available after the fill.
    return qint64(disk.f_bavail) * page == keep;
}

void FullDisk::release()
{
    if (m_mode == QLatin1String("shim")) {
        shimDisarm()();
        qunsetenv("CORVANE_FULLDISK_DIR");
        qunsetenv("CORVANE_FULLDISK_BYTES");
    } else if (m_mounted) {
        QFile::remove(m_path + QLatin1String(kFill));
    }
}
