#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class LogCapture;
class QQuickWindow;

// The whole program in the test's process, as main runs it, for the tests that go round the whole way: started
// with its log captured and waited for until its device is open and its profile chosen; ended in order, with
// the QML faults it logged. One start at a time.
class ProgramSession
{
public:
    ProgramSession();
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // False when the window did not show or the device did not open (within the shared test bound).
    bool start();
    // Starts the program and waits for its window only; false when the window did not show.
    bool open();
    // Ends the program; the QML faults logged while it ran.
    QStringList quit();
    bool running() const { return m_log != nullptr; }

    // Null while the program does not run.
    QQuickWindow* window() const { return m_window; }
    LogCapture* log() const { return m_log.get(); }

    // Whether the busy indicator shows or a profile routine runs or waits.
    bool busy() const;
    // The program's last log lines for a failure message, without the transfer dumps; empty when it does not
    // run.
    QString logTail() const;

private:
    QQuickWindow* m_window = nullptr;
    std::unique_ptr<LogCapture> m_log;
};
