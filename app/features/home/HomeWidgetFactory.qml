import QtQuick
import Lumivor.Browse

// The view of one feed row by its kind; an empty box for a kind it does not
// draw. Given the values of one HomeRowsModel entry.
Loader {
    id: factory
    property int kind: -1
    property string title
    // The row's cards (posters, tiles or progress cards), changed in place.
    property RowCardsModel cards: null
    property bool ranked: false
    property var archive
    property string taxonomy: "genres"
    property var heroItems: []
    property var slides: []
    property int itemCount: 0
    // Takes a content id; only the home screen gives it (continue-watching rows).
    property var removeHandler: null
    // Whether any of the row shows in its feed's view: carousels move on only then.
    property bool inView: true

    // Whether the row has cards the keyboard can reach.
    readonly property bool focusable: item !== null && item.visible && item.focusEntry !== undefined && itemCount > 0

    function focusEntry(sceneX) {
        return focusable ? item.focusEntry(sceneX) : false
    }
    // The link in the row's heading ("see all"), when the row shows one.
    function headingLink() {
        const link = item && item.visible && item.headingLink ? item.headingLink : null
        return link && link.visible && link.enabled ? link : null
    }

    sourceComponent: {
        switch (kind) {
        case HomeRowsModel.ContentRow: return contentRow
        case HomeRowsModel.SeriesUpdates: return seriesUpdates
        case HomeRowsModel.TermRow:
        case HomeRowsModel.TopicRow: return taxonomyRow
        case HomeRowsModel.Hero: return hero
        case HomeRowsModel.ImageSlider: return imageSlider
        // Only where the page can remove titles (the home screen).
        case HomeRowsModel.ContinueWatching: return removeHandler ? continueRow : emptyBox
        default: return emptyBox
        }
    }

    Component {
        id: contentRow
        PostSliderDesktop {
            title: factory.title
            items: factory.cards
            ranked: factory.ranked
            archive: factory.archive
        }
    }
    Component {
        id: seriesUpdates
        SeriesUpdatesSliderDesktop {
            title: factory.title
            items: factory.cards
            archive: factory.archive
        }
    }
    Component {
        id: taxonomyRow
        TaxonomySliderDesktop {
            title: factory.title
            items: factory.cards
            taxonomy: factory.kind === HomeRowsModel.TopicRow ? "genres" : factory.taxonomy
        }
    }
    Component {
        id: hero
        HeroSliderDesktop { items: factory.heroItems; inView: factory.inView }
    }
    Component {
        id: imageSlider
        ImageSliderDesktop { slides: factory.slides; inView: factory.inView }
    }
    Component {
        id: continueRow
        ContinueWatchingSliderDesktop {
            title: factory.title !== "" ? factory.title : "ادامه تماشا"
            items: factory.cards
            removeHandler: factory.removeHandler
        }
    }
    Component {
        id: emptyBox
        Item { objectName: "emptyRow"; width: 0; height: 0; visible: false }
    }
}
