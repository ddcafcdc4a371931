#pragma once

#include "common/ListSignals.h"
#include "models/FileWork.h"
#include "profiles/HConfigViewItem.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

// The list of the current device's profiles that the profile views show: a placeholder "*" first, then the
// default profile, then every other profile that has a picture, in file name order. Entries are the names
// of the files on disk. Renaming goes through the profile controller and changes the list only once the
// files carry the new name.
//
// The window reads the folder on the pool (readFolder): the answer is shown in a turn of its own, and only when it is
// the answer to the last read asked for and nothing changed the list since it was asked (an entry inserted, renamed
// or removed, the folder read at once); otherwise the folder is read again, after whatever was written meanwhile.
//
// Threads: GUI thread only, apart from readFolder's reads, which run on the pool (FileWork) and touch no member;
// the views' models follow the list through the pre/post signal pairs.
class HConfigView : public ListSignals
{
    Q_OBJECT
public:
    explicit HConfigView(QObject* parent = nullptr);

    static constexpr int kMaxItems = 50;

    QVector<HConfigViewItem> items() const { return mConfigItems; }
    // Replaces the entry at index when it differs; whether it changed.
    bool setItem(int index, const HConfigViewItem& item);
    // Whether a picture is at path: a file with content.
    bool pictureExists(QString path);
    // Writes a picture through a save file; empty data is refused and writes nothing.
    bool writePictureFile(QString path, QByteArray bytes);

    Q_INVOKABLE int getItemIndex();
    Q_INVOKABLE int getItemValue();
    Q_INVOKABLE bool changedItemAt(int index, QString text, bool isDir, QString image);
    // The entry's name; index == count gives the last entry, any other index outside the list "".
    Q_INVOKABLE QString getItemText(int index);
    Q_INVOKABLE bool fileIsFolder(int index);
    Q_INVOKABLE bool isFolderHaveSameFile(QString text);
    // Gives every listed profile without a picture the picture at picturePath; savePath ends with "/".
    Q_INVOKABLE bool savePicture(QString picturePath, QString savePath);
    Q_INVOKABLE bool savePicture(QString picturePath, QString savePath, QString configText);
    // Renames the profile configPath (its path without ".json") and its picture to newName and makes it the
    // current profile. A name that is empty, taken or not a file name, or a rename that fails, changes
    // nothing and is told to the user; the result says whether the profile now has the new name.
    Q_INVOKABLE bool setCurrentConfigName(QString configPath, QString newName, QString pic, int index);

signals:
    void getItemIndexAgain();
    void updateCurrentFileName(QString configName);
    // The entry at index changed in place (its picture), the list staying as it is.
    void itemChanged(int index);
    // A read asked for with readFolder has been shown (or found no folder).
    void folderRead();

public slots:
    // Inserts at index (-1: at the end) the name cut at its last "."; false when the list is full.
    bool insertItemAt(QString text, int index = -1, bool isDir = false,
                      QString image = QStringLiteral("qrc:/common/newUI/configPic1.png"));
    void deleteItemAt(int index);
    // Reads the list from the folder at path, or from the current device's profile folder when path is
    // empty. Without such a folder (or without a device) the list stays as it is.
    void initFromFile(QString path = QString());
    // Reads the same list as initFromFile, but on the pool: the list changes once the folder has been read, then
    // folderRead() is emitted, and getItemIndexAgain() too when announce is set. Without a folder to read (no
    // device) the list stays and the signals come at once.
    void readFolder(QString path = QString(), bool announce = false);
    // Makes sure the current device has its default profile.
    void deviceDataChanged();

public:
    // The entries of the profile folder at folder, in the list's order; none when it is not a folder. Touches no
    // member: runs on the pool.
    static bool readEntries(const QString& folder, QVector<HConfigViewItem>* entries);

private:
    // What the list was, for reads on their way: every change made to it on this thread counts one.
    void listChanged() { ++m_listVersion; }
    // Makes the list next with the fewest changes (applyListChanges): the views make again only the cards that
    // changed, not every card each time the profile page is shown.
    void showItems(const QString& folder, const QVector<HConfigViewItem>& next);

    QVector<HConfigViewItem> mConfigItems;
    QString mShownFolder; // the folder mConfigItems was last read from
    QVector<QString> mExistPicturePaths;
    QVector<int> mExistPictureIndexes;
    QVector<QString> mDefaultPictures;
    FileWork m_reads;
    quint64 m_listVersion = 0;
    quint64 m_lastRead = 0; // the number of the last read asked for
    bool m_announcePending = false;
};
