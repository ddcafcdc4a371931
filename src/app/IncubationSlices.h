#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QQmlIncubationController>

class QTimer;

// Makes what the documents create asynchronously (pages, their repeaters' items) in short slices, one per turn of
// the event loop, so that no turn holds a frame back: Qt Quick's own controller gives the software renderer's
// loop slices of about 10 ms, which with the rest of a turn's work passed a frame. The slices run back to back,
// with the events that came meanwhile (input, frames) handled between them, while anything is being made; nothing
// runs, and no timer is left, once all of it is made.
//
// A slice that comes in the turn of a frame only has what the frame left of the turn: the software renderer draws a
// frame in a turn of the event loop like any other work, and a frame's timer and a slice's, both due, ran in one
// turn (a 13 ms frame with a 4 ms slice after it held the thread 17 ms). It still makes at least one object, so
// that what is made goes on while the window draws frame after frame (an animation).
//
// Threads: GUI thread only. Set on the engine before its first window is made (a window installs its own only
// where the engine has none).
class IncubationSlices : public QObject, public QQmlIncubationController
{
    Q_OBJECT
public:
    // How long one slice makes objects; the object being made when it runs out is finished first.
    static constexpr int kSliceMs = 4;
    // What a frame and the slice after it in the same turn may take together.
    static constexpr int kTurnMs = 14;

    explicit IncubationSlices(QObject* parent = nullptr);

    // Whether a slice is waiting for its turn.
    bool isSlicing() const;

protected:
    void incubatingObjectCountChanged(int count) override;
    // Notes when a window's frame begins (its update request).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void slice();
    // Follows the frames of every window: the turn the last one drawn on this thread ended in, and how long it took.
    void watchWindows();
    // Called on the thread that draws (this one, or a renderer's own).
    void frameEnded();

    QTimer* m_next = nullptr;
    // Turns of the event loop, counted each time it looks for events.
    quint64 m_turn = 0;
    quint64 m_frameTurn = ~quint64(0);
    QElapsedTimer m_frameStart;
    qint64 m_frameMs = 0;
};
