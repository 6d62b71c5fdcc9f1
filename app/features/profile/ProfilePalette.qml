pragma Singleton
import QtQuick
import Lumivor
import Lumivor.Account

// Which theme colour shows a purchase's state; the colours are the theme's.
QtObject {
    // A purchase state's colour: pending, completed, failed, refunded.
    function statusColor(status) {
        switch (status) {
        case PurchaseState.Pending: return Theme.purchasePending
        case PurchaseState.Completed: return Theme.purchaseCompleted
        case PurchaseState.Failed: return Theme.purchaseFailed
        default: return Theme.purchaseRefunded
        }
    }
}
