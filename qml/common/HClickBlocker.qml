import QtQuick 2.12

// Keeps the clicks (and the wheel) from what lies behind it, as a panel's ground over the window does. It is no
// control: nothing happens on it, and the keyboard passes it by.
MouseArea {
    acceptedButtons: Qt.AllButtons
    onWheel: wheel.accepted = true
}
