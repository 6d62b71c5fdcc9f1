import QtQuick
import Qt5Compat.GraphicalEffects
import Lumivor
import Lumivor.Browse

// The round arrow button of the carousels: 36 px, blurring what lies behind
// it (the `backdrop` item) unless performance mode is on. A disabled button is
// faint, ignores taps and takes no hover.
Item {
    id: button
    property int glyph: 0
    property bool disabled: false
    // The fill at rest when blurred: the hero's is lighter than the slider's.
    property color restFill: Theme.navButton
    property Item backdrop: null
    signal tapped()

    readonly property bool performanceMode: GlobalDataService.performanceMode
    // Cleared on press, release and cancel, so a tapped button does not stay lit.
    property bool isHovered: false

    width: 36
    height: 36
    opacity: disabled ? 0.2 : 1
    Behavior on opacity { NumberAnimation { duration: 200 } }
    Accessible.role: Accessible.Button

    Loader {
        anchors.fill: parent
        active: !button.performanceMode && button.backdrop !== null
        sourceComponent: Item {
            // At half size, as the glass panels blur theirs.
            ShaderEffectSource {
                id: behind
                anchors.fill: parent
                visible: false
                live: true
                textureSize: Qt.size(button.width / 2, button.height / 2)
                sourceItem: button.backdrop
                sourceRect: {
                    void (button.x + button.y);
                    return button.backdrop ? button.mapToItem(button.backdrop, 0, 0, button.width, button.height)
                                           : Qt.rect(0, 0, 0, 0);
                }
            }
            GaussianBlur {
                id: blur
                width: button.width / 2
                height: button.height / 2
                visible: false
                source: behind
                deviation: 4
                radius: 8
                samples: 17
            }
            Rectangle { id: round; anchors.fill: parent; radius: width / 2; visible: false }
            OpacityMask { anchors.fill: parent; source: blur; maskSource: round }
        }
    }

    Rectangle {
        objectName: "navFill"
        anchors.fill: parent
        radius: width / 2
        color: button.performanceMode ? (button.isHovered ? Theme.navButtonSolidHover : Theme.navButtonSolid)
                                      : (button.isHovered ? Theme.navButtonHover : button.restFill)
        Behavior on color { ColorAnimation { duration: 150 } }
        border.color: Theme.navButtonBorder
        border.width: 1
    }
    LvIcon { anchors.centerIn: parent; glyph: button.glyph; size: 18; color: Theme.text }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: !button.disabled
        cursorShape: button.disabled ? Qt.ArrowCursor : Qt.PointingHandCursor
        onEntered: if (!button.disabled) button.isHovered = true
        onExited: button.isHovered = false
        onPressed: button.isHovered = false
        onCanceled: button.isHovered = false
        onClicked: {
            button.isHovered = false
            if (!button.disabled)
                button.tapped()
        }
    }
}
