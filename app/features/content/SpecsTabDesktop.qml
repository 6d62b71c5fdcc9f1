import QtQuick
import QtQuick.Layouts
import Lumivor
import Lumivor.Title

// The specifications tab: the facts in rows of three, the description, the
// update history, the dubbing studios and the cast row. Year, countries and
// languages open the search filtered by them.
Column {
    id: tab
    objectName: "specsTab"
    // A ContentDetailModel, and the cast and dubbing studios as list models.
    required property var detail
    required property var cast
    required property var dubStudios

    spacing: 0

    // The facts in their order, each only when it is there. A value is a text,
    // or the terms of a link list (kind "terms") or the year link (kind "year").
    readonly property var facts: {
        const d = detail
        const list = []
        if (d.year !== "")
            list.push({ glyph: 0xED49, label: "سال انتشار", kind: "year", text: d.year })
        if (d.ageRating !== "" && d.ageRating !== "N/A")
            list.push({ glyph: 0xED4A, label: "رده سنی", kind: "text", text: d.ageRating })
        if (d.runtime !== "")
            list.push({ glyph: 0xED4B, label: "مدت زمان", kind: "text", text: d.runtime + " دقیقه" })
        if (d.hasSeriesInfo && d.seriesInfo.network !== "")
            list.push({ glyph: 0xEB33, label: "شبکه پخش", kind: "text", text: d.seriesInfo.network })
        if (d.hasSeriesInfo && d.seriesInfo.status !== "")
            list.push({ glyph: 0xED4C, label: "وضعیت پخش", kind: "text", text: d.seriesInfo.status })
        if (d.hasSeriesInfo && d.seriesInfo.scheduleDays.length > 0)
            list.push({ glyph: 0xED49, label: "روزهای پخش", kind: "text", text: d.seriesInfo.scheduleDays.join("، ") })
        if (d.taxonomies.countries.length > 0)
            list.push({ glyph: 0xED4D, label: "کشور(ها)", kind: "terms", key: "countries", terms: d.taxonomies.countries })
        if (d.taxonomies.languages.length > 0)
            list.push({ glyph: 0xED4E, label: "زبان(ها)", kind: "terms", key: "languages", terms: d.taxonomies.languages })
        if (d.extraInfo.budget !== "")
            list.push({ glyph: 0xED4F, label: "بودجه ساخت", kind: "text", text: d.extraInfo.budget })
        if (d.extraInfo.top250Rank !== "")
            list.push({ glyph: 0xED50, label: "رتبه در ۲۵۰ اثر برتر IMDb", kind: "text", text: "#" + d.extraInfo.top250Rank })
        if (d.extraInfo.awards !== "")
            list.push({ glyph: 0xED51, label: "جوایز و افتخارات", kind: "text", text: d.extraInfo.awards })
        return list
    }
    readonly property var factRows: {
        const rows = []
        for (let i = 0; i < facts.length; i += 3)
            rows.push(facts.slice(i, i + 3))
        return rows
    }

    // At the start side: the alignment follows the mirroring.
    component SectionTitle: Text {
        width: parent ? parent.width : implicitWidth
        horizontalAlignment: Text.AlignLeft
        font.family: Theme.fontFamilyBold
        font.bold: true
        font.pixelSize: 16
        color: Theme.text
    }
    component Gap: Item { width: 1 }

    // 1. The facts.
    CinematicGlassBox {
        objectName: "factsPanel"
        visible: tab.facts.length > 0
        width: tab.width
        height: visible ? factsColumn.implicitHeight + 32 : 0
        radius: 16
        padding: 0
        color: Theme.glass

        Column {
            id: factsColumn
            x: 24
            y: 16
            width: parent.width - 48
            Repeater {
                model: tab.factRows
                delegate: Column {
                    id: factRow
                    required property var modelData
                    required property int index
                    objectName: "factRow" + index
                    width: factsColumn.width
                    Row {
                        id: cells
                        width: parent.width
                        readonly property real rowHeight: Math.max(cell0.implicitHeight, cell1.implicitHeight, cell2.implicitHeight)
                        FactCell { id: cell0; fact: factRow.modelData[0]; position: 0; filled: factRow.modelData.length; width: cells.width / 3; height: cells.rowHeight }
                        FactCell { id: cell1; fact: factRow.modelData.length > 1 ? factRow.modelData[1] : null; position: 1; filled: factRow.modelData.length; width: cells.width / 3; height: cells.rowHeight }
                        FactCell { id: cell2; fact: factRow.modelData.length > 2 ? factRow.modelData[2] : null; position: 2; filled: factRow.modelData.length; width: cells.width / 3; height: cells.rowHeight }
                    }
                    Rectangle {
                        objectName: "factRowDivider"
                        visible: factRow.index < tab.factRows.length - 1
                        width: parent.width
                        height: visible ? 1 : 0
                        color: Theme.rowDivider
                    }
                }
            }
        }
    }

    // One cell: icon, label, value; a thin line on its left unless it is the
    // last filled cell of its row.
    component FactCell: Item {
        id: cell
        property var fact: null
        property int position: 0
        property int filled: 0
        objectName: fact ? "fact_" + fact.label : "factEmpty"
        implicitHeight: fact ? content.implicitHeight + 24 : 0

        Rectangle {
            objectName: "factDivider"
            visible: cell.fact !== null && cell.position < cell.filled - 1
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.topMargin: 12
            anchors.bottomMargin: 12
            width: 1
            color: Theme.factDivider
            // The left side in every reading direction.
            LayoutMirroring.enabled: false
        }
        RowLayout {
            id: content
            visible: cell.fact !== null
            anchors.fill: parent
            anchors.topMargin: 12
            anchors.bottomMargin: 12
            anchors.leftMargin: 16
            anchors.rightMargin: cell.position === 0 ? 0 : 16
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: false
            layoutDirection: Qt.RightToLeft
            spacing: 12
            LvIcon {
                Layout.alignment: Qt.AlignTop
                glyph: cell.fact ? cell.fact.glyph : 0
                size: 18
                color: Theme.primary
            }
            Column {
                Layout.fillWidth: true
                spacing: 6
                LayoutMirroring.enabled: true
                LayoutMirroring.childrenInherit: true
                Text {
                    width: parent.width
                    text: cell.fact ? cell.fact.label : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    color: Theme.factLabel
                }
                Loader {
                    width: parent.width
                    sourceComponent: !cell.fact ? undefined
                                     : cell.fact.kind === "terms" ? termsValue
                                     : cell.fact.kind === "year" ? yearValue : textValue
                    property var fact: cell.fact
                }
            }
        }
    }

    Component {
        id: textValue
        Text {
            objectName: "factValue"
            text: parent ? parent.fact.text : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamilyBold
            font.bold: true
            font.pixelSize: 12
            color: Theme.text
        }
    }
    Component {
        id: yearValue
        FocusableControl {
            id: yearLink
            objectName: "yearLink"
            readonly property string year: parent ? parent.fact.text : ""
            width: yearText.implicitWidth
            height: yearText.implicitHeight
            focusRadius: 4
            Accessible.name: year
            onClicked: ShellProvider.openSearchWithFilters({"year": year})
            Text {
                id: yearText
                text: yearLink.year
                textFormat: Text.PlainText
                font.family: Theme.fontFamilyBold
                font.bold: true
                font.pixelSize: 12
                color: Theme.text
            }
        }
    }
    Component {
        id: termsValue
        Flow {
            id: terms
            readonly property var fact: parent ? parent.fact : null
            spacing: 4
            Repeater {
                model: terms.fact ? terms.fact.terms : []
                delegate: FocusableControl {
                    required property var modelData
                    required property int index
                    objectName: terms.fact.key + "Link" + modelData.id
                    width: termText.implicitWidth
                    height: termText.implicitHeight
                    focusRadius: 4
                    Accessible.name: modelData.name
                    onClicked: {
                        const filters = {}
                        filters[terms.fact.key] = [String(modelData.id)]
                        ShellProvider.openSearchWithFilters(filters)
                    }
                    Text {
                        id: termText
                        text: modelData.name + (index < terms.fact.terms.length - 1 ? "،" : "")
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamilyBold
                        font.bold: true
                        font.pixelSize: 12
                        color: Theme.text
                    }
                }
            }
        }
    }

    Gap { height: tab.facts.length > 0 ? 28 : 0 }

    // 3. The description, only when it shows some text.
    Column {
        objectName: "descriptionBlock"
        visible: tab.detail.showsDescription
        width: tab.width
        spacing: 12
        SectionTitle { text: "توضیحات بیشتر" }
        CinematicGlassBox {
            width: parent.width
            height: description.implicitHeight + 40
            radius: 16
            padding: 20
            Text {
                id: description
                objectName: "descriptionText"
                width: parent.width
                text: tab.detail.descriptionHtml
                textFormat: Text.RichText
                wrapMode: Text.Wrap
                lineHeight: 1.7
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.textSubtle
                linkColor: Theme.primary
                onLinkActivated: function(link) { ExternalUrl.openUrl(link) }

                RichTextLinks { text: description; linkName: "descriptionLink" }
            }
        }
        Gap { height: 16 }
    }

    // 4. The update history.
    Column {
        objectName: "updatesBlock"
        visible: tab.detail.extraInfo.updates.length > 0
        width: tab.width
        spacing: 12
        SectionTitle { text: "به‌روزرسانی‌ها" }
        CinematicGlassBox {
            width: parent.width
            height: updates.implicitHeight + 16
            radius: 16
            padding: 0
            Column {
                id: updates
                x: 20
                y: 8
                width: parent.width - 40
                Repeater {
                    model: tab.detail.extraInfo.updates
                    delegate: RowLayout {
                        required property var modelData
                        objectName: "updateEntry"
                        width: updates.width
                        height: Math.max(18, entryTitle.implicitHeight) + 20
                        spacing: 12
                        LvIcon { glyph: 0xED43; size: 18; color: Theme.primary }
                        Text {
                            id: entryTitle
                            Layout.fillWidth: true
                            text: modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            color: Theme.text
                        }
                        Text {
                            visible: modelData.date !== ""
                            text: modelData.date
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            color: Theme.updateDate
                        }
                    }
                }
            }
        }
        Gap { height: 16 }
    }

    // 5. The dubbing studios.
    Column {
        objectName: "dubbingBlock"
        visible: tab.dubStudios.count > 0
        width: tab.width
        spacing: 12
        SectionTitle { text: "دوبله" }
        Repeater {
            model: tab.dubStudios
            delegate: CinematicGlassBox {
                id: studio
                required property string name
                required property string description
                required property var castChips
                objectName: "dubStudio"
                width: tab.width
                height: studioColumn.implicitHeight + 40
                radius: 16
                padding: 20
                color: Theme.glass
                Column {
                    id: studioColumn
                    width: parent.width
                    spacing: 0
                    Row {
                        // At the start side: the anchor follows the mirroring.
                        anchors.left: parent.left
                        spacing: 10
                        LvIcon { glyph: 0xED52; size: 18; color: Theme.primary }
                        Text {
                            text: studio.name
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamilyBold
                            font.bold: true
                            font.pixelSize: 14
                            color: Theme.text
                        }
                    }
                    Text {
                        visible: studio.description !== ""
                        topPadding: 10
                        width: parent.width
                        text: studio.description
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        lineHeight: 1.7
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        color: Theme.textSubtle
                    }
                    Item { width: 1; height: studio.castChips.length > 0 ? 14 : 0 }
                    Flow {
                        visible: studio.castChips.length > 0
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: studio.castChips
                            delegate: Rectangle {
                                required property string modelData
                                objectName: "dubChip"
                                width: chipText.implicitWidth + 24
                                height: chipText.implicitHeight + 12
                                radius: 10
                                color: Theme.studioChip
                                Text {
                                    id: chipText
                                    objectName: "dubChipText"
                                    anchors.centerIn: parent
                                    text: modelData
                                    textFormat: Text.PlainText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 12
                                    color: Theme.text
                                }
                            }
                        }
                    }
                }
            }
        }
        Gap { height: 16 }
    }

    // 6. The cast.
    Column {
        objectName: "castBlock"
        visible: tab.cast.count > 0
        width: tab.width
        spacing: 16
        SectionTitle { text: "بازیگران و عوامل" }
        CastListDesktop {
            width: parent.width
            people: tab.cast
        }
    }
}
