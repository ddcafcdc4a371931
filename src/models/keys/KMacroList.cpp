/*
 * Keeps the macro page's events and a parallel vector of change flags, builds events from editor
 * input, tidies them for saving, and reads and writes the "list" of a macro file. Every change
 * first calls edited(), which raises the revision, and is wrapped in the pre/post signals of
 * ListSignals so that list models follow it. openFile() and saveFile() hand the file work to
 * m_files and compare the open counter and the revision in their callbacks, so a read never
 * replaces events edited after it was asked for. initFromFile() and saveToFile() do the same work
 * at once. Both kinds go through showRead() and tidiedEvents(), which may reset the whole list.
 */
#include "models/keys/KMacroList.h"

#include "common/AppServices.h"
#include "models/device/KImageModel.h"
#include "models/keys/HMacroType.h"
#include "common/keys/KKey.h"
#include "models/keys/MacroDocument.h"
#include "common/keys/MacroPresses.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

// Key of the events array in the macro document; showRead(), saveFile() and saveToFile() all use
// it, so reading and writing stay on the same key.
const QLatin1String kListKey("list");

// Names mouse buttons 1..3; any other button gets an empty name. Used when an event is built and
// when a stored button event has no text.
QString buttonText(int button)
{
    switch (button) {
    case 1: return QStringLiteral("Mouse_Left");
    case 2: return QStringLiteral("Mouse_Mid");
    case 3: return QStringLiteral("Mouse_Right");
    default: return QString();
    }
}

// Every removal in tidy() goes through here, so that events and flags lose the same row and stay
// one flag per event.
void removeRow(QVector<KMacroItem>& events, QVector<bool>& flags, int row)
{
    events.remove(row);
    flags.remove(row);
}

bool isDelay(const KMacroItem& event)
{
    return event.type == KMacroItem::Delay;
}

} // namespace

KMacroList::KMacroList(QObject* parent)
    : ListSignals(parent)
{
}

// --- building events -------------------------------------------------------------------------------------

KMacroItem KMacroList::buildItem(int type, int value1, int value2, bool isUp)
{
    // For a keyboard key, value1 becomes the HID usage worked out from the Qt key code together
    // with value2, and the text is the Qt key's name. value2 is kept as given. Delays, pointer
    // events and other types are stored unchanged and without text.
    switch (type) {
    case KMacroItem::KeyboardKey:
        return KMacroItem(type, qtKeyToHidUsage(value1, value2), value2, isUp, qtKeyToText(value1));
    case KMacroItem::MouseButton:
        return KMacroItem(type, value1, value2, isUp, buttonText(value1));
    default:
        return KMacroItem(type, value1, value2, isUp, QString());
    }
}

// The events are taken by value, so the caller's list is untouched. The stray rows that
// pairMacroPresses returns are not used here.
QVector<KMacroItem> KMacroList::completed(QVector<KMacroItem> events)
{
    pairMacroPresses(events);
    return events;
}

bool KMacroList::tidy(QVector<KMacroItem>& events, QVector<bool>& flags)
{
    // Flags are sized to the events before the early return, so even an empty list leaves one flag
    // per event.
    flags.resize(events.size());
    if (events.isEmpty()) {
        qWarning() << "[Error] macro is empty!!";
        return false;
    }
    // Rows from this count onward are the releases appended by pairMacroPresses; rows below it are
    // the events as given.
    const int original = events.size();
    // The returned rows are indices before any removal, which is why all removals below are
    // gathered first and done together.
    const QList<int> stray = pairMacroPresses(events);
    // The releases appended count as changes: the editor marks them.
    flags.resize(events.size());
    for (int row = original; row < events.size(); ++row)
        flags[row] = true;

    QSet<int> remove;
    // Only the events as given are checked for empty pointer presses, never the appended releases.
    // A pointer press with both values 0 goes.
    for (int row = 0; row < original; ++row) {
        const KMacroItem& event = events.at(row);
        if (!event.isUp && event.type == kPointerType && event.value1 == 0 && event.value2 == 0)
            remove.insert(row);
    }
    for (int row : stray)
        remove.insert(row);
    // The set makes a row that is both stray and an empty pointer press be removed once. Rows go
    // in descending order so that a removal never shifts the rows still to come: removing 2 first
    // would move row 5 to 4.
    QList<int> rows = remove.values();
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        removeRow(events, flags, row);

    // Leading and trailing delays are dropped one by one until a non-delay is reached. A list of
    // only delays ends empty.
    while (!events.isEmpty() && isDelay(events.constFirst()))
        removeRow(events, flags, 0);
    while (!events.isEmpty() && isDelay(events.constLast()))
        removeRow(events, flags, events.size() - 1);

    // Each delay absorbs the delays right after it, and the merged row is flagged when any
    // absorbed row was. For example 50, 70, 30 become one delay of 150. The sum is qint64 so that
    // long runs cannot overflow int, and it is then clamped to 0..kMaxDelay: 60000 + 60000 is
    // stored as kMaxDelay.
    for (int row = 0; row < events.size(); ++row) {
        if (!isDelay(events.at(row)))
            continue;
        qint64 sum = events.at(row).value1;
        while (row + 1 < events.size() && isDelay(events.at(row + 1))) {
            sum += events.at(row + 1).value1;
            flags[row] = flags.at(row) || flags.at(row + 1);
            removeRow(events, flags, row + 1);
        }
        events[row].value1 = int(qBound<qint64>(0, sum, KMacroItem::kMaxDelay));
    }
    // False when removals emptied the list, for example when it held only delays and stray
    // releases.
    return !events.isEmpty();
}

// --- list changes ----------------------------------------------------------------------------------------

int KMacroList::maxLength()
{
    // 0 without an image model, which insertItemAt() reads as no limit.
    const KImageModel* image = AppServices::instance()->getImageModel();
    return image ? image->maxMacroLength() : 0;
}

bool KMacroList::insertItemAt(int type, int value1, int value2, bool isUp, int index)
{
    // -1 appends; an index equal to size() also appends.
    if (index != -1 && (index < 0 || index > m_items.size())) {
        qDebug() << "[Error] macro list: no row" << index;
        return false;
    }
    // The pending releases will be written too, so they count. A layout without a length sets no limit.
    const int limit = maxLength();
    // The list is measured with its pending releases: with a limit of 10, eight events with two
    // keys still held complete to 10 and the insert is refused.
    if (limit > 0 && completed(m_items).size() >= limit) {
        AppServices::instance()->showTips(AppServices::TipFail, tr("Recording reaches the maximum length"));
        return false;
    }
    const int row = index == -1 ? m_items.size() : index;
    // The revision rises before the change, so an open still under way leaves the list alone.
    edited();
    emit preItemInserted(row);
    m_items.insert(row, buildItem(type, value1, value2, isUp));
    // A new event is inserted with its flag at the same row and counts as changed.
    m_changed.insert(row, true);
    emit postItemInserted();
    return true;
}

bool KMacroList::changedItemAt(int index, int type, int value1, int value2, bool isUp)
{
    if (index < 0 || index >= m_items.size())
        return false;
    edited();
    // A replaced event resets the whole model rather than announcing one row.
    emit preResetItems();
    m_items[index] = buildItem(type, value1, value2, isUp);
    m_changed[index] = true;
    emit postResetItems();
    return true;
}

bool KMacroList::setItem(int index, const KMacroItem& item)
{
    if (index < 0 || index >= m_items.size())
        return false;
    edited();
    // No signal is sent here; KMacroModel::setData() sends dataChanged itself.
    m_items[index] = item;
    m_changed[index] = true;
    return true;
}

void KMacroList::deleteItemAt(int index)
{
    // An index outside the list is ignored without a message.
    if (index < 0 || index >= m_items.size())
        return;
    edited();
    emit preItemDeleted(index);
    m_items.remove(index);
    m_changed.remove(index);
    emit postItemDeleted();
}

void KMacroList::clearItems()
{
    // The revision rises even when the list is already empty, so an open still under way will not
    // show its events, though it still shows the play settings and emits fileOpened.
    edited();
    emit preResetItems();
    m_items.clear();
    m_changed.clear();
    emit postResetItems();
}

void KMacroList::resetMacroList()
{
    clearItems();
}

int KMacroList::getItemType(int index) const
{
    // -1 for any index outside 0..size()-1.
    return index >= 0 && index < m_items.size() ? m_items.at(index).type : -1;
}

// --- the macro file --------------------------------------------------------------------------------------

QString KMacroList::readFailureText(int result, const QString& errorText)
{
    // Ok gives an empty text. Only a damaged file puts the parser's text into the message.
    switch (MacroReadResult(result)) {
    case MacroReadResult::Missing: return tr("the file is missing");
    case MacroReadResult::Unreadable: return tr("the file cannot be opened");
    case MacroReadResult::Empty: return tr("the file is empty");
    case MacroReadResult::Unparsable: return tr("the file is damaged (%1)").arg(errorText);
    case MacroReadResult::Ok: break;
    }
    return QString();
}

void KMacroList::tellMacroFailure(const QString& path, const QString& what, const QString& reason)
{
    // The log gets the full path; the tip names only the file's complete base name, so
    // "/m/fast.run.json" is shown as "fast.run".
    qWarning().noquote() << "[Error] macro file" << what << path << reason;
    AppServices::instance()->showTips(AppServices::TipFail,
                                      what + QLatin1Char(' ') + QFileInfo(path).completeBaseName()
                                          + QLatin1String(": ") + reason);
}

void KMacroList::initFromFile(QString path)
{
    // The file is read at once, on the calling thread.
    showRead(path, readMacroFile(path));
}

void KMacroList::showRead(const QString& path, const MacroFileRead& read)
{
    switch (read.result) {
    case MacroReadResult::Missing:
    case MacroReadResult::Unreadable:
    case MacroReadResult::Unparsable:
        // Shown empty, and said why: the file stays as it is (a save refuses it too).
        clearItems();
        qWarning() << "[Error] open macro json error";
        tellMacroFailure(path, tr("This macro cannot be read:"), readFailureText(int(read.result), read.error));
        return;
    // An empty file shows an empty list without telling the user.
    case MacroReadResult::Empty:
        clearItems();
        return;
    case MacroReadResult::Ok:
        break;
    }
    QVector<KMacroItem> events;
    // A missing or non-array "list" gives an empty array, and so no events.
    for (const QJsonValue& value : read.document.value(kListKey).toArray()) {
        // An entry that is no event is not one, and would be saved back as a key event if it were kept.
        if (!value.isObject())
            continue;
        // The type as stored: pointer events stay 4, so that they are written back as they were read.
        const QJsonObject object = value.toObject();
        KMacroItem event = KMacroItem::fromJson(object);
        event.type = object.value(QLatin1String("type")).toInt();
        // Button events stored without a name get one again, so the editor can show them.
        if (event.type == KMacroItem::MouseButton && event.text.isEmpty())
            event.text = buttonText(event.value1);
        events.append(event);
    }
    // Raising the revision here keeps an open that is still under way and was asked for earlier
    // from showing its own read afterwards.
    edited();
    if (events == m_items) {
        // The events shown already (the file just saved, read again): only their change marks go, and the
        // editor's rows stay as they are made.
        int first = -1;
        int last = -1;
        // Only the flags go back to false. The range from the first to the last cleared row is
        // sent, rows in between included, so with flags at rows 2 and 5 flagsChanged(2, 5) is
        // emitted.
        for (int row = 0; row < m_changed.size(); ++row) {
            if (!m_changed.at(row))
                continue;
            m_changed[row] = false;
            first = first < 0 ? row : first;
            last = row;
        }
        if (first >= 0)
            emit flagsChanged(first, last);
    } else {
        emit preResetItems();
        m_items = events;
        // A new list starts with every flag false.
        m_changed = QVector<bool>(m_items.size(), false);
        emit postResetItems();
    }
    qInfo() << "[INFO] refresh list";
}

void KMacroList::openFile(QString path)
{
    // Each open takes a new number; a callback whose number is no longer the latest returns
    // without doing anything, so only the last open asked for is shown.
    const quint64 asked = ++m_openAsked;
    // If the events changed since this point, the read events are not shown, but the play settings
    // still are and fileOpened is still emitted.
    const quint64 revision = m_revision;
    m_files.run([path] { return readMacroFile(path); },
                [this, path, asked, revision](const MacroFileRead& read) {
                    if (asked != m_openAsked)
                        return;
                    // Events recorded or edited since the open was asked for are the user's: they stay.
                    if (revision == m_revision)
                        showRead(path, read);
                    if (HMacroType* settings = AppServices::instance()->getMacroType())
                        settings->showRead(read);
                    emit fileOpened(path);
                });
}

QJsonArray KMacroList::tidiedEvents()
{
    // tidy() works on copies. The list is replaced, with its revision raised, only when tidying
    // changed the events or the flags, so the saved list and the shown list match.
    QVector<KMacroItem> events = m_items;
    QVector<bool> flags = m_changed;
    // The return value is not used: a list that becomes empty is saved as an empty array.
    tidy(events, flags);
    if (events != m_items || flags != m_changed) {
        edited();
        emit preResetItems();
        m_items = events;
        m_changed = flags;
        emit postResetItems();
    }
    QJsonArray list;
    for (const KMacroItem& event : qAsConst(m_items))
        list.append(event.toJson());
    return list;
}

void KMacroList::tellSaveRefused(const QString& path, int read, const QString& error)
{
    // Only the log line differs by result; the user's tip is built the same way in every case.
    if (MacroReadResult(read) == MacroReadResult::Unparsable)
        qWarning().noquote() << "open error!" << error;
    else
        qWarning() << "[Error] 1.write macro json error";
    tellMacroFailure(path, tr("This macro could not be saved:"), readFailureText(read, error));
}

void KMacroList::saveFile(QString path)
{
    // The events are tidied on the calling thread before the write, so the editor shows the tidied
    // list at once.
    const QJsonArray list = tidiedEvents();
    QJsonObject keys;
    // Without HMacroType the file gets only the list. A "list" in the play settings' keys is
    // overwritten by the events.
    if (HMacroType* settings = AppServices::instance()->getMacroType())
        keys = settings->fileKeys();
    keys.insert(kListKey, list);
    // Compared in the callback, so fileSaved reports whether the events changed while the write
    // was under way.
    const quint64 revision = m_revision;
    m_files.run([path, keys] { return updateMacroFile(path, keys); },
                [this, path, revision](const MacroFileWrite& write) {
                    // Only an unreadable or damaged file is refused; a missing or empty one goes
                    // on to be written.
                    if (write.read == MacroReadResult::Unreadable || write.read == MacroReadResult::Unparsable) {
                        tellSaveRefused(path, int(write.read), write.error);
                        emit fileSaved(path, false, revision == m_revision);
                        return;
                    }
                    if (!write.written) {
                        qWarning() << "[Error] 1.write macro json error";
                        tellMacroFailure(path, tr("This macro could not be saved:"), write.reason);
                        emit fileSaved(path, false, revision == m_revision);
                        return;
                    }
                    qInfo() << "[INFO]  1.save file successful!";
                    emit fileSaved(path, true, revision == m_revision);
                });
}

bool KMacroList::saveToFile(QString path)
{
    QJsonObject document;
    QString error;
    const MacroReadResult read = readMacroDocument(path, &document, &error);
    // Unlike saveFile(), a missing or empty file is refused here too.
    if (read != MacroReadResult::Ok) {
        // Only a macro file that exists with its play settings takes the events; a damaged one is kept.
        tellSaveRefused(path, int(read), error);
        return false;
    }
    // Every other key of the file as read is kept, and only "list" is replaced.
    m_document = document;
    m_document.insert(kListKey, tidiedEvents());
    QString reason;
    if (!writeMacroDocument(path, m_document, &reason)) {
        qWarning() << "[Error] 1.write macro json error";
        tellMacroFailure(path, tr("This macro could not be saved:"), reason);
        return false;
    }
    qInfo() << "[INFO]  1.save file successful!";
    return true;
}
