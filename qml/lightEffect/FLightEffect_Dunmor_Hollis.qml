import QtQuick 2.12
import "qrc:/lightEffect/previewModels.js" as PreviewModels
import "qrc:/theme"

// Light-effect preview of the Dunmor mouse: the same two-colour preview as the Harlo's, in its own colours.
HLightEffect_Harlo_Hollis {
    mModels: PreviewModels.dunmor
    mSecondColor: Theme.lightPreviewGreen
}
