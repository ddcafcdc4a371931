/*
 * Keeps the macro library listing for the keys page: the entries of one folder or of a whole
 * folder tree. Each entry holds its display text (the file name without its last suffix), a folder
 * flag, a selection flag and the file name it came from. The selection is held separately as
 * cleaned paths in m_selected, and each entry's isSelect mirrors it; renames and deletes carry
 * those paths along. Every list change is bracketed by the pre/post signals (one row inserted or
 * deleted, or a whole reset) so that a list model can follow it. Listing, selecting and renaming
 * accept only paths within ProgramFolders::macroRoot.
 */
#include "models/keys/HMacroName.h"

#include "common/AppServices.h"
#include "common/ListChanges.h"
#include "common/ProgramFolders.h"
#include "models/device/KImageModel.h"
#include "models/keys/HMacroType.h"
#include "profiles/FileHelpers.h"
#include "profiles/KConfigFileController.h"
#include "profiles/ProfileNames.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QLatin1String kMacroSuffix(".json");

// Devices whose layout says this or more take several macros on the left key.
constexpr int kMultiMacroLeftKey = 3;

QString withoutSuffix(const QString& name)
{
    // Cuts at the last dot: "a.b.json" gives "a.b", "notes" stays as it is, and ".json" gives an
    // empty text.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// Whether path is the entry at entryPath, or (for a folder) lies below it.
bool isAtOrBelow(const QString& path, const QString& entryPath, bool isDir)
{
    // The appended slash keeps "/m/ab.json" from counting as below the folder "/m/a".
    return path == entryPath || (isDir && path.startsWith(entryPath + QLatin1Char('/')));
}

QFileInfoList listing(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::DirsFirst);
}

} // namespace

HMacroName::HMacroName(QObject* parent)
    : ListSignals(parent)
{
}

// --- paths -----------------------------------------------------------------------------------------------

QString HMacroName::pathOf(const QString& folder, const QString& fileName) const
{
    // Entries of a listed tree carry their whole path.
    if (QDir::isAbsolutePath(fileName))
        return QDir::cleanPath(fileName);
    return QDir::cleanPath(folder + QLatin1Char('/') + fileName);
}

QString HMacroName::pathOf(const HMacroNameItem& item) const
{
    // An entry with an empty fileName is located by its display text inside the shown folder.
    return pathOf(m_folder, item.fileName.isEmpty() ? item.text : item.fileName);
}

void HMacroName::markSelection()
{
    // Folders are never marked, even when a selected path equals theirs.
    for (HMacroNameItem& item : m_items)
        item.isSelect = !item.isDir && m_selected.contains(pathOf(item));
}

// --- lookups ---------------------------------------------------------------------------------------------

int HMacroName::getItemIndex(QString text) const
{
    // Only the last path segment is compared, and against display texts; no match returns 0, the
    // same as the first row.
    const QString name = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).text == name)
            return row;
    }
    return 0;
}

int HMacroName::getItemValue() const
{
    return m_items.size();
}

QString HMacroName::getItemText(int index) const
{
    // An index one past the end answers for the last entry: with 3 entries, index 3 gives entry
    // 2's text.
    if (index == m_items.size() && !m_items.isEmpty())
        return m_items.constLast().text;
    if (index < 0 || index >= m_items.size())
        return QString();
    return m_items.at(index).text;
}

bool HMacroName::getItemSelect(int index) const
{
    if (index == m_items.size() && !m_items.isEmpty())
        return m_items.constLast().isSelect;
    if (index < 0 || index >= m_items.size())
        return false;
    return m_items.at(index).isSelect;
}

bool HMacroName::fileIsFolder(int index) const
{
    return index >= 0 && index < m_items.size() && m_items.at(index).isDir;
}

bool HMacroName::isFolderHaveSomeFile(QString text) const
{
    for (const HMacroNameItem& item : m_items) {
        if (item.text == text)
            return true;
    }
    return false;
}

// --- list changes ----------------------------------------------------------------------------------------

bool HMacroName::insertItemAt(QString text, int index, bool isDir, bool isSelect, bool isText)
{
    // At kMaxItems entries nothing is inserted, and false tells the caller.
    if (m_items.size() >= kMaxItems)
        return false;
    if (index != -1 && (index < 0 || index > m_items.size())) {
        qDebug() << "[Error] macro list: no row" << index;
        return false;
    }
    // -1 appends; any other index must lie within 0..size, where size also appends.
    const int row = index == -1 ? m_items.size() : index;
    emit preItemInserted(row);
    // The given text is kept as fileName while the display text loses its suffix, so "x.json"
    // shows as "x".
    m_items.insert(row, HMacroNameItem{withoutSuffix(text), isDir, isSelect, isText, text});
    emit postItemInserted();
    return true;
}

void HMacroName::deleteItemAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // A macro that is gone, or lay in a folder that is gone, can no longer be assigned.
    const HMacroNameItem& item = m_items.at(index);
    const QString path = pathOf(item);
    const bool isDir = item.isDir;
    // The selection is pruned before the row goes, because the path is built from the entry being
    // removed; deleting folder "/m/a" also drops "/m/a/x.json".
    m_selected.erase(std::remove_if(m_selected.begin(), m_selected.end(),
                                    [&](const QString& selected) { return isAtOrBelow(selected, path, isDir); }),
                     m_selected.end());
    emit preItemDeleted(index);
    m_items.remove(index);
    emit postItemDeleted();
}

bool HMacroName::changedItemAt(int index, QString text, bool isDir)
{
    if (index < 0 || index >= m_items.size())
        return false;
    emit preResetItems();
    // The replaced entry is unselected, and a file gets the macro suffix: "abc" becomes fileName
    // "abc.json".
    m_items[index] = HMacroNameItem{text, isDir, false, true, isDir ? text : text + kMacroSuffix};
    emit postResetItems();
    return true;
}

void HMacroName::initFromFile(QString path, bool reset)
{
    const QString root = ProgramFolders::macroRoot();
    if (path.isEmpty())
        path = root;
    const QDir folder(path);
    // Only the macro folder and what lies below it, also when a link inside it points elsewhere.
    if (!folder.exists() || !isFolderOrInside(folder.absolutePath(), root))
        return;

    const QFileInfoList entries = listing(folder.absolutePath());
    QVector<HMacroNameItem> next;
    for (const QFileInfo& entry : entries) {
        if (entry.isDir())
            next.append(HMacroNameItem{entry.fileName(), true, false, false, entry.fileName()});
        else
            next.append(HMacroNameItem{withoutSuffix(entry.fileName()), false, false, true, entry.fileName()});
    }
    const QString listed = QDir::cleanPath(folder.absolutePath());
    // A different folder replaces the list in one reset. With reset set, the fresh entries keep
    // isSelect false, so no mark is shown even though m_selected is kept.
    if (listed != m_folder) {
        emit preResetItems();
        m_folder = listed;
        m_items = next;
        if (!reset)
            markSelection();
        emit postResetItems();
        return;
    }
    // The folder shown, read again (the page shown again, an entry made or renamed): only what changed changes.
    if (!reset) {
        for (HMacroNameItem& item : next)
            item.isSelect = !item.isDir && m_selected.contains(pathOf(item));
    }
    // Old and new entries are matched by their fileName.
    applyListChanges(this, m_items, next, [](const HMacroNameItem& item) { return item.fileName; });
}

void HMacroName::ergodicFolder(QString path)
{
    if (path.isEmpty())
        return;
    const QDir folder(path);
    if (!folder.exists() || !isFolderOrInside(folder.absolutePath(), ProgramFolders::macroRoot()))
        return;
    // The tree is appended to the entries already held: m_items is not cleared here, and m_folder
    // stays as it was.
    emit preResetItems();
    QStringList visited;
    appendTree(folder.absolutePath(), visited);
    emit postResetItems();
}

void HMacroName::appendTree(const QString& folder, QStringList& visited)
{
    // A folder reached twice (through a link, or a link back up the tree) is listed once and never entered
    // again, so the walk ends.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so such a folder is skipped.
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited << canonical;
    for (const QFileInfo& entry : listing(folder)) {
        const QString path = QDir::cleanPath(entry.absoluteFilePath());
        if (entry.isDir()) {
            // Depth first: each folder's entry is followed directly by its contents, before its
            // next sibling.
            m_items.append(HMacroNameItem{entry.fileName(), true, false, false, path});
            if (!entry.isSymLink())
                appendTree(path, visited);
        } else {
            m_items.append(HMacroNameItem{withoutSuffix(entry.fileName()), false, false, true, path});
        }
    }
}

// --- selection -------------------------------------------------------------------------------------------

int HMacroName::selectMacroItem(int index, QString path, int key)
{
    if (index < 0 || index >= m_items.size())
        return -1;
    // Cleaned first, so the stored path compares equal to the paths pathOf builds and to those
    // that followRename rewrites.
    path = QDir::cleanPath(path);
    // The key model reads and sends what is selected: only files of the library.
    if (!isInsideFolder(path, ProgramFolders::macroRoot())) {
        qDebug() << "[Error] select macro: not in the macro folder:" << path;
        return -1;
    }
    const KImageModel* image = AppServices::instance()->getImageModel();
    // Several macros are kept only for key 0 when the image model's leftKeyMacro() is at least 3;
    // otherwise there is one selection.
    const bool multi = key == 0 && image && image->leftKeyMacro() >= kMultiMacroLeftKey;

    emit preResetItems();
    // Single mode replaces the whole selection with this path; multi mode toggles it.
    if (!multi) {
        for (HMacroNameItem& item : m_items)
            item.isSelect = false;
        m_selected = QStringList{path};
        m_items[index].isSelect = true;
    } else if (m_selected.contains(path)) {
        m_selected.removeAll(path);
        m_items[index].isSelect = false;
    } else if (m_selected.size() >= kMaxSelected) {
        emit postResetItems();
        return -1;
    } else {
        m_selected.append(path);
        m_items[index].isSelect = true;
    }
    emit postResetItems();
    return index;
}

bool HMacroName::resetMacroItem()
{
    m_selected.clear();
    // The selection is cleared even for an empty list; false only says that no entry needed
    // unmarking.
    if (m_items.isEmpty())
        return false;
    emit preResetItems();
    for (HMacroNameItem& item : m_items)
        item.isSelect = false;
    emit postResetItems();
    return true;
}

int HMacroName::getMacroItem() const
{
    return m_selected.size();
}

QVector<QString> HMacroName::getMultiMacro() const
{
    // Paths in the order they were selected.
    return QVector<QString>(m_selected.begin(), m_selected.end());
}

bool HMacroName::clearMultiMacro()
{
    // Only the stored paths are cleared: the entries keep their isSelect flags and nothing is
    // announced.
    m_selected.clear();
    return true;
}

// --- renaming --------------------------------------------------------------------------------------------

bool HMacroName::refuseRename(const QString& tip, const QString& folder)
{
    AppServices::instance()->showTips(AppServices::TipFail, tip);
    // Listing the folder again, with marks kept, restores what the page shows after a refused
    // edit; the false lets callers return this call directly.
    initFromFile(folder, false);
    return false;
}

bool HMacroName::renameMacroItem(int index, QString newName, QString beforeName, QString path, bool isSelect)
{
    if (index < 0 || index >= m_items.size())
        return false;
    const HMacroNameItem item = m_items.at(index);
    // Renaming to the current text succeeds without touching the file.
    if (item.text == newName)
        return true;
    const QString folder = QDir::cleanPath(path);
    if (newName.trimmed().isEmpty())
        return refuseRename(tr("Macro name cannot be empty"), folder);
    if (!isBareName(newName))
        return refuseRename(tr("Names cannot contain \"/\" or \"\\\" and cannot be \".\" or \"..\""), folder);
    // A name that begins with a dot makes a hidden file: the library would not list it again, nor a backup take it.
    if (newName.startsWith(QLatin1Char('.')))
        return refuseRename(tr("Names cannot begin with \".\""), folder);
    // A name longer than a file name can be (with the macro's suffix) is said to be so, not a failed rename.
    if (newName.toUtf8().size() > ProfileNames::kMaxNameBytes)
        return refuseRename(tr("The name is too long"), folder);
    // Compared with every entry shown, folders and files alike, so a macro cannot take the name of
    // a folder beside it.
    for (const HMacroNameItem& other : qAsConst(m_items)) {
        if (other.text == newName) {
            return refuseRename(other.isDir ? tr("Folder names cannot be the same")
                                            : tr("Macro names cannot be the same"),
                                folder);
        }
    }

    // Only an entry of a folder of the library, named by a bare name, is renamed, and only within its folder.
    const QString suffix = item.isDir ? QString() : QString(kMacroSuffix);
    // The old path uses the caller's beforeName and folder, not the entry's stored fileName; a
    // file gains the ".json" suffix, a folder none.
    const QString before = folder + QLatin1Char('/') + beforeName + suffix;
    KConfigFileController* files = AppServices::instance()->getConfigFileController();
    const bool placeOk = isBareName(beforeName) && isFolderOrInside(folder, ProgramFolders::macroRoot());
    // A failed check, or a missing or refusing controller, ends in the same "Rename failed" tip
    // and a re-listing.
    if (!placeOk || !files || !files->renameFile(before, newName + suffix)) {
        qDebug() << "[Error] rename macro failed:" << before << newName;
        return refuseRename(tr("Rename failed"), folder);
    }
    const QString after = folder + QLatin1Char('/') + newName + suffix;
    if (!item.isDir) {
        // The name inside the file follows the file's; a failure is logged and the file keeps its events.
        if (HMacroType* type = AppServices::instance()->getMacroType())
            type->saveFileName(after, newName);
        else
            HMacroType().saveFileName(after, newName);
    }
    // Selections are moved before the entry changes, so markSelection below finds them under the
    // new path.
    followRename(before, after, item.isDir);

    emit preResetItems();
    HMacroNameItem& renamed = m_items[index];
    renamed.text = newName;
    // A tree entry keeps an absolute fileName, now the new path; otherwise it becomes the new name
    // with its suffix.
    renamed.fileName = QDir::isAbsolutePath(renamed.fileName) ? after : newName + suffix;
    markSelection();
    emit postResetItems();
    if (isSelect)
        emit updateCurrentFile(newName);
    // Listeners get both paths cleaned, in the same form m_selected uses.
    emit entryRenamed(QDir::cleanPath(before), QDir::cleanPath(after));
    return true;
}

void HMacroName::followRename(const QString& before, const QString& after, bool isDir)
{
    const QString from = QDir::cleanPath(before);
    const QString to = QDir::cleanPath(after);
    for (QString& selected : m_selected) {
        if (isAtOrBelow(selected, from, isDir))
            selected = to + selected.mid(from.size());
    }
}

// --- folders ---------------------------------------------------------------------------------------------

QString HMacroName::getReturnPath(QString path) const
{
    const int last = path.lastIndexOf(QLatin1Char('/'));
    // Cuts the path at its second-to-last slash: "/r/a/b/" gives "/r/a" and "/r/a/b" gives "/r".
    const int before = last > 0 ? path.lastIndexOf(QLatin1Char('/'), last - 1) : -1;
    const QString parent = before < 0 ? QString() : path.left(before);
    // The page never climbs out of the library.
    const QString root = ProgramFolders::macroRoot();
    // An empty parent (as for "/x") or a parent outside the library gives the root.
    if (parent.isEmpty() || !isFolderOrInside(parent, root))
        return root;
    return parent;
}

QString HMacroName::getDirPath(QString path, int index) const
{
    QString result;
    const QString name = getItemText(index);
    if (!name.isEmpty() && isFolderOrInside(path, ProgramFolders::macroRoot())) {
        // The search stops at the first subfolder whose name equals the entry's text. The result
        // stays empty when that name is empty, the path lies outside the library, or nothing
        // matches.
        walkSubDirs(
            QDir(path),
            [&](const QDir& folder, bool& proceed) {
                if (folder.dirName() == name) {
                    result = folder.absolutePath();
                    proceed = false;
                }
            },
            true);
    }
    qDebug() << "dirPath:" << result;
    return result;
}
