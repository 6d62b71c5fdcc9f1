import QtQuick
import Lumivor

// Keys reach the links of a rich text as a click does: each laid-out link gets
// a focusable control over it. Put it inside the Text: RichTextLinks { text: parent }.
// A Text tells the link at a point but not where its links are, so the laid
// out text is probed once per layout.
Item {
    id: links
    required property Text text
    property string linkName: "textLink"
    anchors.fill: parent

    property var spans: []
    function find() {
        const found = []
        if (text.text.indexOf("<a ") >= 0 && text.width > 0) {
            const step = 3
            const rowStep = 4
            for (let y = rowStep / 2; y < text.height; y += rowStep) {
                let run = null
                for (let x = 0; x <= text.width + step; x += step) {
                    const link = x < text.width ? text.linkAt(x, y) : ""
                    if (run && link === run.link) {
                        run.width = x + step - run.x
                        continue
                    }
                    if (run)
                        add(found, run, rowStep)
                    run = link !== "" ? { link: link, x: x, y: y - rowStep / 2, width: step, height: rowStep } : null
                }
            }
        }
        spans = found
    }
    // A run right below one of the same link and place grows it.
    function add(found, run, rowStep) {
        for (const span of found) {
            if (span.link === run.link && Math.abs(span.y + span.height - run.y) < 0.5
                    && Math.abs(span.x - run.x) <= 6 && Math.abs(span.width - run.width) <= 6) {
                span.height += rowStep
                span.x = Math.min(span.x, run.x)
                span.width = Math.max(span.width, run.width)
                return
            }
        }
        found.push(run)
    }
    Connections {
        target: links.text
        function onTextChanged() { Qt.callLater(links.find) }
        function onWidthChanged() { Qt.callLater(links.find) }
        function onHeightChanged() { Qt.callLater(links.find) }
    }
    Component.onCompleted: Qt.callLater(find)

    Repeater {
        model: links.spans
        delegate: FocusableControl {
            required property var modelData
            objectName: links.linkName
            x: modelData.x - 2
            y: modelData.y
            width: modelData.width + 4
            height: modelData.height
            focusRadius: 4
            Accessible.role: Accessible.Link
            Accessible.name: modelData.link
            onClicked: links.text.linkActivated(modelData.link)
        }
    }
}
