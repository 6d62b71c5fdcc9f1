import QtQuick
import QtQuick.Shapes
import Lumivor
import Lumivor.Browse

// Our own neutral rating mark: an amber disc with a black five-pointed star.
Item {
    id: mark
    property color disc: Theme.ratingMark
    property color ink: Theme.markInk

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: mark.disc
    }
    Shape {
        anchors.fill: parent
        ShapePath {
            fillColor: mark.ink
            strokeColor: "transparent"
            PathPolyline {
                path: {
                    const cx = mark.width / 2, cy = mark.height / 2 + mark.height * 0.03
                    const outer = mark.width * 0.32, inner = outer * 0.42
                    const pts = []
                    for (let i = 0; i <= 10; ++i) {
                        const r = i % 2 === 0 ? outer : inner
                        const a = -Math.PI / 2 + i * Math.PI / 5
                        pts.push(Qt.point(cx + r * Math.cos(a), cy + r * Math.sin(a)))
                    }
                    return pts
                }
            }
        }
    }
}
