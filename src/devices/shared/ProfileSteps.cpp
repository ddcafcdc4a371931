/*
 * Turns the subject, log line and optional detail of a whole-profile step into a StepResult that
 * carries two texts: a log line built with QDebug and a translated reason for the user. kWords
 * gives each subject its words, indexed by the subject's value minus one, and a static_assert
 * keeps that table in step with StepSubject. run chains a plan and a commit, and handUp logs
 * whichever outcome did not hold and passes it to the caller.
 */
#include "devices/shared/ProfileSteps.h"

#include <QCoreApplication>
#include <QDebug>


namespace ProfileSteps {

namespace {

// QT_TRANSLATE_NOOP only marks the text for the "ProfileSteps" context; wordsOf translates it when
// asked, so the current language is used.
struct Words {
    StepSubject subject;
    const char* words;
};

constexpr Words kWords[] = {
    {StepSubject::ReportRate, QT_TRANSLATE_NOOP("ProfileSteps", "the report rate")},
    {StepSubject::CurrentDpiStage, QT_TRANSLATE_NOOP("ProfileSteps", "the current DPI stage")},
    {StepSubject::DpiStages, QT_TRANSLATE_NOOP("ProfileSteps", "the DPI stages")},
    {StepSubject::LightMode, QT_TRANSLATE_NOOP("ProfileSteps", "the light mode")},
    {StepSubject::LogoLightMode, QT_TRANSLATE_NOOP("ProfileSteps", "the logo light mode")},
    {StepSubject::LightSpeed, QT_TRANSLATE_NOOP("ProfileSteps", "the light speed")},
    {StepSubject::LightBrightness, QT_TRANSLATE_NOOP("ProfileSteps", "the light brightness")},
    {StepSubject::LightSpeedOrBrightness, QT_TRANSLATE_NOOP("ProfileSteps", "the light speed or brightness")},
    {StepSubject::LightColour, QT_TRANSLATE_NOOP("ProfileSteps", "the light colour")},
    {StepSubject::LightDirection, QT_TRANSLATE_NOOP("ProfileSteps", "the light direction")},
    {StepSubject::SingleColourLight, QT_TRANSLATE_NOOP("ProfileSteps", "the single-colour light")},
    {StepSubject::PerKeyLight, QT_TRANSLATE_NOOP("ProfileSteps", "the per-key light")},
    {StepSubject::MacroKeys, QT_TRANSLATE_NOOP("ProfileSteps", "the macro keys")},
    {StepSubject::Macro, QT_TRANSLATE_NOOP("ProfileSteps", "a macro")},
    {StepSubject::KeyCombination, QT_TRANSLATE_NOOP("ProfileSteps", "a key combination")},
    {StepSubject::KeyboardKey, QT_TRANSLATE_NOOP("ProfileSteps", "a keyboard key")},
    {StepSubject::KeyFunction, QT_TRANSLATE_NOOP("ProfileSteps", "a key's function")},
    {StepSubject::KeyFunctions, QT_TRANSLATE_NOOP("ProfileSteps", "the key functions")},
    {StepSubject::Configuration, QT_TRANSLATE_NOOP("ProfileSteps", "the configuration")},
};
// Entry i must hold subject i + 1, and the count must equal Configuration's value, so a subject
// added without its row, or added out of order, fails the build.
constexpr bool inSubjectOrder()
{
    for (size_t i = 0; i < sizeof(kWords) / sizeof(kWords[0]); ++i) {
        if (kWords[i].subject != StepSubject(i + 1))
            return false;
    }
    return sizeof(kWords) / sizeof(kWords[0]) == size_t(StepSubject::Configuration);
}
static_assert(inSubjectOrder(), "every subject but None has its words, in the order of StepSubject");

// QDebug writing into a string puts spaces between items and quotes the detail QString by default;
// trimmed drops the trailing space.
QString line(const char* logLine, const QString& detail)
{
    QString out;
    QDebug debug(&out);
    debug << logLine;
    if (!detail.isEmpty())
        debug << detail;
    return out.trimmed();
}

// A subject without words gives the detail alone. Example: LightSpeed, failed, with detail
// "timeout" gives "the device did not take the light speed (timeout)".
QString reason(StepSubject subject, const QString& detail, bool refused)
{
    const QString words = wordsOf(subject);
    if (words.isEmpty())
        return detail;
    const QString text = refused ? QCoreApplication::translate("ProfileSteps", "%1 in the configuration cannot be used")
                                 : QCoreApplication::translate("ProfileSteps", "the device did not take %1");
    const QString said = text.arg(words);
    return detail.isEmpty() ? said : QStringLiteral("%1 (%2)").arg(said, detail);
}

} // namespace

QString wordsOf(StepSubject subject)
{
    if (subject == StepSubject::None)
        return QString();
    return QCoreApplication::translate("ProfileSteps", kWords[int(subject) - 1].words);
}

StepResult refused(StepSubject subject, const char* logLine, const QString& detail)
{
    return StepResult::refused(line(logLine, detail), reason(subject, detail, true), subject);
}

StepResult failed(StepSubject subject, const char* logLine, const QString& detail)
{
    return StepResult::failed(line(logLine, detail), reason(subject, detail, false), subject);
}

void log(const StepResult& result)
{
    // The stored line is printed with noquote, so it appears exactly as it was built.
    if (!result.isOk() && !result.logLine().isEmpty())
        qDebug().noquote() << result.logLine();
}

void handUp(const StepResult& outcome, StepResult* result)
{
    log(outcome);
    if (result)
        *result = outcome;
}

// Commit runs only when the plan's result tests true. The caller's result is written only when the
// final outcome tests false, and is otherwise left as it was.
bool run(const std::function<StepResult()>& plan, const std::function<StepResult()>& commit, StepResult* result)
{
    StepResult outcome = plan();
    if (outcome)
        outcome = commit();
    if (!outcome)
        handUp(outcome, result);
    return outcome.isOk();
}

} // namespace ProfileSteps
