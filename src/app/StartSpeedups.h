#pragma once

#include <QString>
#include <QStringList>

// The start-up speedups of the program (docs/startup.md), and the switch that turns them off, for debugging a start
// or measuring what a speedup saves: with CORVANE_PLAIN_START=1 (or "all") the program starts as Qt and the C library
// alone would have it (one allocation arena per thread, the font configuration and the session bus read when first
// needed, Qt's own choice of renderer, the window's documents read when it is loaded, Qt's incubation slices, the first
// exposure handled as it comes, the window's buffer paged in as it is drawn, and the work after the window started at
// once, before its first frame); with a list of the speedups' names (`CORVANE_PLAIN_START=windowbuffer,firstexposure`),
// only those are off. Unset, empty or "0": every speedup is on.
//
// Threads: any; the environment is read at each question (the speedups ask once each, at start).
namespace StartSpeedups {

enum class Speedup {
    HeapRelease,       // two arenas, the start's heap in one step, its release after the first frame
    FontConfigWarmUp,  // the font configuration read while the display connects
    SessionBusWarmUp,  // the session bus connected while the window is made
    SceneGraphBackend, // the software renderer where OpenGL is drawn by the CPU or missing
    WindowPreload,     // the window's documents read on the loader thread while the program starts
    IncubationSlices,  // asynchronous objects made in slices of 4 ms
    WindowBuffer,      // the first frame's buffer paged in by a worker
    FirstExposure,     // the first exposure handled in the turn after its own
    FirstFrame,        // the tray, the device search and the online check after the first frame
};

// The name of `speedup` in the switch's list: its class's name in lower case.
QString name(Speedup speedup);
// Every speedup, in the order of the start.
QList<Speedup> all();

// Whether `speedup` is on for the switch's value `value`.
bool onFor(Speedup speedup, const QString& value);
// Whether `speedup` is on for this run (CORVANE_PLAIN_START).
bool on(Speedup speedup);

// The names in `value` that name no speedup (a misspelling turns nothing off).
QStringList unknownNames(const QString& value);
// The line the program logs at start when the switch is set; empty when it is not.
QString describe(const QString& value);

} // namespace StartSpeedups
