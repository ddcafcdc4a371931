import QtQuick 2.12

// One key over the keyboard picture: transparent until hovered; a changed key carries a mark, the key being
// set (isCenter) is framed. A page holds one per key of the layout, so it is a plain rectangle with a mouse
// area rather than a control.
Rectangle {
    id: root

    property bool isChange: false
    property bool isCenter: false
    property int mKey: 0
    property string mName: ""
    property color mColor: "#6195C2"
    readonly property string text: mName
    readonly property alias hovered: mMouse.containsMouse
    readonly property alias down: mMouse.pressed

    signal clicked()

    radius: g_resolution.getScaleLength(3)
    color: down ? Qt.rgba(mColor.r, mColor.g, mColor.b, 0.45)
                : (hovered ? Qt.rgba(mColor.r, mColor.g, mColor.b, 0.25) : "transparent")
    border.width: isCenter || hovered ? 2 : 0
    border.color: mColor

    MouseArea {
        id: mMouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
    // The mark of a changed key, made only for one: most keys never carry it.
    Loader {
        active: root.isChange
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: g_resolution.getScaleLength(3)
        sourceComponent: Rectangle {
            width: g_resolution.getScaleLength(6)
            height: width
            radius: width / 2
            color: root.mColor
        }
    }
}
