#include "online/FolderSwap.h"

#include "common/WholeFile.h"
#include "profiles/FileHelpers.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace FolderSwap {
namespace {

// A journal is a few lines per folder; anything larger is not one of ours.
constexpr qint64 kMaxJournalBytes = 64 * 1024;
// The random part of the names beside a target.
constexpr int kLeftoverSuffix = 6;

struct Entry {
    QString target;
    QString replacement;
    // Where the target is moved while its replacement takes its place; never there before the swap.
    QString aside;
    // Whether the target was there when the swap began (a missing folder is only moved in).
    bool had = false;
};

QMutex& hookMutex()
{
    static QMutex mutex;
    return mutex;
}

StepHook& hook()
{
    static StepHook stepHook;
    return stepHook;
}

// False when the test's hook ends the swap here.
bool goOn(Step step, int index)
{
    StepHook current;
    {
        QMutexLocker lock(&hookMutex());
        current = hook();
    }
    return !current || current(step, index);
}

bool exists(const QString& path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

bool move(const QString& from, const QString& to, QString* why)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (why)
        *why = QStringLiteral("%1 cannot be moved: %2").arg(from, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

QString asideOf(const QString& target)
{
    return besideName(target, QStringLiteral("old"));
}

bool writeJournal(const QString& path, const QList<Entry>& entries, bool done, QString* why)
{
    QJsonArray moves;
    for (const Entry& entry : entries) {
        moves.append(QJsonObject{{QStringLiteral("target"), entry.target},
                                 {QStringLiteral("replacement"), entry.replacement},
                                 {QStringLiteral("aside"), entry.aside},
                                 {QStringLiteral("had"), entry.had}});
    }
    const QByteArray text =
        QJsonDocument(QJsonObject{{QStringLiteral("done"), done}, {QStringLiteral("moves"), moves}}).toJson();
    QSaveFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly) || !WholeFile::write(file, text, &reason) || !WholeFile::commit(file, &reason)) {
        if (why)
            *why = QStringLiteral("%1 cannot be written: %2").arg(path, reason.isEmpty() ? file.errorString() : reason);
        return false;
    }
    return true;
}

// The journal's moves, each folder below root; false for a journal that is not whole or names anything else.
bool readJournal(const QString& path, const QString& root, QList<Entry>* entries, bool* done)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxJournalBytes)
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(kMaxJournalBytes), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject journal = document.object();
    if (!journal.value(QStringLiteral("done")).isBool() || !journal.value(QStringLiteral("moves")).isArray())
        return false;
    *done = journal.value(QStringLiteral("done")).toBool();
    for (const QJsonValue& value : journal.value(QStringLiteral("moves")).toArray()) {
        const QJsonObject move = value.toObject();
        Entry entry;
        entry.target = move.value(QStringLiteral("target")).toString();
        entry.replacement = move.value(QStringLiteral("replacement")).toString();
        entry.aside = move.value(QStringLiteral("aside")).toString();
        entry.had = move.value(QStringLiteral("had")).toBool();
        for (const QString& folder : {entry.target, entry.replacement, entry.aside}) {
            if (!isInsideFolder(folder, root))
                return false;
        }
        entries->append(entry);
    }
    return true;
}

// Puts entry's target back as it was before the swap; its replacement goes back to its own name (and is removed
// later with the others).
bool undo(const Entry& entry, QString* why)
{
    const bool movedAside = entry.had && exists(entry.aside);
    if (entry.had && !movedAside)
        return true; // the target was never moved
    // What stands in the target's place now is the replacement.
    if (exists(entry.target)) {
        if (exists(entry.replacement)) {
            const QFileInfo target(entry.target);
            if (target.isSymLink() ? !QFile::remove(entry.target) : !QDir(entry.target).removeRecursively()) {
                if (why)
                    *why = QStringLiteral("%1 cannot be removed").arg(entry.target);
                return false;
            }
        } else if (!move(entry.target, entry.replacement, why)) {
            return false;
        }
    }
    return !movedAside || move(entry.aside, entry.target, why);
}

// False (and the log says which) when the folder is still there.
bool removeFolder(const QString& path)
{
    // A link goes as a link: what it leads to is not the restore's.
    const QFileInfo info(path);
    const bool removed = info.isSymLink() ? QFile::remove(path) : !info.exists() || QDir(path).removeRecursively();
    if (!removed)
        qDebug().noquote() << "[Error] a folder of a restore could not be removed:" << path;
    return removed;
}

} // namespace

QString besideName(const QString& target, const QString& tag)
{
    const QFileInfo info(target);
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (;;) {
        QString suffix;
        for (int i = 0; i < kLeftoverSuffix; ++i)
            suffix += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof(kChars) - 1))]);
        const QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('-') + tag
            + QLatin1Char('-') + suffix;
        if (!exists(name))
            return name;
    }
}

void removeLeftovers(const QString& parent, const QStringList& tags)
{
    const QDir folder(parent);
    const QRegularExpression named(QStringLiteral("^\\..+-(%1)-[A-Za-z0-9]{%2}$")
                                       .arg(tags.join(QLatin1Char('|')))
                                       .arg(kLeftoverSuffix));
    const QStringList found =
        folder.entryList({QStringLiteral(".*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : found) {
        if (!named.match(name).hasMatch())
            continue;
        qDebug().noquote() << "[Info] removing what an interrupted restore left:" << folder.absoluteFilePath(name);
        removeFolder(folder.absoluteFilePath(name));
    }
}

void setStepHook(StepHook stepHook)
{
    QMutexLocker lock(&hookMutex());
    hook() = std::move(stepHook);
}

bool swap(const QString& journal, const QString& root, const QList<Move>& moves, QString* why)
{
    QList<Entry> entries;
    for (const Move& move : moves) {
        Entry entry;
        entry.target = QFileInfo(move.target).absoluteFilePath();
        entry.replacement = QFileInfo(move.replacement).absoluteFilePath();
        entry.had = exists(entry.target);
        entry.aside = asideOf(entry.target);
        if (!isInsideFolder(entry.target, root) || !isInsideFolder(entry.replacement, root)
            || !QFileInfo(entry.replacement).isDir()) {
            if (why)
                *why = QStringLiteral("%1 cannot take the place of %2").arg(entry.replacement, entry.target);
            return false;
        }
        entries.append(entry);
    }
    if (!writeJournal(journal, entries, false, why))
        return false;
    if (!goOn(Step::JournalWritten, -1))
        return false;
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries.at(i);
        QString reason;
        bool moved = !entry.had || move(entry.target, entry.aside, &reason);
        if (moved && !goOn(Step::MovedAside, i))
            return false;
        moved = moved && move(entry.replacement, entry.target, &reason);
        if (moved && !goOn(Step::MovedIn, i))
            return false;
        if (!moved) {
            // Everything back as it was, this move's half included.
            for (int back = i; back >= 0; --back)
                undo(entries.at(back), nullptr);
            QFile::remove(journal);
            if (why)
                *why = reason;
            return false;
        }
    }
    // From here on the swap stands, whatever happens to the old folders.
    if (!writeJournal(journal, entries, true, why)) {
        for (int back = entries.size() - 1; back >= 0; --back)
            undo(entries.at(back), nullptr);
        QFile::remove(journal);
        return false;
    }
    if (!goOn(Step::Done, -1))
        return true;
    for (const Entry& entry : qAsConst(entries))
        removeFolder(entry.aside);
    QFile::remove(journal);
    return true;
}

Recovery recover(const QString& journal, const QString& root)
{
    if (!QFileInfo::exists(journal))
        return Recovery::None;
    QList<Entry> entries;
    bool done = false;
    if (!readJournal(journal, root, &entries, &done)) {
        qDebug().noquote() << "[Error] the journal of an interrupted restore cannot be used, nothing was changed:"
                           << journal;
        return Recovery::Refused;
    }
    if (done) {
        bool removed = true;
        for (const Entry& entry : qAsConst(entries))
            removed = removeFolder(entry.aside) && removed;
        // A journal left here (it could not be removed either) only has the next start try the removals again.
        QFile::remove(journal);
        qDebug().noquote() << (removed ? "[Info] an interrupted restore had ended: its old folders were removed"
                                       : "[Info] an interrupted restore had ended: the old folders named above "
                                         "could not be removed");
        return Recovery::Completed;
    }
    for (int back = entries.size() - 1; back >= 0; --back) {
        QString why;
        if (!undo(entries.at(back), &why)) {
            // The journal stays: the next start tries again.
            qDebug().noquote() << "[Error] an interrupted restore could not be undone:" << why;
            return Recovery::Refused;
        }
    }
    for (const Entry& entry : qAsConst(entries))
        removeFolder(entry.replacement);
    QFile::remove(journal);
    qDebug().noquote() << "[Info] an interrupted restore was undone: the folders hold what they held before it";
    return Recovery::RolledBack;
}

} // namespace FolderSwap
