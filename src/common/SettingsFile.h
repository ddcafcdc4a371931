#pragma once

#include "common/WholeFile.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDataStream>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <cstring>
#include <unistd.h>

// A settings file that is written whole or not at all. QSettings writes through a QSaveFile and takes its
// commit() at its word, but the file's buffer is written only while it closes: on a full disk it puts an empty
// or cut file in place of the old one and reports no error. So every write here (the explicit commit(), the one
// QSettings starts from the event loop after a change, the last one when the object goes) keeps the old file
// under a second name first (a hard link, which takes no room), reads what was written back through another
// name of the new file (a QSettings of its own, so nothing cached stands in for the disk), and puts the old file
// back when the two differ. Call commit() (or sync(), which is the same here) through this type: QSettings'
// own sync() does not look.
//
// Threads: the object's, as QSettings. Objects on one file in one process share its content (QSettings'
// promise), so a write may be made on another thread through an object of its own (writeElsewhere).
class SettingsFile : public QSettings
{
public:
    explicit SettingsFile(const QString& path, QSettings::Format format = QSettings::IniFormat,
                          QObject* parent = nullptr)
        : QSettings(path, format, parent)
    {
    }
    ~SettingsFile() override
    {
        if (m_commitAtEnd)
            commit();
    }

    // A settings object written by others (a write on another thread through an object of its own on the same
    // file, which sees every change made here): the event loop's write of the changes made is handed to `write`
    // instead of being made here (none: made here, as by default). commit() and the write when the object goes
    // are still made here.
    void writeElsewhere(std::function<void()> write) { m_writeElsewhere = std::move(write); }
    // Whether the object writes what changed once more when it goes (true by default).
    void setCommitAtEnd(bool commit) { m_commitAtEnd = commit; }

    // Writes what changed. False when the file could not be written whole (the file of before stays, and
    // lastError() says why).
    bool commit()
    {
        const QString path = fileName();
        const QByteArray file = QFile::encodeName(path);
        const QByteArray keep = file + ".keep";
        const bool existed = QFileInfo::exists(path);
        ::unlink(keep.constData());
        const bool kept = existed && ::link(file.constData(), keep.constData()) == 0;
        // The values as this write starts: another object on the file (a write made on another thread) may change
        // some while it runs, and the file then holds either value of those.
        const Values before = values();
        QSettings::sync();
        // What the disk holds decides, not status(): QSettings keeps its first error for good.
        QString why;
        if (writtenWhole(before, &why)) {
            ::unlink(keep.constData());
            m_lastError.clear();
            return true;
        }
        if (kept)
            std::rename(keep.constData(), file.constData());
        else if (!existed)
            ::unlink(file.constData());
        ::unlink(keep.constData());
        // The disk's refusal first (full, read-only, a folder the user cannot write); where the disk takes
        // files, the file itself may be the user's to read only.
        const QString disk = reasonOfDisk(path);
        const QString refused = disk.isEmpty() ? reasonOfFile(path) : QString();
        m_lastError = refused.isEmpty() ? why + disk : refused;
        return false;
    }
    bool sync() { return commit(); }
    QString lastError() const { return m_lastError; }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest) {
            if (m_writeElsewhere)
                m_writeElsewhere();
            else
                commit();
            return true;
        }
        return QSettings::event(event);
    }

private:
    // The disk's reason, which QSettings does not hand on: a file as large as the settings (and a page more)
    // is written beside them, and what the system says to that is taken. Nothing when the disk takes it now.
    static QString reasonOfDisk(const QString& path)
    {
        QTemporaryFile probe(QFileInfo(path).absolutePath() + QStringLiteral("/.settings-probe-XXXXXX"));
        if (!probe.open())
            return QStringLiteral(": ") + probe.errorString();
        const QByteArray room(int(qMin<qint64>(QFileInfo(path).size(), 1024 * 1024)) + 4096, '\0');
        QString why;
        if (!WholeFile::write(probe, room, &why) || !WholeFile::flush(probe, &why))
            return QStringLiteral(": ") + why;
        return QString();
    }

    // Why the file cannot be written, in the system's words ("Permission denied" for a file made read-only or
    // not the user's), which QSettings does not hand on either; nothing when the file may be written.
    static QString reasonOfFile(const QString& path)
    {
        if (!QFileInfo::exists(path) || ::access(QFile::encodeName(path).constData(), W_OK) == 0)
            return QString();
        const QString why = QString::fromLocal8Bit(::strerror(errno));
        return QCoreApplication::translate("SettingsFile", "%1 could not be written: %2")
            .arg(QFileInfo(path).fileName(), why);
    }

    // A value as the file holds it, whatever type it was set as.
    static QString textOf(const QVariant& value)
    {
        if (value.type() == QVariant::StringList || value.type() == QVariant::List)
            return value.toStringList().join(QChar(0x1F));
        if (value.canConvert<QString>())
            return value.toString();
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << value;
        return QString::fromLatin1(bytes.toBase64());
    }

    using Values = QMap<QString, QString>;
    Values values() const
    {
        Values all;
        for (const QString& key : allKeys())
            all.insert(key, textOf(value(key)));
        return all;
    }

    // Whether the file at path holds every key and value of this object, each as it was before the write or as it
    // is now (a change made on another thread meanwhile may or may not have come into the file; a write that
    // restored the old file over it would lose the changes this write carried).
    bool holdsAll(const QString& path, const Values& before) const
    {
        QSettings written(path, format());
        written.setIniCodec(iniCodec());
        const Values now = values();
        const QStringList inFile = written.allKeys();
        for (const QString& key : inFile) {
            if (!before.contains(key) && !now.contains(key))
                return false;
        }
        for (auto key = before.begin(); key != before.end(); ++key) {
            if (!inFile.contains(key.key())) {
                if (now.contains(key.key()))
                    return false;
                continue; // removed meanwhile
            }
            const QString text = textOf(written.value(key.key()));
            if (text != key.value() && text != now.value(key.key()))
                return false;
        }
        return true;
    }

    // Whether the file now holds every key and value of this object (as above).
    bool writtenWhole(const Values& before, QString* why) const
    {
        static QAtomicInt counter;
        const QByteArray file = QFile::encodeName(fileName());
        const QByteArray check = file + ".check-" + QByteArray::number(QCoreApplication::applicationPid()) + '-'
            + QByteArray::number(counter.fetchAndAddRelaxed(1));
        if (::link(file.constData(), check.constData()) != 0) {
            // No second name on this disk (a read-only one gives none): a copy in the temporary folder is read
            // instead. The file that was there before ends with a whole line too, so its last line tells nothing.
            QFile written(fileName());
            QTemporaryFile copy;
            if (written.open(QIODevice::ReadOnly) && copy.open()) {
                const QByteArray bytes = written.readAll();
                if (copy.write(bytes) == bytes.size() && copy.flush()) {
                    const bool same = holdsAll(copy.fileName(), before);
                    if (!same)
                        *why = QStringLiteral("the file was not written whole");
                    return same;
                }
            }
            // No copy either: the file's last line must at least have come whole.
            written.close();
            const bool ends = written.open(QIODevice::ReadOnly)
                && (written.size() == 0 || (written.seek(written.size() - 1) && written.read(1) == "\n"));
            if (!ends)
                *why = QStringLiteral("the file was not written whole");
            return ends && (written.size() > 0 || before.isEmpty());
        }
        const bool same = holdsAll(QFile::decodeName(check), before);
        ::unlink(check.constData());
        if (!same)
            *why = QStringLiteral("the file was not written whole");
        return same;
    }

    QString m_lastError;
    std::function<void()> m_writeElsewhere;
    bool m_commitAtEnd = true;
};
