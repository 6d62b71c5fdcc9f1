import QtQuick
import Lumivor
import Lumivor.Browse

// The placeholder grid while a listing loads: `count` shimmering cards in the
// grid's columns, not scrolling.
Item {
    id: skeleton
    objectName: "archiveSkeleton"
    property int count: 18

    readonly property int columns: Math.max(1, Math.floor((width + 16) / (160 + 16)))
    clip: true

    Grid {
        id: grid
        columns: skeleton.columns
        rowSpacing: 20
        columnSpacing: 16
        Repeater {
            model: skeleton.count
            Item {
                width: 160
                height: 260
                Shimmer {
                    id: poster
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 140
                    height: 210
                    radius: Theme.radiusLarge
                }
                Shimmer {
                    anchors.top: poster.bottom
                    anchors.topMargin: 10
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 100
                    height: 12
                    radius: 6
                }
                Shimmer {
                    anchors.top: poster.bottom
                    anchors.topMargin: 30
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 60
                    height: 10
                    radius: 5
                }
            }
        }
    }
}
