pragma Singleton
import QtQuick 2.12

// Every colour the window draws with, by name. Documents import "qrc:/theme" and write Theme.accent, never a
// literal: tst_qmldocuments refuses a literal colour anywhere else. Sizes do not live here: they go through
// g_resolution.getScaleLength(), which scales them with the interface.
//
// A colour is named by its role where it has one; the few that only one drawing uses are named by what they draw.
// Two colours a hair apart are kept apart: merging them would change pixels that the screen pictures compare.
// A property bound to another one (controlBase: theme.white) is a second name for a role the first one also serves.
QtObject {
    id: theme

    // The accent: buttons, selections, links, the chosen entry.
    readonly property color accent: "#6195C2"
    readonly property color accentHover: "#4A7BA6"
    readonly property color accentPale: "#DEE9F1"
    readonly property color accentFaint: "#EEF4F9"
    readonly property color accentBorderHover: "#9BB8D3"
    readonly property color focusMark: "#1F6FD6"

    // Secondary buttons (cancel, back) on a light ground.
    readonly property color secondaryButton: "#EEF2F6"
    readonly property color secondaryButtonHover: "#CFDAE3"

    // Text, from the strongest to the faintest.
    readonly property color textStrong: "#11131D"
    readonly property color text: "#303344"
    readonly property color textSecondary: "#5B6270"
    readonly property color textCaption: "#7A8290"
    readonly property color textFaint: "#7F8A99"
    readonly property color textNote: "#8A93A0"
    readonly property color textDisabled: "#8C95A3"
    readonly property color textMuted: "#9AA3AE"
    readonly property color textPlaceholder: "#9AA3AD"
    readonly property color textOutline: "#2A2D3C"

    // Grounds, lines and the popup shade.
    readonly property color white: "#FFFFFF"
    // White that covers nothing: where a fade from white ends (the colour wheel's centre fading out).
    readonly property color whiteFaded: "#00FFFFFF"
    readonly property color black: "#000000"
    readonly property color border: "#BAC2CA"
    readonly property color panelBackground: "#F5F7FA"
    readonly property color dialogBackground: "#F5F8FA"
    readonly property color pageBackground: "#F4F7FA"
    readonly property color pageBackgroundBottom: "#E3E9F0"
    readonly property color fieldDisabled: "#E4E8ED"
    readonly property color keyPanelGround: "#C9D2DC"
    readonly property color darkBackground: "#24262B"
    readonly property color overlay: "#7F28282A"
    readonly property color popupBorder: "#353637"
    // Not drawn, yet not transparent either: a border that keeps the key's item hit-testable.
    readonly property color nearlyTransparent: "#01000000"

    // The navigation bar and the user label on the dark side of the window.
    readonly property color sidebarChecked: "#3D4155"
    readonly property color sidebarHovered: "#383B4E"
    readonly property color userLabel: "#32353C"
    readonly property color userLabelHovered: "#686E7A"
    readonly property color userLabelPressed: "#222630"

    // The support page.
    readonly property color supportRow: "#B9CBDA"
    readonly property color supportNavigation: "#131625"
    readonly property color supportFieldBackground: "#25272D"
    readonly property color supportFieldText: "#646775"
    readonly property color supportLanguage: "#695E4D"

    // States: errors, recording, success and warning.
    readonly property color error: "#E05A5A"
    readonly property color danger: "#E5484D"
    readonly property color alert: "#D9534F"
    readonly property color alertHover: "#C9302C"
    readonly property color success: "#2DBE6C"
    readonly property color warning: "#F5A623"

    // The battery gauge and the suspension tip's three kinds.
    readonly property color batteryGood: "#49FFE5"
    readonly property color batteryMiddle: "#FF6600"
    readonly property color batteryLow: "#FF1A1A"
    readonly property color tipInfo: "#6DECFF"
    readonly property color tipError: "#FFB3B8"
    readonly property color tipWarning: "#FFE08A"

    // Light colours: the preset palette and the previews' defaults.
    readonly property color lightRed: "#FF0000"
    readonly property color lightOrange: "#FF7F00"
    readonly property color lightYellow: "#FFFF00"
    readonly property color lightGreen: "#00FF00"
    readonly property color lightCyan: "#00FFFF"
    readonly property color lightBlue: "#0000FF"
    readonly property color lightViolet: "#8B00FF"
    readonly property color lightPreview: "#43DEF1"
    readonly property color lightPreviewSecond: "#E24C6B"
    readonly property color lightPreviewGreen: "#7CE24C"
    readonly property color lightStripRose: "#FF3B5C"
    readonly property color lightStripAmber: "#FFB13B"
    readonly property color lightStripIndigo: "#5B6CFF"
    readonly property color lightStripPurple: "#C03BFF"

    // The controls' own style (text fields, check boxes, scroll bars, sliders), enabled and disabled: the bases built
    // on the templates alone draw with these, as the templates' own palette is the platform's.
    readonly property color controlText: "#353637"
    readonly property color controlTextDisabled: "#7F353637"
    readonly property color controlWindowText: "#26282A"
    readonly property color controlWindowTextDisabled: "#BDBEBF"
    readonly property color controlBase: theme.white
    readonly property color controlBaseDisabled: "#D6D6D6"
    readonly property color controlHighlight: "#0066FF"
    readonly property color controlHighlightDisabled: "#F0F6FF"
    readonly property color controlHighlightedText: "#090909"
    readonly property color controlMid: "#BDBDBD"
    readonly property color controlMidlight: "#E4E4E4"
    readonly property color controlLight: "#F6F6F6"
    readonly property color controlWindow: theme.white
    readonly property color controlDark: theme.controlText
}
