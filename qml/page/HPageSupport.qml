import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import k.tools 1.0
import "qrc:/common"
import "qrc:/control"
import "qrc:/theme"

// Support page: program and firmware versions with their update checks, pairing for a wireless device, the
// language switch, feedback, the automatic-update and usage-data switches, the maker's web page and the factory
// reset. The work is done by the program objects; the page reports the popups to open through mSender, and the
// pairing panel through openPairing.
Item {
    id: root

    readonly property string mPanelColor: Theme.accentPale
    readonly property string mRowColor: Theme.supportRow
    readonly property string mTextColor: Theme.text
    // Answers count only for a check this page asked for, and a firmware answer only for the request and the
    // device it was asked for: one that comes after the user switched devices is dropped, or "Upgrade" would
    // flash another model's firmware into the device shown.
    property bool mSoftwareAsked: false
    property bool mFirmwareAsked: false
    property int mFirmwareRequest: 0
    property int mFirmwarePid: 0
    property string mFirmwareDevice: ""

    // Whether the device shown pairs with a receiver (a wireless mouse, or a receiver itself); read again when
    // another device is shown.
    readonly property bool mPairable: g_deviceCtl.online && g_image.deviceName !== "" && mPairing.offeredFor(g_deviceCtl.getPid())

    signal mSender(int buttonIndex)
    signal hideSubWindow()
    // The pairing panel is asked for.
    signal openPairing()
    // A newer version was found: the window names it in the offer it opens (popup 17 or 18).
    signal offerProgram(string version)
    signal offerFirmware(string version)

    // The answer to this page's own version check; closeIndex marks the silent check at start, which the
    // window answers. Only a newer version is offered.
    function contrastSort(code, msg, version, path, closeIndex) {
        if (closeIndex || !mSoftwareAsked)
            return
        mSoftwareAsked = false
        h_loaddialog.stopLoading()
        if (code !== 0) {
            h_suspension.showTips(1, qsTr(msg))
            return
        }
        if (g_common.isNewerVersion(version, g_common.getAppVersion()))
            offerProgram(version)
        else
            mSender(13)
    }

    function contrastFirm(code, msg, version, path) {
        if (!mFirmwareAsked || g_updater.answeredRequest() !== mFirmwareRequest)
            return
        mFirmwareAsked = false
        h_loaddialog.stopLoading()
        if (!g_deviceCtl.online || g_deviceCtl.getPid() !== mFirmwarePid || g_image.deviceName !== mFirmwareDevice) {
            console.log("[Info] firmware answer for", mFirmwareDevice, "dropped: the device shown is", g_image.deviceName)
            return
        }
        if (code !== 0) {
            h_suspension.showTips(1, qsTr(msg))
            return
        }
        if (g_common.isNewerVersion(version, g_image.deviceVersion))
            offerFirmware(version)
        else
            mSender(14)
    }

    // The busy indicator lasts as long as the request may take: the answer, a time-out included, ends it.
    function checkSoftware() {
        // A check asked again replaces the one pending, and its busy indicator.
        if (mSoftwareAsked)
            h_loaddialog.stopLoading()
        mSoftwareAsked = true
        h_loaddialog.startLoading(h_httpDownload.postTimeout() + 1000)
        h_httpDownload.getSoftwareVersion("ZephraLUMEN")
    }

    // A wireless device is updated over its cable: the check asks for it and is offered on the cable.
    function checkFirmware() {
        if (!g_deviceCtl.online)
            return
        if (g_image.isWireLess) {
            h_suspension.showTips(2, qsTr("Data cable is needed to connect for upgrading"))
            return
        }
        if (!g_deviceCtl.checkSystemInfo())
            return
        if (mFirmwareAsked)
            h_loaddialog.stopLoading()
        mFirmwareAsked = true
        mFirmwarePid = g_deviceCtl.getPid()
        mFirmwareDevice = g_image.deviceName
        h_loaddialog.startLoading(g_updater.postTimeout() + 1000)
        mFirmwareRequest = g_updater.getFirmVersion(g_image.deviceName)
    }

    function switchLanguage(language) {
        hideSubWindow()
        mLanguageSwitch.mChinese = language === "zh"
        g_uiManager.changeLanguage(language)
        g_appModel.setCurrentLanguage(language, true)
    }

    FPairing {
        id: mPairing
    }

    Connections {
        target: h_httpDownload
        function onSigReturnVersion(code, msg, version, path, closeIndex) {
            root.contrastSort(code, msg, version, path, closeIndex)
        }
    }
    Connections {
        target: g_updater
        function onSigReturnVersion(code, msg, version, path) {
            root.contrastFirm(code, msg, version, path)
        }
    }

    component SupportButton: HButton {
        mNormal: Theme.supportNavigation
        mHoverColor: Theme.accent
        mTextWidth: 150
        width: g_resolution.getScaleLength(150)
        height: g_resolution.getScaleLength(32)
    }

    Rectangle {
        id: mPanel
        anchors.fill: parent
        anchors.margins: g_resolution.getScaleLength(20)
        radius: g_resolution.getScaleLength(8)
        color: root.mPanelColor

        Column {
            anchors.fill: parent
            anchors.margins: g_resolution.getScaleLength(16)
            spacing: g_resolution.getScaleLength(10)

            Rectangle {
                width: parent.width
                height: g_resolution.getScaleLength(48)
                radius: g_resolution.getScaleLength(6)
                color: root.mRowColor
                HText {
                    anchors.left: parent.left
                    anchors.leftMargin: g_resolution.getScaleLength(16)
                    anchors.verticalCenter: parent.verticalCenter
                    mTextName: qsTr("Drive version:") + " " + g_common.getAppVersion()
                    mTextColor: root.mTextColor
                }
                SupportButton {
                    objectName: "checkSoftware"
                    anchors.right: parent.right
                    anchors.rightMargin: g_resolution.getScaleLength(16)
                    anchors.verticalCenter: parent.verticalCenter
                    mTextName: qsTr("Check for updates")
                    onClicked: root.checkSoftware()
                }
            }

            Rectangle {
                width: parent.width
                height: g_resolution.getScaleLength(48)
                radius: g_resolution.getScaleLength(6)
                color: root.mRowColor
                HText {
                    objectName: "firmwareVersion"
                    anchors.left: parent.left
                    anchors.leftMargin: g_resolution.getScaleLength(16)
                    anchors.verticalCenter: parent.verticalCenter
                    mTextName: qsTr("Firmware version:") + " " + g_image.deviceVersion
                    mTextColor: root.mTextColor
                }
                // A wireless mouse, or a receiver, pairs here as well as from "Wake up failed".
                SupportButton {
                    objectName: "pairDevice"
                    visible: root.mPairable
                    anchors.right: mCheckFirmware.left
                    anchors.rightMargin: g_resolution.getScaleLength(12)
                    anchors.verticalCenter: parent.verticalCenter
                    mTextName: qsTr("Pair the receiver")
                    onClicked: root.openPairing()
                }
                SupportButton {
                    id: mCheckFirmware
                    objectName: "checkFirmware"
                    anchors.right: parent.right
                    anchors.rightMargin: g_resolution.getScaleLength(16)
                    anchors.verticalCenter: parent.verticalCenter
                    mTextName: qsTr("Check for updates")
                    onClicked: root.checkFirmware()
                }
            }

            Rectangle {
                width: parent.width
                height: g_resolution.getScaleLength(48)
                radius: g_resolution.getScaleLength(6)
                color: root.mRowColor
                HText {
                    anchors.left: parent.left
                    anchors.leftMargin: g_resolution.getScaleLength(16)
                    anchors.verticalCenter: parent.verticalCenter
                    mTextName: qsTr("Language switch")
                    mTextColor: root.mTextColor
                }
                // Two-position sliding switch: "EN" on the left, "中" on the right.
                Rectangle {
                    id: mLanguageSwitch
                    objectName: "languageSwitch"
                    property bool mChinese: g_appModel.language === "zh"
                    anchors.right: parent.right
                    anchors.rightMargin: g_resolution.getScaleLength(16)
                    anchors.verticalCenter: parent.verticalCenter
                    width: g_resolution.getScaleLength(96)
                    height: g_resolution.getScaleLength(30)
                    radius: height / 2
                    color: Theme.white

                    Rectangle {
                        id: mKnob
                        width: parent.width / 2
                        height: parent.height
                        radius: height / 2
                        color: Theme.supportLanguage
                        x: mLanguageSwitch.mChinese ? parent.width / 2 : 0
                        Behavior on x { PropertyAnimation { duration: 150 } }
                    }
                    Repeater {
                        model: [{"label": "EN", "code": "en"}, {"label": "中", "code": "zh"}]
                        delegate: HClickArea {
                            objectName: "language_" + modelData.code
                            x: index * mLanguageSwitch.width / 2
                            width: mLanguageSwitch.width / 2
                            height: mLanguageSwitch.height
                            onClicked: root.switchLanguage(modelData.code)
                            Text {
                                anchors.centerIn: parent
                                text: modelData.label
                                color: (index === 1) === mLanguageSwitch.mChinese ? Theme.white : Theme.supportLanguage
                                font.pixelSize: g_resolution.getScaleLength(13)
                            }
                        }
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: g_resolution.getScaleLength(120)
                radius: g_resolution.getScaleLength(6)
                color: root.mRowColor
                T.ScrollView {
                    id: mFeedbackView
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    anchors.right: mFeedbackButton.left
                    anchors.margins: g_resolution.getScaleLength(10)
                    background: Rectangle {
                        color: Theme.supportFieldBackground
                        radius: g_resolution.getScaleLength(4)
                    }
                    T.ScrollBar.vertical: HScrollBar {
                        parent: mFeedbackView
                        x: mFeedbackView.mirrored ? 0 : mFeedbackView.width - width
                        y: mFeedbackView.topPadding
                        height: mFeedbackView.availableHeight
                        active: mFeedbackView.T.ScrollBar.horizontal.active
                    }
                    T.ScrollBar.horizontal: HScrollBar {
                        parent: mFeedbackView
                        x: mFeedbackView.leftPadding
                        y: mFeedbackView.height - height
                        width: mFeedbackView.availableWidth
                        active: mFeedbackView.T.ScrollBar.vertical.active
                    }
                    HTextArea {
                        id: mFeedback
                        objectName: "feedback"
                        placeholderText: qsTr("We need your feedback: please describe the problem with you and your device in detail. Thank you!")
                        color: Theme.supportFieldText
                        placeholderTextColor: Theme.supportFieldText
                        wrapMode: TextEdit.WrapAnywhere
                        font.pixelSize: g_resolution.getScaleLength(13)
                    }
                }
                SupportButton {
                    id: mFeedbackButton
                    objectName: "sendFeedback"
                    anchors.right: parent.right
                    anchors.rightMargin: g_resolution.getScaleLength(16)
                    anchors.verticalCenter: parent.verticalCenter
                    mTextName: qsTr("Submit feedback")
                    onClicked: console.log("send feedback:", mFeedback.text)
                }
            }

            Rectangle {
                width: parent.width
                height: g_resolution.getScaleLength(76)
                radius: g_resolution.getScaleLength(6)
                color: root.mRowColor
                Column {
                    anchors.left: parent.left
                    anchors.leftMargin: g_resolution.getScaleLength(16)
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: g_resolution.getScaleLength(4)
                    FCheckBox {
                        objectName: "disableUpdate"
                        text: qsTr("Disable automatic update")
                        mIsSelected: g_appModel.disableUpdate
                        onToggled: g_appModel.setDisableUpdateState(checked, true)
                    }
                    FCheckBox {
                        objectName: "gaEnable"
                        text: qsTr("Send part usage data to help improve the software")
                        mIsSelected: g_appModel.gaEnable
                        onToggled: g_appModel.setGAEnable(checked, true)
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: g_resolution.getScaleLength(48)
                radius: g_resolution.getScaleLength(6)
                color: root.mRowColor
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: g_resolution.getScaleLength(16)
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: g_resolution.getScaleLength(6)
                    Image {
                        asynchronous: true
                        anchors.verticalCenter: parent.verticalCenter
                        width: g_resolution.getScaleLength(4)
                        height: g_resolution.getScaleLength(16)
                        source: "qrc:/common/newUI/cpi_title_flag.png"
                    }
                    HText {
                        anchors.verticalCenter: parent.verticalCenter
                        mTextName: qsTr("Thank you for using veldt game equipment. If you need any information or help, you can visit our")
                        mTextColor: root.mTextColor
                    }
                    FTextUnderlineBtn {
                        anchors.verticalCenter: parent.verticalCenter
                        mText: qsTr("Official website")
                        onClicked: Qt.openUrlExternally(g_common.getQuorUrl())
                    }
                }
            }

            SupportButton {
                objectName: "restoreFactory"
                mTextWidth: 200
                width: g_resolution.getScaleLength(200)
                mTextName: qsTr("Restore factory settings")
                onClicked: root.mSender(15)
            }
        }
    }
}
