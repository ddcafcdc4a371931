#pragma once

class QWindow;

// The turn of the event loop in which a window is first exposed.
//
// The X server tells of a window's map, its exposure and the pointer entering it (when the pointer is where the
// window appears) together, and Qt handles them in one turn, in that order: the exposure draws the first frame and
// hands it to the server, then the entry asks the server where the pointer is. The server answers once it has
// copied the frame, which on the slower machine took it 7 to 19 ms (its first use of the buffer the two share): the
// first frame's turn was 22 to 36 ms long, most of it the GUI thread waiting.
//
// So the window's first exposure is handled in the next turn, as one, after the events that came with it: the
// entry is answered while the server is idle, and the turn that draws ends when the frame is handed over. The
// frame is drawn when it was, a turn later by microseconds; the items under the pointer know it is there when they
// are first drawn. Every exposure after the first is handled as it comes.
//
// Threads: GUI thread only.
namespace FirstExposure {

// From now until `window` is first exposed: its exposure waits for the turn after the one it came in.
void handleAfterItsTurn(QWindow* window);

} // namespace FirstExposure
