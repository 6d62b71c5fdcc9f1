pragma Singleton
import QtQuick

// The root navigator, reachable without a view context (toasts, app events).
QtObject {
    property var stack: null

    // Replaces every route by a new page with a fade-in of the given length.
    function replaceAll(component, fadeMs, properties) {
        if (!stack)
            return null
        stack.fadeMs = fadeMs
        return stack.replace(null, component, properties || {})
    }
}
