import QtQuick
import Lumivor
import Lumivor.Browse

// One mark per page in reading order: the current one a long white bar.
Row {
    id: marks
    objectName: "carouselMarks"
    property int count: 0
    property int current: 0

    Repeater {
        model: marks.count
        Item {
            required property int index
            objectName: "mark" + index
            width: bar.width + 6
            height: 4
            Rectangle {
                id: bar
                x: 3
                width: index === marks.current ? 22 : 6
                height: 4
                radius: 2
                color: index === marks.current ? Theme.text : Theme.carouselMarkOff
                Behavior on width { NumberAnimation { duration: 300 } }
                Behavior on color { ColorAnimation { duration: 300 } }
            }
        }
    }
}
