import QtQuick 2.12
import QtQuick.Controls 2.12
import "qrc:/control"
import "qrc:/theme"

// The device's settings match no stored profile (the profile controller says so after comparing). "Retain"
// keeps the device's settings by storing them in the current profile; "Not Retained" writes the current
// profile to the device. The controller reports either outcome.
Popup {
    id: root

    property string mConfigPath: ""

    signal mSender()

    // Asks about the profile at path, the one the device was compared with.
    function showSelectMouseConfig(path) {
        mConfigPath = path
        open()
    }

    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: g_resolution.getScaleLength(460)
    height: g_resolution.getScaleLength(240)
    background: Rectangle { radius: g_resolution.getScaleLength(8); color: Theme.white }

    Connections {
        target: g_configFileController
        function onSendSignalToUser(path) {
            root.showSelectMouseConfig(path)
            root.mSender()
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: g_resolution.getScaleLength(20)
        spacing: g_resolution.getScaleLength(16)
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Mouse configuration is inconsistent with current configuration data")
            color: Theme.text
            font.bold: true
            font.pixelSize: g_resolution.getScaleLength(16)
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("The current configuration of your mouse is inconsistent with all the configurations in the driver. Do you want to keep the current configuration in the mouse")
            color: Theme.text
            font.pixelSize: g_resolution.getScaleLength(13)
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: g_resolution.getScaleLength(16)
            HButton {
                objectName: "retain"
                width: g_resolution.getScaleLength(120)
                height: g_resolution.getScaleLength(32)
                mTextName: qsTr("Retain")
                onClicked: {
                    root.close()
                    g_configFileController.saveMouseData(root.mConfigPath)
                }
            }
            HButton {
                objectName: "notRetained"
                width: g_resolution.getScaleLength(120)
                height: g_resolution.getScaleLength(32)
                mNormal: Theme.accentPale
                mTextColor: Theme.text
                mTextName: qsTr("Not Retained")
                onClicked: {
                    root.close()
                    g_configFileController.readConfigData(root.mConfigPath)
                }
            }
        }
    }
}
