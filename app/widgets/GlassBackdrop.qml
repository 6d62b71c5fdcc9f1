pragma Singleton
import QtQuick

// What glass panels blur when they name nothing of their own: the backdrop
// layer of the screen on show (the main shell's), drawn behind its panels.
QtObject {
    property Item item: null
}
