#include "devices/shared/ProfileSteps.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstring>

namespace ProfileSteps {

namespace {

struct Subject {
    const char* step; // the last word(s) of the log line
    const char* words;
};

// Longer steps first where one ends another ("setMultiMacroFunction setMacro" before "setMacro").
constexpr Subject kSubjects[] = {
    {"speed or brightness", QT_TRANSLATE_NOOP("ProfileSteps", "the light speed or brightness")},
    {"report", QT_TRANSLATE_NOOP("ProfileSteps", "the report rate")},
    {"currentIndex", QT_TRANSLATE_NOOP("ProfileSteps", "the current DPI stage")},
    {"setDpiList", QT_TRANSLATE_NOOP("ProfileSteps", "the DPI stages")},
    {"setLogoLightMode", QT_TRANSLATE_NOOP("ProfileSteps", "the logo light mode")},
    {"setLightModel", QT_TRANSLATE_NOOP("ProfileSteps", "the light mode")},
    {"setLightSpeed", QT_TRANSLATE_NOOP("ProfileSteps", "the light speed")},
    {"setLightBrightness", QT_TRANSLATE_NOOP("ProfileSteps", "the light brightness")},
    {"setRGB", QT_TRANSLATE_NOOP("ProfileSteps", "the light colour")},
    {"setLightDirection", QT_TRANSLATE_NOOP("ProfileSteps", "the light direction")},
    {"setMonochromaticMode", QT_TRANSLATE_NOOP("ProfileSteps", "the single-colour light")},
    {"setProfileKeyLight", QT_TRANSLATE_NOOP("ProfileSteps", "the per-key light")},
    {"checkMacroId", QT_TRANSLATE_NOOP("ProfileSteps", "the macro keys")},
    {"setMacro", QT_TRANSLATE_NOOP("ProfileSteps", "a macro")},
    {"Macro transToByte", QT_TRANSLATE_NOOP("ProfileSteps", "a macro")},
    {"setCompositeKey", QT_TRANSLATE_NOOP("ProfileSteps", "a key combination")},
    {"CompositeKey transToByte", QT_TRANSLATE_NOOP("ProfileSteps", "a key combination")},
    {"KeyBoardKey transToByte", QT_TRANSLATE_NOOP("ProfileSteps", "a keyboard key")},
    {"setKeyFuntion", QT_TRANSLATE_NOOP("ProfileSteps", "a key's function")},
    {"setProfileKeyFunction", QT_TRANSLATE_NOOP("ProfileSteps", "the key functions")},
    {"setFunction", QT_TRANSLATE_NOOP("ProfileSteps", "a key's function")},
    {"setCurrentPicIndex", QT_TRANSLATE_NOOP("ProfileSteps", "the configuration")},
    {"writeData", QT_TRANSLATE_NOOP("ProfileSteps", "the configuration")},
};

bool endsWith(const char* text, const char* tail)
{
    const size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && std::strcmp(text + n - m, tail) == 0 && (n == m || text[n - m - 1] == ' ');
}

QString line(const char* logLine, const QString& detail)
{
    QString out;
    QDebug debug(&out);
    debug << logLine;
    if (!detail.isEmpty())
        debug << detail;
    return out.trimmed();
}

QString reason(const char* logLine, const QString& detail, bool refused)
{
    const QString subject = subjectOf(logLine);
    if (subject.isEmpty())
        return detail;
    const QString text = refused ? QCoreApplication::translate("ProfileSteps", "%1 in the configuration cannot be used")
                                 : QCoreApplication::translate("ProfileSteps", "the device did not take %1");
    const QString said = text.arg(subject);
    return detail.isEmpty() ? said : QStringLiteral("%1 (%2)").arg(said, detail);
}

} // namespace

QString subjectOf(const char* logLine)
{
    if (!logLine)
        return QString();
    for (const Subject& subject : kSubjects) {
        if (endsWith(logLine, subject.step))
            return QCoreApplication::translate("ProfileSteps", subject.words);
    }
    return QString();
}

StepResult refused(const char* logLine, const QString& detail)
{
    return StepResult::refused(line(logLine, detail), reason(logLine, detail, true));
}

StepResult failed(const char* logLine, const QString& detail)
{
    return StepResult::failed(line(logLine, detail), reason(logLine, detail, false));
}

void log(const StepResult& result)
{
    if (!result.isOk() && !result.logLine().isEmpty())
        qDebug().noquote() << result.logLine();
}

void handUp(const StepResult& outcome, StepResult* result)
{
    log(outcome);
    if (result)
        *result = outcome;
}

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
