#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

// What the sanitizers of the programs a test starts report (the program itself, a tool, this test program again,
// and whatever those start in turn). In a sanitizer build (scripts/sanitize.sh) a program's report of a leak at its
// end, a race or a fault goes to its error output and changes its exit code, which nobody may read: while a
// SanitizerReports lives, every program started from this process writes its reports into a folder of the
// scope's own instead, and a test takes them as its own faults (take() in its cleanup, or after the program
// ended). In any other build there is nothing to report and the scope changes nothing that matters.
//
//   SanitizerReports m_reports;            // a member of the test, or a local of one test function
//   ... start programs ...
//   VERIFY_NO_SANITIZER_REPORTS(m_reports); // in cleanup(), or once the programs have ended
//
// Threads: the thread that made it; programs started by other threads meanwhile report there too.
class SanitizerReports
{
public:
    // From now on the environment of this process (which the programs it starts inherit) points every
    // sanitizer's log at the scope's folder; the environment is put back when the scope goes.
    SanitizerReports();
    ~SanitizerReports();
    SanitizerReports(const SanitizerReports&) = delete;
    SanitizerReports& operator=(const SanitizerReports&) = delete;

    // The same for a program started with an environment of its own (QProcess::setProcessEnvironment).
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // Every report written since the last take, each headed by the program's process id, and forgets them.
    QStringList take();

private:
    QTemporaryDir m_folder;
    // The options as they were before the scope: the variable, whether it was set, its value.
    struct Saved {
        QByteArray name;
        bool wasSet = false;
        QByteArray value;
    };
    QList<Saved> m_saved;
};

// The environment env for a program of ours started whole (its window, its QML engine) and ended in order: no
// leak check at its end. Qt Quick keeps its picture cache until the process ends; the suppressions name the
// frames that made those pictures, but the fast unwinder of the sanitizer build loses them past Qt's own
// frames, so every such end would report the cache. Faults, and leaks of our own code in the test processes
// that run it in-process, are still reported.
QProcessEnvironment withoutLeakCheckAtEnd(QProcessEnvironment env);

// Fails the current test function with every report taken from `reports`.
#define VERIFY_NO_SANITIZER_REPORTS(reports)                                                                   \
    do {                                                                                                       \
        const QStringList taken_ = (reports).take();                                                           \
        QVERIFY2(taken_.isEmpty(), qPrintable(taken_.join(QLatin1Char('\n'))));                                \
    } while (false)
