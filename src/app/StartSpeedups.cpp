/*
 * Turns the CORVANE_PLAIN_START value into an on or off answer per start-up speedup, with the
 * table's nine names as the list's words. onFor checks the whole-value forms first and only then
 * reads the value as a comma list, whose matching names switch their speedups off while unmatched
 * names do nothing. on reads the variable anew at each call; describe and unknownNames build the
 * start log line from the same rules.
 */
#include "app/StartSpeedups.h"

namespace StartSpeedups {

namespace {

const char* const kSwitch = "CORVANE_PLAIN_START";

// Every speedup in the order of the start, with its name in the switch's list.
const struct {
    Speedup speedup;
    const char* name;
} kSpeedups[] = {
    {Speedup::HeapRelease, "heaprelease"},
    {Speedup::FontConfigWarmUp, "fontconfigwarmup"},
    {Speedup::SessionBusWarmUp, "sessionbuswarmup"},
    {Speedup::SceneGraphBackend, "scenegraphbackend"},
    {Speedup::WindowPreload, "windowpreload"},
    {Speedup::IncubationSlices, "incubationslices"},
    {Speedup::WindowBuffer, "windowbuffer"},
    {Speedup::FirstExposure, "firstexposure"},
    {Speedup::FirstFrame, "firstframe"},
};

// Trimmed and lowercased, so " ALL " turns every speedup off.
bool allOff(const QString& value)
{
    const QString word = value.trimmed().toLower();
    return word == QLatin1String("1") || word == QLatin1String("all") || word == QLatin1String("yes")
           || word == QLatin1String("true");
}

bool allOn(const QString& value)
{
    const QString word = value.trimmed();
    // Only trimmed: "0" has no case, and whitespace alone counts as unset.
    return word.isEmpty() || word == QLatin1String("0");
}

QStringList namesIn(const QString& value)
{
    QStringList names;
    for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString word = part.trimmed().toLower();
        if (!word.isEmpty())
            names << word;
    }
    return names;
}

} // namespace

QString name(Speedup speedup)
{
    for (const auto& entry : kSpeedups) {
        if (entry.speedup == speedup)
            return QLatin1String(entry.name);
    }
    return QString();
}

QList<Speedup> all()
{
    QList<Speedup> speedups;
    for (const auto& entry : kSpeedups)
        speedups << entry.speedup;
    return speedups;
}

bool onFor(Speedup speedup, const QString& value)
{
    if (allOn(value))
        return true;
    if (allOff(value))
        return false;
    // A name matches only whole after trimming and lowercasing: "windowbuffer, FirstExposure"
    // turns off exactly those two, while "window" turns off none.
    return !namesIn(value).contains(name(speedup));
}

bool on(Speedup speedup)
{
    return onFor(speedup, qEnvironmentVariable(kSwitch));
}

QStringList unknownNames(const QString& value)
{
    if (allOn(value) || allOff(value))
        return {};
    QStringList known;
    for (Speedup speedup : all())
        known << name(speedup);
    QStringList unknown;
    for (const QString& word : namesIn(value)) {
        if (!known.contains(word))
            unknown << word;
    }
    return unknown;
}

QString describe(const QString& value)
{
    // Unset or "0" gives no line at all; a whole-off value lists all nine.
    if (allOn(value))
        return QString();
    QStringList off;
    // Going by all() keeps the off list in start order, whatever order the value names them in.
    for (Speedup speedup : all()) {
        if (!onFor(speedup, value))
            off << name(speedup);
    }
    QString line = QStringLiteral("[Info] %1: start-up speedups off: %2")
                       .arg(QLatin1String(kSwitch), off.isEmpty() ? QStringLiteral("none") : off.join(QLatin1String(", ")));
    const QStringList unknown = unknownNames(value);
    if (!unknown.isEmpty())
        line += QStringLiteral("; no such speedup: %1").arg(unknown.join(QLatin1String(", ")));
    return line;
}

} // namespace StartSpeedups
