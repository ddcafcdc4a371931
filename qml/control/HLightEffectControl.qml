import QtQuick 2.12
import "qrc:/lightEffect"
import "qrc:/lightEffect/previewModels.js" as PreviewModels

// Holder of the lighting page's light-effect preview: one preview per model family, of which the one serving the
// device name given to matchingModel is made and shown; the others are not made (a preview of the keyboards is a
// picture and a light per key). The show signals choose the effect a preview shows, also before it is made.
Item {
    id: root

    property string mDevice: ""
    readonly property var mPreviews: [mHarlo, mNordic, mQuenby8A, mQuenbyRGB, mDunmor]

    signal clickQuenby_8A_Btn(int key)
    signal clickQuenby_RGB_Btn(int key)
    signal showQuenby_8A_Btn(bool flag)
    signal showQuenby_RGB_Btn(bool flag)
    signal showHarloHollis(int index)
    signal showNordic(int index)
    signal showQuenby_8A(int index)
    signal showDunmorHollis(int index)

    // Makes and shows the preview that serves device, letting go of the one shown before; true when there is one.
    function matchingModel(device) {
        mDevice = device
        var found = false
        for (var i = 0; i < mPreviews.length; ++i) {
            var match = !found && mPreviews[i].serves(device)
            mPreviews[i].active = match
            found = found || match
        }
        return found
    }

    // The RGB keyboard's selected key (-1: none).
    function getQuenby_RGB_CurrentKey() {
        return mQuenbyRGB.item ? mQuenbyRGB.item.mCurrentKey : -1
    }

    onShowHarloHollis: mHarlo.showPage(index)
    onShowNordic: mNordic.showPage(index)
    onShowDunmorHollis: mDunmor.showPage(index)
    onShowQuenby_8A: {
        mQuenby8A.showPage(index)
        mQuenbyRGB.showPage(index)
    }
    onShowQuenby_8A_Btn: mQuenby8A.enabled = flag
    onShowQuenby_RGB_Btn: mQuenbyRGB.enabled = flag
    onClickQuenby_RGB_Btn: {
        if (mQuenbyRGB.item)
            mQuenbyRGB.item.mCurrentKey = key
    }

    HPreviewSlot {
        id: mHarlo
        anchors.fill: parent
        mModels: PreviewModels.harlo
        sourceComponent: HLightEffect_Harlo_Hollis {
            objectName: "harloPreview"
        }
    }
    HPreviewSlot {
        id: mNordic
        anchors.fill: parent
        mModels: PreviewModels.nordic
        sourceComponent: HLightEffect_Nordic {
            objectName: "nordicPreview"
        }
    }
    HPreviewSlot {
        id: mQuenby8A
        anchors.fill: parent
        mModels: PreviewModels.quenby8a
        sourceComponent: FKeyboard_Quenby_8A {
            objectName: "quenby8aPreview"
            onClickBtn: root.clickQuenby_8A_Btn(key)
        }
    }
    HPreviewSlot {
        id: mQuenbyRGB
        anchors.fill: parent
        mModels: PreviewModels.quenbyRgb
        sourceComponent: HKeyboard_Quenby_RGB {
            objectName: "quenbyRgbPreview"
            onClickBtn: root.clickQuenby_RGB_Btn(key)
        }
    }
    HPreviewSlot {
        id: mDunmor
        anchors.fill: parent
        mModels: PreviewModels.dunmor
        sourceComponent: FLightEffect_Dunmor_Hollis {
            objectName: "dunmorPreview"
        }
    }
}
