#pragma once

#include <QObject>
#include <QQmlIncubationController>

class QTimer;

// Makes what the documents create asynchronously (pages, their repeaters' items) in short slices, one per turn of
// the event loop, so that no turn holds a frame back: Qt Quick's own controller gives the software renderer's
// loop slices of about 10 ms, which with the rest of a turn's work passed a frame. The slices run back to back,
// with the events that came meanwhile (input, frames) handled between them, while anything is being made; nothing
// runs, and no timer is left, once all of it is made.
//
// Threads: GUI thread only. Set on the engine before its first window is made (a window installs its own only
// where the engine has none).
class IncubationSlices : public QObject, public QQmlIncubationController
{
    Q_OBJECT
public:
    // How long one slice makes objects; the object being made when it runs out is finished first.
    static constexpr int kSliceMs = 4;

    explicit IncubationSlices(QObject* parent = nullptr);

    // Whether a slice is waiting for its turn.
    bool isSlicing() const;

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    void slice();

    QTimer* m_next = nullptr;
};
