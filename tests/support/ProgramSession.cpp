/*
 * Runs the program's main window in the test process with its log captured, decides when it has
 * settled, and ends it. The log capture lives exactly as long as a run: running() reads it, quit()
 * drops it, and the destructor quits a run that is still going.
 */
#include "ProgramSession.h"

#include "LogCapture.h"
#include "TestWait.h"
#include "WindowTestSupport.h"

#include "app/KAppManager.h"
#include "app/KAppModel.h"
#include "hid/KDeviceController.h"
#include "profiles/KConfigFileController.h"

#include <QQuickWindow>
#include <QTest>

using namespace WindowTestSupport;

ProgramSession::ProgramSession() = default;

ProgramSession::~ProgramSession()
{
    if (running())
        quit();
}

bool ProgramSession::open()
{
    // The capture is made before the window so startup messages are caught; it stays even when the
    // window fails, so running() is true and quit() still ends the program.
    m_log = std::make_unique<LogCapture>();
    m_window = startMainWindow();
    return m_window != nullptr;
}

bool ProgramSession::start()
{
    if (!open())
        return false;
    // Settled means the device controller is online, a profile path is set and busy() is false;
    // false when that does not hold within the bound.
    return QTest::qWaitFor(
        [this] {
            return KDeviceController::instance()->online() && !KAppModel::instance()->getConfigPath().isEmpty()
                   && !busy();
        },
        TestWait::kBoundMs);
}

QStringList ProgramSession::quit()
{
    // The window is forgotten before the program stops, so window() is null from then on.
    m_window = nullptr;
    QStringList faults = m_log ? stopProgram(*m_log) : QStringList();
    m_log.reset();
    return faults;
}

bool ProgramSession::busy() const
{
    const KConfigFileController* profiles = KAppManager::instance()->getConfigFileController();
    // The controller may be missing, and then only the load dialog counts.
    return (m_window && isShown(m_window, QStringLiteral("HLoadDialog_new")))
        || (profiles && profiles->hasPendingRoutines());
}

QString ProgramSession::logTail() const
{
    if (!m_log)
        return QString();
    QStringList lines;
    for (const QString& line : m_log->lines()) {
        const bool dump = line.contains(QLatin1String("buffer")) || line.startsWith(QLatin1String("-----"));
        const bool tagged = line.startsWith(QLatin1Char('['));
        // Keeps untagged lines and those tagged "[E" or "[I", each cut to 120 characters.
        if (!dump && (!tagged || line.startsWith(QLatin1String("[E")) || line.startsWith(QLatin1String("[I"))))
            lines << line.left(120);
    }
    return QLatin1Char('\n') + lines.mid(qMax(0, lines.size() - 16)).join(QLatin1Char('\n'));
}
