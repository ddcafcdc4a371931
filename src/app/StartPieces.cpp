/*
 * Names each start-up piece for the CORVANE_PLAIN_START list and decides from that variable's
 * value which pieces stay on. A blank value or "0" keeps all on; "1", "all", "yes" or "true",
 * trimmed and in any case, turns all off; any other value is read as a comma list and turns off
 * just the pieces it names. on reads the environment anew at each call, and describe builds the
 * log line of what is off, adding the names that match no piece.
 */
#include "app/StartPieces.h"

namespace StartPieces {

namespace {

const char* const kSwitch = "CORVANE_PLAIN_START";

// Every piece in the order of the start, with its name in the switch's list.
const struct {
    Piece piece;
    const char* name;
} kPieces[] = {
    {Piece::HeapRelease, "heaprelease"},
    {Piece::FontConfigWarmUp, "fontconfigwarmup"},
    {Piece::SessionBusWarmUp, "sessionbuswarmup"},
    {Piece::SceneGraphBackend, "scenegraphbackend"},
    {Piece::IncubationSlices, "incubationslices"},
    {Piece::WindowBuffer, "windowbuffer"},
    {Piece::FirstExposure, "firstexposure"},
    {Piece::FirstFrame, "firstframe"},
};

bool allOff(const QString& value)
{
    const QString word = value.trimmed().toLower();
    return word == QLatin1String("1") || word == QLatin1String("all") || word == QLatin1String("yes")
           || word == QLatin1String("true");
}

bool allOn(const QString& value)
{
    const QString word = value.trimmed();
    return word.isEmpty() || word == QLatin1String("0");
}

// Parts blank after trimming are dropped and the rest lowercased: " a, ,WindowBuffer" gives ["a",
// "windowbuffer"].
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

QString name(Piece piece)
{
    for (const auto& entry : kPieces) {
        if (entry.piece == piece)
            return QLatin1String(entry.name);
    }
    return QString();
}

QList<Piece> all()
{
    QList<Piece> pieces;
    for (const auto& entry : kPieces)
        pieces << entry.piece;
    return pieces;
}

bool onFor(Piece piece, const QString& value)
{
    // The whole-value words are tested before the list, so "0" and "1" are never looked up as
    // names.
    if (allOn(value))
        return true;
    if (allOff(value))
        return false;
    return !namesIn(value).contains(name(piece));
}

bool on(Piece piece)
{
    return onFor(piece, qEnvironmentVariable(kSwitch));
}

QStringList unknownNames(const QString& value)
{
    // The whole-value words hold no names to check.
    if (allOn(value) || allOff(value))
        return {};
    QStringList known;
    for (Piece piece : all())
        known << name(piece);
    QStringList unknown;
    for (const QString& word : namesIn(value)) {
        if (!known.contains(word))
            unknown << word;
    }
    return unknown;
}

QString describe(const QString& value)
{
    if (allOn(value))
        return QString();
    QStringList off;
    for (Piece piece : all()) {
        if (!onFor(piece, value))
            off << name(piece);
    }
    // With "firstframe,foo" the line ends "pieces off: firstframe; no such piece: foo".
    QString line = QStringLiteral("[Info] %1: start-up pieces off: %2")
                       .arg(QLatin1String(kSwitch), off.isEmpty() ? QStringLiteral("none") : off.join(QLatin1String(", ")));
    const QStringList unknown = unknownNames(value);
    if (!unknown.isEmpty())
        line += QStringLiteral("; no such piece: %1").arg(unknown.join(QLatin1String(", ")));
    return line;
}

} // namespace StartPieces
