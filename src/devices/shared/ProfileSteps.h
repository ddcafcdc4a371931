#pragma once

#include "common/StepResult.h"

#include <QString>

#include <functional>

// The refusals and failures of the families' whole-profile applies, in one form: what the step was about, named
// where the step is made, the log line the step has always written ("[Error] getMouseConfig setLightSpeed", with
// its detail behind it) and, for the window's failure tip, the subject in the user's words, with the detail.
// The log line can be renamed without touching the reason.
//
// Threads: pure functions.
namespace ProfileSteps {

// The plan refused the profile at this step; nothing was written.
StepResult refused(StepSubject subject, const char* logLine, const QString& detail = QString());
// The device did not take this step's write.
StepResult failed(StepSubject subject, const char* logLine, const QString& detail = QString());
// Writes the result's log line (nothing for a success).
void log(const StepResult& result);
// A whole-profile apply that did not succeed: logs outcome and hands it to result (when not null).
void handUp(const StepResult& outcome, StepResult* result);
// Runs plan and, when it held, commit; what refused or failed is handed up. True when both held.
bool run(const std::function<StepResult()>& plan, const std::function<StepResult()>& commit, StepResult* result);

// A subject in the user's words; empty for None.
QString wordsOf(StepSubject subject);

} // namespace ProfileSteps
