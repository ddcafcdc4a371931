#pragma once

#include <QString>

// What a step of a whole-profile apply was about, named where the step is made; the device layer gives the
// user's words for it.
enum class StepSubject {
    None,
    ReportRate,
    CurrentDpiStage,
    DpiStages,
    LightMode,
    LogoLightMode,
    LightSpeed,
    LightBrightness,
    LightSpeedOrBrightness,
    LightColour,
    LightDirection,
    SingleColourLight,
    PerKeyLight,
    MacroKeys,
    Macro,
    KeyCombination,
    KeyboardKey,
    KeyFunction,
    KeyFunctions,
    Configuration,
};

// The outcome of a plan or a step of the device layer, and why it did not succeed: the kind of failure, what
// the step was about, the log line the step writes for it (as the step has always written it) and a reason in
// the user's words. The
// window adds the reason of a refused plan to its failure tip. Default-constructed it is a success.
//
// Threads: a value; made on the thread that ran the step and handed up with the step's answer.
class StepResult
{
public:
    enum class Kind {
        Ok,
        Refused,  // a plan refused what it was given; nothing was written
        Failed,   // the device did not take a write, or a read failed
        NoAnswer, // the step did not finish in its time
        Gone,     // the device went away during the step
    };

    StepResult() = default;
    static StepResult ok() { return StepResult(); }
    static StepResult refused(const QString& logLine, const QString& reason = QString(),
                              StepSubject subject = StepSubject::None)
    {
        return StepResult(Kind::Refused, logLine, reason, subject);
    }
    static StepResult failed(const QString& logLine, const QString& reason = QString(),
                             StepSubject subject = StepSubject::None)
    {
        return StepResult(Kind::Failed, logLine, reason, subject);
    }
    static StepResult noAnswer(const QString& logLine = QString()) { return StepResult(Kind::NoAnswer, logLine, {}); }
    static StepResult gone(const QString& logLine = QString()) { return StepResult(Kind::Gone, logLine, {}); }

    Kind kind() const { return m_kind; }
    bool isOk() const { return m_kind == Kind::Ok; }
    explicit operator bool() const { return isOk(); }
    bool operator==(Kind kind) const { return m_kind == kind; }
    bool operator!=(Kind kind) const { return m_kind != kind; }

    StepSubject subject() const { return m_subject; }
    const QString& logLine() const { return m_logLine; }
    const QString& reason() const { return m_reason; }
    // The same result with the user's reason set (kept when one is there already).
    StepResult withReason(const QString& reason) const
    {
        StepResult out = *this;
        if (out.m_reason.isEmpty())
            out.m_reason = reason;
        return out;
    }

    // A failure message for the user: message, and the reason behind it when there is one.
    static QString tipText(const QString& message, const QString& reason)
    {
        return reason.isEmpty() ? message : message + QLatin1String(": ") + reason;
    }

private:
    StepResult(Kind kind, const QString& logLine, const QString& reason, StepSubject subject = StepSubject::None)
        : m_kind(kind), m_subject(subject), m_logLine(logLine), m_reason(reason)
    {
    }

    Kind m_kind = Kind::Ok;
    StepSubject m_subject = StepSubject::None;
    QString m_logLine;
    QString m_reason;
};
