#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// Files a user cannot write, for a test that may run as root, who writes any file whatever its rights: while
// an object of this type lives, the process acts as the user "nobody" (its real and effective ids; the saved
// ones stay root's, so the object's end takes root back). As any other user the rights are obeyed already and nothing
// changes. Make the files to refuse with modes that let others read, not write, and the folders that hold them
// reachable by others.
//
// Threads: the ids are the whole process's; act through the object on one thread while nothing else writes.
class AnotherUser
{
public:
    static constexpr uid_t kNobody = 65534;

    AnotherUser()
    {
        if (::geteuid() != 0) {
            m_ok = true;
            return;
        }
        // Real ids too: the system's access checks (and Qt's, which use them) look at the real user. The saved
        // ids stay root's, which lets the end take root back.
        m_ok = ::setresgid(kNobody, kNobody, 0) == 0 && ::setresuid(kNobody, kNobody, 0) == 0;
        m_switched = m_ok;
        if (!m_ok)
            restore();
    }
    ~AnotherUser()
    {
        if (m_switched)
            restore();
    }
    AnotherUser(const AnotherUser&) = delete;
    AnotherUser& operator=(const AnotherUser&) = delete;

    // Whether the process now obeys the files' rights.
    bool ok() const { return m_ok; }

    // Whether "nobody" reaches path: every folder on the way lets others through.
    static bool reaches(const QString& path)
    {
        if (::geteuid() != 0)
            return true;
        const QByteArray name = QFile::encodeName(path);
        QByteArray part;
        for (const QByteArray& piece : name.split('/')) {
            if (piece.isEmpty())
                continue;
            part += '/' + piece;
            struct stat status {};
            if (::stat(part.constData(), &status) != 0)
                return false;
            if (S_ISDIR(status.st_mode) && !(status.st_mode & S_IXOTH))
                return false;
        }
        return true;
    }

private:
    static void restore()
    {
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0)
            ::_exit(3);  // root could not be taken back: nothing after this would test what it says
    }

    bool m_ok = false;
    bool m_switched = false;
};
