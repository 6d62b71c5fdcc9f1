pragma Singleton
import QtQuick
import Lumivor.Account

// The account area's own colours beside the application's theme: the gold of
// an active subscription, the purchase states, the notes.
QtObject {
    readonly property color gold: "#FFD700"
    readonly property color goldDeep: "#382A14"
    readonly property color goldDark: "#1E180A"
    readonly property color goldGlow: Qt.rgba(1, 0.843, 0, 0.25)
    readonly property color amber: "#FFC107"
    readonly property color warning: "#FF9800"
    readonly property color warningWash: Qt.rgba(1, 0.596, 0, 0.12)
    readonly property color info: "#42A5F5"
    readonly property color infoWash: Qt.rgba(0.259, 0.647, 0.961, 0.12)
    readonly property color danger: "#FF3B30"
    readonly property color dangerWash: Qt.rgba(1, 0.231, 0.188, 0.14)
    readonly property color verified: "#43A047"
    readonly property color verifiedWash: Qt.rgba(0.263, 0.627, 0.278, 0.15)
    readonly property color completed: "#19D700"
    readonly property color refunded: "#42A5F5"
    readonly property color fieldFill: Qt.rgba(1, 1, 1, 0.04)
    readonly property color fieldBorder: Qt.rgba(1, 1, 1, 0.14)
    readonly property color barrierDeep: Qt.rgba(0, 0, 0, 0.87)
    readonly property color track: Qt.rgba(1, 1, 1, 0.08)

    // A purchase state's colour: pending, completed, failed, refunded.
    function statusColor(status) {
        switch (status) {
        case PurchaseState.Pending: return warning
        case PurchaseState.Completed: return completed
        case PurchaseState.Failed: return danger
        default: return refunded
        }
    }
}
