import QtQuick
import QtQuick.Controls
import Lumivor

// Asks for a new code once the countdown is over; dimmed while it runs.
AuthButton {
    property int secondsLeft: 0
    property string label
    kind: "text"
    text: label
    enabled: secondsLeft <= 0
    textColor: enabled ? Theme.primary : Theme.textMuted
    // At the panel's left end.
    x: 0
}
