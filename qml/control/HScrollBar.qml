import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import "qrc:/theme"

// The pages' scroll bar: a thin rounded handle in the style's colours. While its view holds more than it shows, the
// handle stays (a list cut at its edge says so at rest); otherwise it shows while the view moves or the pointer is
// on it, and fades a moment after. Built on the templates alone, as the pages' other controls are:
// a page then reads no style of Qt Quick's controls (their library, their types and documents), which only the
// dialogs need.
T.ScrollBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 2
    policy: size > 0 && size < 0.999 ? T.ScrollBar.AlwaysOn : T.ScrollBar.AsNeeded
    visible: policy !== T.ScrollBar.AlwaysOff
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height

    contentItem: Rectangle {
        implicitWidth: control.interactive ? 6 : 2
        implicitHeight: control.interactive ? 6 : 2
        radius: width / 2
        color: control.pressed ? Theme.controlDark : Theme.controlMid
        opacity: 0

        states: State {
            name: "active"
            when: control.policy === T.ScrollBar.AlwaysOn || (control.active && control.size < 1.0)
            PropertyChanges { target: control.contentItem; opacity: 0.75 }
        }
        transitions: Transition {
            from: "active"
            SequentialAnimation {
                PauseAnimation { duration: 450 }
                NumberAnimation { target: control.contentItem; duration: 200; property: "opacity"; to: 0 }
            }
        }
    }
}
