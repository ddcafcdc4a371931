#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Puts folders made beside their targets in the targets' places as one change: a crash at any moment leaves
// either every target as it was or every one replaced, never some of each. Before the first rename a journal
// (written whole, or not at all) names each target, the folder that replaces it and the name the old folder is
// moved to; then each target is moved aside and its replacement renamed into its place, and the journal is marked
// done before the old folders are removed. A journal found at the next start (recover()) is a swap that did not
// end: one not marked done is rolled back (every old folder back in its place, the replacements removed), one
// marked done only has its old folders removed. Every folder the journal names must lie below root: a journal
// that names anything else is left alone and changes nothing.
//
// Threads: any; one swap at a time per journal.
namespace FolderSwap {

struct Move {
    QString target;
    // A new folder beside target, on the same disk; gone (in target's place) once the swap succeeded.
    QString replacement;
};

// The places of a swap a test can stop at: after the journal was written, after the old folder of the move at
// index was moved aside, after its replacement took its place, after the journal was marked done.
enum class Step { JournalWritten, MovedAside, MovedIn, Done };

// Swaps every move; false (with *why the system's reason) when one of them cannot be carried out: what was
// done is undone, and the replacements are left for the caller to remove.
bool swap(const QString& journal, const QString& root, const QList<Move>& moves, QString* why);

enum class Recovery {
    None,        // no journal: nothing was left half done
    RolledBack,  // a swap that had not ended: every target holds what it held before it
    Completed,   // a swap that had ended: its old folders were removed
    Refused,     // a journal that cannot be read or names folders outside root: nothing was touched
};
// Finishes or undoes the swap a journal left behind (see above), and removes the journal when it could.
Recovery recover(const QString& journal, const QString& root);

// A name beside target that nothing has yet: ".<target's name>-<tag>-" and six random letters or digits.
QString besideName(const QString& target, const QString& tag);
// Removes the folders in parent named as besideName names them with one of tags (tags are plain words): what a
// restore that was ended while it prepared its folders left. Links are left alone. Only once no swap is left half
// done.
void removeLeftovers(const QString& parent, const QStringList& tags);

// Tests: called at each step with the index of the move (-1 for the journal's steps); a hook that returns false
// ends the swap there at once, leaving the disk as a crash at that point would (nothing is undone). Empty: none.
using StepHook = std::function<bool(Step step, int index)>;
void setStepHook(StepHook hook);

} // namespace FolderSwap
