/*
 * Builds the broken firmware files the tests feed to firmware loading. make removes whatever sits
 * at the path, makes its folder, then leaves the path missing, puts a FIFO or folder there, or
 * writes one of the byte images the other functions build. The text images are padded or cut to
 * exact lengths. FifoWatchdog runs a thread that, unless stopped first, opens the FIFO for writing
 * once its delay ends, freeing a reader stuck in its open.
 */
#include "BrokenFirmware.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BrokenFirmware {

QStringList cases()
{
    return {"missing", "empty", "oversize", "html page", "json answer", "text",
            "fifo",    "folder", "latin-1 text", "utf-16 page", "tiny image"};
}

QByteArray image(int size)
{
    QByteArray bytes(size, '\0');
    // 7 is odd, so every 256 bytes in a row hold every byte value once: i=0 gives 3, i=1 gives 10,
    // i=37 gives 262&0xFF=6.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + 3) & 0xFF);
    return bytes;
}

QByteArray htmlPage()
{
    QByteArray page = "<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>\n"
                      "<body><h1>Not Found</h1><p>The requested URL was not found on this server.</p>\n"
                      "<hr><address>Server at 127.0.0.1 Port 80</address>\n";
    // Pads with spaces so that the 8 bytes of "</body>\n" end the page at exactly 326 bytes.
    page += QByteArray(326 - 8 - page.size(), ' ');
    page += "</body>\n";
    Q_ASSERT(page.size() == 326);
    return page;
}

QByteArray latin1Text()
{
    // An error of a server in Latin-1: no markup, no byte order mark, and not UTF-8 ("\xE4" stands alone).
    QByteArray text = "Fehler 404: Die angeforderte Datei wurde auf diesem Server nicht gefunden.\r\n"
                      "Bitte pr\xFC"
                      "fen Sie die Adresse und versuchen Sie es sp\xE4ter erneut.\r\n";
    // Grows the text past 264, then cuts it to 262 so the closing CRLF makes exactly 264.
    while (text.size() < 264)
        text += "Grund: Datei ist nicht verf\xFC"
                "gbar. ";
    text.truncate(262);
    text += "\r\n";
    Q_ASSERT(text.size() == 264);
    return text;
}

QByteArray utf16Page()
{
    // The HTML page in UTF-16, little-endian with its byte order mark, as some servers answer.
    const QString page = QStringLiteral("<!DOCTYPE html><html><head><title>404</title></head><body>"
                                        "<p>Die Datei wurde nicht gefunden.</p></body></html>\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    // Each character goes low byte first, which is little-endian order after the FF FE mark.
    for (const QChar c : page) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    // Pads in two-byte units, so the size stays even and the padding stays valid UTF-16. A shorter
    // page ends at exactly 350 bytes.
    while (bytes.size() < 350)
        bytes.append(" \0", 2);
    return bytes;
}

QByteArray jsonAnswer()
{
    return "{\"code\":10003,\"msg\":\"no such version\",\"data\":{\"downloadUrl\":\"\",\"version\":\"\"},"
           "\"detail\":\"the version type asked for is not known to this server\"}";
}

bool make(const QString& path, const QString& which, qint64 maxBytes)
{
    // Clears what an earlier case left, so a file from one case never stands in for another.
    QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // For "missing" the folder exists but the file does not.
    if (which == QLatin1String("missing"))
        return true;
    if (which == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (which == QLatin1String("folder"))
        return QDir().mkpath(path);
    QByteArray bytes;
    if (which == QLatin1String("oversize"))
        bytes = image(int(maxBytes) + 1);
    else if (which == QLatin1String("html page"))
        bytes = htmlPage();
    else if (which == QLatin1String("json answer"))
        bytes = jsonAnswer();
    else if (which == QLatin1String("text"))
        bytes = QByteArray("firmware version 2.1\r\n").repeated(20);
    else if (which == QLatin1String("latin-1 text"))
        bytes = latin1Text();
    else if (which == QLatin1String("utf-16 page"))
        bytes = utf16Page();
    else if (which == QLatin1String("tiny image"))
        bytes = image(40);
    else if (which != QLatin1String("empty"))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

FifoWatchdog::FifoWatchdog(const QString& path, int afterMs)
{
    const QByteArray name = QFile::encodeName(path);
    m_thread = std::thread([this, name, afterMs] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(afterMs);
        // Polls every 20 ms, so the destructor's stop is seen quickly, not after the whole delay.
        while (!m_stop.load() && std::chrono::steady_clock::now() < until)
            ::usleep(20000);
        if (m_stop.load())
            return;
        // Only a reader waiting in its open lets a non-blocking writer open the FIFO.
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            // fired is set only when the open succeeded, that is, when some reader was blocked on
            // the FIFO.
            m_fired.store(true);
            ::close(fd);
        }
    });
}

FifoWatchdog::~FifoWatchdog()
{
    m_stop.store(true);
    // Waits for the thread, so it never touches m_stop or m_fired after the object is gone.
    m_thread.join();
}

} // namespace BrokenFirmware
