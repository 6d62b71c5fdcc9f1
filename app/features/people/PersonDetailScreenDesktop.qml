import QtQuick
import Lumivor
import Lumivor.Browse

// A person page: the hero with names, chips and photo, the facts and the
// biography, and rows of the person's films and series ("see all" beyond
// twelve opens the works grid). Its state is made with the page.
FocusScope {
    id: screen
    objectName: "personScreen"
    property int personId

    readonly property alias provider: person
    readonly property Item initialFocus: movies.visible ? movies.firstCard : (series.visible ? series.firstCard : null)

    // Disposed with its page by the page's scope.
    PersonProvider { id: person }

    // The person comes after the page took the focus: the focus, still on the
    // page (or around it), moves to the first card once it shows.
    onInitialFocusChanged: Qt.callLater(screen.passHeldFocus)
    function passHeldFocus() {
        if (person.pageVisible)
            FocusNavigator.passHeldFocus(screen, screen.initialFocus)
    }
    function showTopAfterUp(from) {
        let now = screen.Window.activeFocusItem
        let inside = false
        for (let up = now; up && !inside; up = up.parent)
            inside = up === column
        if (now === from || !inside)
            flick.contentY = 0
    }
    Component.onCompleted: person.load(screen.personId)

    readonly property var model: person.person

    Rectangle {
        objectName: "personLoading"
        visible: person.isLoading
        anchors.centerIn: parent
        width: 40
        height: 40
        radius: 20
        color: "transparent"
        border.width: 3
        border.color: Theme.primary
        RotationAnimation on rotation { running: person.isLoading; from: 0; to: 360; duration: 900; loops: Animation.Infinite }
    }

    CustomErrorWidget {
        objectName: "personError"
        anchors.fill: parent
        visible: !person.isLoading && (person.hasError || !person.hasPerson)
        error: person.hasError ? person.error : "اطلاعاتی یافت نشد."
        onRetry: person.retry()
    }

    ShellPageTitle {
        anchors.fill: parent
        visible: !person.isLoading && !person.hasError && person.hasPerson
        title: visible ? person.title : undefined

        Flickable {
            id: flick
            objectName: "personScroll"
            anchors.fill: parent
            contentHeight: column.implicitHeight + 48
            clip: true
            // The rows below the first one grow after the first film took the
            // focus, and a scroll to it before was cut short: scroll again.
            onContentHeightChanged: {
                if (screen.initialFocus && screen.initialFocus.activeFocus)
                    FocusNavigator.focusFirstIn(screen.initialFocus)
            }
            Column {
                id: column
                x: 24
                y: 24
                width: flick.width - 48
                spacing: 24

                // The hero and the facts hold no control: once the films took
                // the focus they are scrolled away, and Up that finds nothing
                // more above in the page brings them back.
                Keys.onUpPressed: (event) => {
                    event.accepted = false
                    Qt.callLater(screen.showTopAfterUp, screen.Window.activeFocusItem)
                }

                PersonHeroDesktop {
                    width: parent.width
                    model: screen.model
                    chips: person.chips
                }
                PersonFactsDesktop {
                    width: parent.width
                    facts: person.facts
                    biography: screen.model.biographyHtml
                }
                PersonWorksRow {
                    id: movies
                    objectName: "personMovies"
                    width: parent.width
                    visible: works.total > 0
                    title: "فیلم\u200Cهای این شخص"
                    works: person.movies
                }
                PersonWorksRow {
                    id: series
                    objectName: "personSeries"
                    width: parent.width
                    visible: works.total > 0
                    title: "سریال\u200Cهای این شخص"
                    works: person.series
                }
            }
        }
    }
}
