import QtQuick 2.12
import "qrc:/common"
import "qrc:/theme"

// Preset colours in rows of mDefaultColorRow: the device's own presets when it has some, else mDefaultColor.
// A click chooses the colour and reports it through setPalettes.
Item {
    id: root

    property color palettes: Theme.white
    property var mDefaultColor: [Theme.lightRed, Theme.lightOrange, Theme.lightYellow, Theme.lightGreen, Theme.lightCyan,
                                 Theme.lightBlue, Theme.lightViolet, Theme.white]
    property int mDefaultColorRow: 8
    property real mOpacity: 1.0
    property bool mEnable: true

    signal setPalettes(color value)

    // A plain array: a repeater makes no items from the model's list type itself.
    readonly property var mColors: {
        var presets = g_lightModel.logo ? g_lightModel.logo.defaultColor : []
        var colours = []
        for (var i = 0; presets && i < presets.length; ++i)
            colours.push(String(presets[i]))
        return colours.length > 0 ? colours : mDefaultColor
    }

    implicitWidth: grid.implicitWidth
    implicitHeight: grid.implicitHeight
    opacity: mEnable ? mOpacity : 0.4
    enabled: mEnable

    HReasonTip {
        mControl: root
        mText: qsTr("This effect has no colour to set")
    }

    Grid {
        id: grid
        columns: Math.max(1, root.mDefaultColorRow)
        spacing: g_resolution.getScaleLength(6)

        Repeater {
            model: root.mColors
            Rectangle {
                width: g_resolution.getScaleLength(24)
                height: width
                radius: g_resolution.getScaleLength(3)
                color: modelData
                border.width: Qt.colorEqual(root.palettes, modelData) ? 2 : 1
                border.color: Qt.colorEqual(root.palettes, modelData) ? Theme.accent : Theme.border

                HClickArea {
                    objectName: "palette" + index
                    anchors.fill: parent
                    onClicked: {
                        root.palettes = modelData
                        root.setPalettes(modelData)
                    }
                }
            }
        }
    }
}
