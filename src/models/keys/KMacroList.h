#pragma once

#include "common/ListSignals.h"
#include "common/keys/KMacroItem.h"
#include "models/FileWork.h"
#include "models/keys/MacroDocument.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

// The events of the macro being recorded or edited on the macro page (key presses and releases, mouse
// buttons, delays, pointer positions), read from and written into the "list" of a macro file. Before it is
// saved the list is tidied: presses get their missing releases, stray releases and empty pointer events go,
// delays are merged. Each event has a change flag (inserted or edited since the file was read), one per event
// at all times.
//
// The macro page opens and saves its macro file through openFile() and saveFile(): the file is read and written on
// the pool, one after the other, and the result is handed back (fileOpened, fileSaved). initFromFile() and
// saveToFile() do the same at once, for the program's own logic.
//
// Threads: GUI thread only; the file work on the pool.
class KMacroList : public ListSignals
{
    Q_OBJECT
public:
    // Pointer events as the editor and the macro files write them.
    static constexpr int kPointerType = KMacroItem::kStoredPointerType;

    explicit KMacroList(QObject* parent = nullptr);

    // Type of the event at index, -1 outside the list.
    Q_INVOKABLE int getItemType(int index) const;
    // Replaces the event at index by one built from editor input; false outside the list.
    Q_INVOKABLE bool changedItemAt(int index, int type, int value1, int value2 = 0, bool isUp = false);
    Q_INVOKABLE void resetMacroList();

    int size() const { return m_items.size(); }
    QVector<KMacroItem> items() const { return m_items; }
    QVector<bool> changeFlags() const { return m_changed; }
    // Replaces the event at index without announcing it (the list model announces it); marks it changed.
    // False outside the list.
    bool setItem(int index, const KMacroItem& item);

    // An event from editor input: for a key the Qt key code and native scan code (stored as the HID usage
    // with the key's name), for a mouse button 1..3 (named); any other type as passed.
    static KMacroItem buildItem(int type, int value1, int value2, bool isUp);
    // The events with a release appended for every press that no later release ends (a held key).
    static QVector<KMacroItem> completed(QVector<KMacroItem> events);
    // Tidies events before saving and keeps flags in step (one per event): missing releases appended,
    // releases that no press precedes and empty pointer presses removed, leading and trailing delays
    // removed, runs of delays merged (at most 99999). False when the list is or becomes empty.
    static bool tidy(QVector<KMacroItem>& events, QVector<bool>& flags);

signals:
    // Rows whose change flag changed, the events staying the same.
    void flagsChanged(int first, int last);
    // openFile() has shown the file at path (its events, unless the list was changed meanwhile, and its play
    // settings).
    void fileOpened(QString path);
    // saveFile() wrote the file at path (ok), or told the user why not; current: nothing changed the list since.
    void fileSaved(QString path, bool ok, bool current);

public slots:
    // Inserts an event at index (-1: at the end, else 0..size()); false, with a tip, when the list with its
    // pending releases would exceed the device's macro length, and false for an index outside the list.
    bool insertItemAt(int type, int value1, int value2 = 0, bool isUp = false, int index = -1);
    void deleteItemAt(int index);
    void clearItems();
    // Reads the events of the macro file. A file that cannot be read or parsed leaves the list empty and the
    // user is told which file and why; the file is left as it is.
    void initFromFile(QString path);
    // Tidies the events and writes them as the "list" of the macro file, keeping its other keys. A file that
    // is missing, empty, unreadable or damaged gets nothing; false, with a tip that names the file and the
    // reason, when nothing was written.
    bool saveToFile(QString path);
    // What initFromFile() does, and the same for the play settings of the macro page (HMacroType), with the file
    // read on the pool: shown once read, unless another file was asked for since.
    void openFile(QString path);
    // What saveToFile() does, together with the play settings of the macro page (HMacroType), in one write on the
    // pool (a file that is missing or empty is written anew, as the play settings' save did). The events are
    // tidied at once; fileSaved follows.
    void saveFile(QString path);

public:
    // Why a macro file could not be read, for the user: the result of readMacroDocument and its parser text.
    static QString readFailureText(int result, const QString& errorText);
    // Tells the user (and the log) that the macro file at path was not read or written, and why.
    static void tellMacroFailure(const QString& path, const QString& what, const QString& reason);

private:
    static int maxLength();
    // Shows the events of a file as read (initFromFile, openFile).
    void showRead(const QString& path, const MacroFileRead& read);
    // Tidies the shown events (the list is reset when that changed them) and gives them as the file's "list".
    QJsonArray tidiedEvents();
    // Tells the user (and the log) that a save left the file as it is, since the file as read did not take it.
    void tellSaveRefused(const QString& path, int read, const QString& error);
    // Every change of the events goes through here: an open still on its way then leaves them as they are.
    void edited() { ++m_revision; }

    QVector<KMacroItem> m_items;
    QVector<bool> m_changed;
    QJsonObject m_document; // the macro document read by the last save
    FileWork m_files;
    quint64 m_revision = 0;    // changes of the events so far
    quint64 m_openAsked = 0;   // opens asked for so far
};
