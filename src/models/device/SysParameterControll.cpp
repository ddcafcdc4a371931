/*
 * Mirrors the desktop's pointer speed and wheel line count for the settings pages through the
 * platform's system mouse settings. Every public method first calls readDesktop, which, once per
 * object, records which settings the desktop offers and reads them. Later reads and refresh ask
 * the system again and change a stored value only when the read succeeds. The scroll type is
 * derived from the line count, where the page-scroll value -1 means scrolling by pages. Writes
 * clamp the value, then store and announce it only after the system accepts it.
 */
#include "models/device/SysParameterControll.h"

#include "common/AnalyticsEvents.h"
#include "common/AppServices.h"
#include "platform/sys/SystemMouseSettings.h"

#include <QDebug>

SysParameterControll* SysParameterControll::instance()
{
    // Function-local static: made on the first call and destroyed at process exit.
    static SysParameterControll controll;
    return &controll;
}

SysParameterControll::SysParameterControll(QObject* parent)
    : QObject(parent)
{
}

SysParameterControll::~SysParameterControll() = default;

bool SysParameterControll::readDesktop()
{
    if (m_desktopRead)
        return false;
    m_desktopRead = true;
    // As the object's own starting values: nothing is announced, since nothing was shown before.
    Platform::SystemMouseSettings* settings = Platform::systemMouseSettings();
    m_speedOffered = settings->offersPointerSpeed();
    m_linesOffered = settings->offersWheelLines();
    readSpeed();
    if (readLines())
        m_wheelScrollType = m_wheelScrollLine == kPageScroll ? kScrollByPages : kScrollByLines;
    return true;
}

bool SysParameterControll::readSpeed()
{
    // A desktop without the setting has nothing to read: that is no failure.
    if (!m_speedOffered)
        return false;
    if (!Platform::systemMouseSettings()->readPointerSpeed(&m_mouseSpeed)) {
        qDebug() << "[Error] get sensitivity failed";
        return false;
    }
    return true;
}

bool SysParameterControll::readLines()
{
    if (!m_linesOffered)
        return false;
    if (!Platform::systemMouseSettings()->readWheelLines(&m_wheelScrollLine)) {
        qDebug() << "[Error] get sensitivity failed";
        return false;
    }
    return true;
}

void SysParameterControll::refresh()
{
    if (readDesktop())
        return;
    // Snapshot taken before re-reading, so only values the re-read actually altered emit their
    // signal.
    const int speed = m_mouseSpeed;
    const int lines = m_wheelScrollLine;
    const int type = m_wheelScrollType;
    readSpeed();
    if (readLines())
        m_wheelScrollType = m_wheelScrollLine == kPageScroll ? kScrollByPages : kScrollByLines;
    if (m_mouseSpeed != speed)
        emit MouseSpeedChanged();
    if (m_wheelScrollLine != lines)
        emit WheelScrollLineChanged();
    if (m_wheelScrollType != type)
        emit WheelScrollTypeChanged();
}

bool SysParameterControll::MouseSpeedOffered()
{
    readDesktop();
    return m_speedOffered;
}

bool SysParameterControll::WheelScrollLineOffered()
{
    readDesktop();
    return m_linesOffered;
}

int SysParameterControll::WheelScrollType()
{
    readDesktop();
    return m_wheelScrollType;
}

int SysParameterControll::MouseSpeed()
{
    // Unless the first reading has just asked the desktop.
    if (!readDesktop())
        readSpeed();
    return m_mouseSpeed;
}

int SysParameterControll::WheelScrollLine()
{
    // Unless the first reading has just asked the desktop.
    if (!readDesktop())
        readLines();
    // Sets the type on every read, so WheelScrollTypeChanged is emitted each time, even when the
    // type stays the same.
    setWheelScrollType(m_wheelScrollLine == kPageScroll ? kScrollByPages : kScrollByLines);
    return m_wheelScrollLine;
}

void SysParameterControll::setMouseSpeed(int value)
{
    readDesktop();
    // The system takes 1..20 only.
    const int speed = qBound(kMinSpeed, value, kMaxSpeed);
    if (!Platform::systemMouseSettings()->writePointerSpeed(speed)) {
        qDebug() << "[Error] set mouse speed failed" << speed;
        return;
    }
    m_mouseSpeed = speed;
    AppServices::instance()->sendEvent(AnalyticsEvents::kDevicePointer, AnalyticsEvents::kMouseSpeed,
                                       QString::number(value));
    emit MouseSpeedChanged();
}

void SysParameterControll::setWheelScrollLine(int value)
{
    readDesktop();
    int lines = 0;
    // Example: 50 writes 10 lines and -1 writes page scrolling, while 0 or 101 leave lines at 0,
    // so nothing is written.
    if (value >= 1 && value <= 100)
        lines = qMin(value, kMaxLines);
    else if (value == kPageScroll)
        lines = kPageScroll;

    if (lines != 0) {
        // Only a count the system took is kept.
        if (Platform::systemMouseSettings()->writeWheelLines(lines)) {
            m_wheelScrollLine = lines;
            emit WheelScrollLineChanged();
        } else {
            qDebug() << "[Error] set wheel scroll lines failed" << lines;
        }
    }
    // Sent for every call, even when nothing was written or the write failed, and with the value
    // as given.
    AppServices::instance()->sendEvent(AnalyticsEvents::kDeviceScroll, AnalyticsEvents::kWheelScrollLine,
                                       QString::number(value));
}

void SysParameterControll::setWheelScrollType(int type)
{
    readDesktop();
    m_wheelScrollType = type;
    emit WheelScrollTypeChanged();
}
