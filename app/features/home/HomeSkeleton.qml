import QtQuick
import Lumivor
import Lumivor.Browse

// The placeholder of a feed with nothing to show yet: blocks in the shape of
// a typical home page under one sweeping shimmer.
Item {
    id: skeleton
    objectName: "homeSkeleton"
    clip: true
    property real phase: 0
    NumberAnimation on phase {
        from: 0; to: 1; duration: 1500; loops: Animation.Infinite
        running: skeleton.visible
    }

    component Block: Shimmer {
        frame: skeleton
        phase: skeleton.phase
        baseColor: Theme.shimmerBase
        highlightColor: Theme.skeletonHighlight
    }

    Column {
        width: parent.width
        spacing: 0

        // Hero.
        Item {
            width: parent.width
            height: 550
            // Corners of 24 at the top, 4 at the bottom.
            Item {
                width: parent.width; height: parent.height - 20; clip: true
                Block { width: parent.width; height: parent.height + 30; radius: 24 }
            }
            Item {
                y: parent.height - 20; width: parent.width; height: 20; clip: true
                Block { y: -10; width: parent.width; height: 30; radius: 4 }
            }
            Column {
                anchors.left: parent.left
                anchors.leftMargin: 48
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 80
                spacing: 14
                Block { width: 320; height: 36; radius: 8 }
                Row { spacing: 10; Block { width: 70; height: 26; radius: 13 } Block { width: 70; height: 26; radius: 13 } }
                Block { width: 420; height: 16; radius: 6 }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 48
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 80
                spacing: 12
                Block { width: 44; height: 44; radius: 22 }
                Block { width: 44; height: 44; radius: 22 }
                Block { width: 90; height: 12; radius: 6; anchors.verticalCenter: parent.verticalCenter }
            }
        }
        Item { width: 1; height: 24 }

        // A poster row.
        Item {
            width: parent.width
            height: 24 + 16 + 260
            Block { anchors.left: parent.left; width: 160; height: 24; radius: 6 }
            Block { anchors.right: parent.right; width: 80; height: 16; radius: 6 }
            Row {
                y: 40
                anchors.left: parent.left
                spacing: 16
                Repeater {
                    model: 8
                    Column {
                        spacing: 8
                        Block { width: 140; height: 210; radius: 16 }
                        Block { width: 110; height: 12; radius: 6; anchors.horizontalCenter: parent.horizontalCenter }
                        Block { width: 50; height: 10; radius: 5; anchors.horizontalCenter: parent.horizontalCenter }
                    }
                }
            }
        }
        Item { width: 1; height: 28 }

        // A series-updates row.
        Item {
            width: parent.width
            height: 24 + 16 + 235
            Block { anchors.left: parent.left; width: 180; height: 24; radius: 6 }
            Block { anchors.right: parent.right; width: 80; height: 16; radius: 6 }
            Row {
                y: 40
                anchors.left: parent.left
                spacing: 20
                Repeater {
                    model: 4
                    Column {
                        spacing: 12
                        Block { width: 310; height: 180; radius: 16 }
                        Block { width: 160; height: 14; radius: 6; anchors.horizontalCenter: parent.horizontalCenter }
                    }
                }
            }
        }
        Item { width: 1; height: 28 }

        // A term row.
        Item {
            width: parent.width
            height: 24 + 16 + 90
            Block { anchors.left: parent.left; width: 140; height: 24; radius: 6 }
            Row {
                y: 40
                anchors.left: parent.left
                spacing: 14
                Repeater {
                    model: 7
                    Block { width: 185; height: 90; radius: 16 }
                }
            }
        }
        Item { width: 1; height: 40 }
    }
}
