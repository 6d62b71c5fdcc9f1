import QtQuick
import Lumivor
import Lumivor.Browse
import Lumivor.Title

// The title page while it loads: the hero, the tab bar and the tab's content
// as shimmering blocks that do not scroll.
Item {
    id: skeleton
    objectName: "contentSkeleton"

    Column {
        id: blocks
        width: parent.width
        Shimmer {
            frame: blocks
            phase: sweep.phase
            width: blocks.width
            height: 480
            radius: 20
            baseColor: Theme.shimmerBase
            highlightColor: Theme.shimmerHighlight
        }
        Item { width: 1; height: 2 }
        // Rounded lower corners only: the box's upper corners stand above the clip.
        Item {
            objectName: "skeletonTabBar"
            width: blocks.width
            height: 48
            clip: true
            Shimmer {
                frame: blocks
                phase: sweep.phase
                y: -radius
                width: parent.width
                height: parent.height + radius
                radius: 16
                baseColor: Theme.shimmerBase
                highlightColor: Theme.shimmerHighlight
            }
        }
        Item { width: 1; height: 24 }
        Shimmer {
            frame: blocks
            phase: sweep.phase
            width: blocks.width
            height: 200
            radius: 16
            baseColor: Theme.shimmerBase
            highlightColor: Theme.shimmerHighlight
        }
    }

    QtObject {
        id: sweep
        property real phase: 0
        property NumberAnimation run: NumberAnimation {
            target: sweep; property: "phase"; from: 0; to: 1
            duration: 1500; loops: Animation.Infinite
            running: skeleton.visible
        }
    }
}
