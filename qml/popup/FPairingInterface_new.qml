import QtQuick 2.12
import "qrc:/common"
import QtQuick.Controls 2.12
import k.tools 1.0
import "qrc:/common"
import "qrc:/control"
import "qrc:/theme"

// Five-step receiver pairing over the window's content, beside the navigation bar. "Pair" starts the
// receiver's pairing (the button waits while it runs); success opens popup 23, failure (the receiver refused, or
// no device paired within the receiver's polls) shows the advice to repeat the steps. "Close" and Escape close
// the panel and stop a pairing that still runs.
Rectangle {
    id: root

    property string showfont: ""
    property bool mPairing: false

    signal mSender(int index)

    function close() {
        visible = false
    }

    color: Theme.pageBackground
    focus: visible
    Keys.onEscapePressed: close()

    onVisibleChanged: {
        if (visible) {
            forceActiveFocus()
        } else {
            mPairingRun.pairingStop()
            mPairing = false
        }
        mFailed.visible = false
    }

    // Nothing of the window behind the panel takes a click.
    HClickBlocker {
        anchors.fill: parent
    }

    FPairing {
        id: mPairingRun
        onSigFinishState: {
            root.mPairing = false
            if (mState) {
                root.visible = false
                root.mSender(23)
            } else {
                mFailed.visible = true
            }
        }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width * 0.7
        spacing: g_resolution.getScaleLength(12)
        HText { mTextName: qsTr("Pairing, please do not unplug the mouse"); mFontBold: true; mFontSize: 16 }
        Repeater {
            model: [
                [qsTr("Step one"), qsTr("Plug the receiver into the computer")],
                [qsTr("Step two"), qsTr("Turn off the mouse power switch")],
                [qsTr("Step three"), qsTr("Click the \"Pair\" button below")],
                [qsTr("Step four"), qsTr("Turn on the mouse power switch")],
                [qsTr("Step five"), qsTr("Please press the left, middle and right buttons at the same time")]
            ]
            delegate: Row {
                spacing: g_resolution.getScaleLength(10)
                HText { mTextName: modelData[0]; mTextColor: Theme.accent; mFontBold: true }
                HText { mTextName: modelData[1] }
            }
        }
        HPicture {
            width: g_resolution.getScaleLength(200)
            height: g_resolution.getScaleLength(80)
            source: g_appModel.language === "zh" ? "qrc:/common/newUI/pairing_steps.png"
                                                 : "qrc:/common/newUI/pairing_steps_en.png"
        }
        Text {
            id: mFailed
            objectName: "pairingFailed"
            visible: false
            text: qsTr("Pairing is failed, please repeat the above steps")
            color: Theme.error
            font.pixelSize: g_resolution.getScaleLength(13)
        }
        HText { mTextName: qsTr("Pairing alignment"); mTextColor: Theme.accent }
        Row {
            spacing: g_resolution.getScaleLength(12)
            HButton {
                objectName: "pairStart"
                width: g_resolution.getScaleLength(120)
                height: g_resolution.getScaleLength(32)
                enabled: !root.mPairing
                mOffReason: qsTr("Pairing is under way")
                mTextName: qsTr("Pair")
                onClicked: {
                    mFailed.visible = false
                    root.mPairing = true
                    mPairingRun.pairingStart()
                }
            }
            HButton {
                objectName: "pairClose"
                width: g_resolution.getScaleLength(120)
                height: g_resolution.getScaleLength(32)
                mTextName: qsTr("Close")
                onClicked: root.close()
            }
        }
    }
}
