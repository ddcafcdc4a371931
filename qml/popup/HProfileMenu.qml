import QtQuick 2.12
import "qrc:/control"
import "qrc:/theme"

// The profile menu of the user label, hanging below the profile button with its pointer drawn above it. A menu:
// a press beside it (the profile button's among them) closes it and reaches nothing behind, Escape closes it,
// and the window stays undimmed. The label opens and closes it, and learns here when it closed by itself.
HPopupBase {
    id: root

    // The profile list (HMainMenu).
    readonly property alias menu: configMenu

    onOpened: configMenu.focusCurrent()

    dim: false
    padding: 0
    background: null
    width: g_resolution.getScaleLength(220)
    height: configMenu.height + pointer.height

    contentItem: Item {
        HCanvas {
            id: pointer
            anchors.horizontalCenter: parent.horizontalCenter
            width: g_resolution.getScaleLength(16)
            height: g_resolution.getScaleLength(8)
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = Theme.white
                ctx.beginPath()
                ctx.moveTo(0, height)
                ctx.lineTo(width / 2, 0)
                ctx.lineTo(width, height)
                ctx.closePath()
                ctx.fill()
            }
        }
        HCanvas {
            anchors.top: pointer.bottom
            width: parent.width
            height: 1
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = Theme.white
                ctx.fillRect(0, 0, width, height)
            }
        }
        HMainMenu {
            id: configMenu
            anchors.top: pointer.bottom
            width: parent.width
            // As tall as its rows, up to eight of them; a longer list scrolls.
            height: Math.min(g_resolution.getScaleLength(264), configMenu.mContentHeight)
        }
    }
}
