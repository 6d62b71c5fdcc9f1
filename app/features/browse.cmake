# Browsing: the home feed and its rows, continue watching, topics, the
# catalogue archive, search, people, notifications and the watchlist.
lv_add_area_module(lv_browse Lumivor.Browse
  QML
    home/BrowseTheme.qml
    home/FeedFooter.qml
    home/FeedRowsView.qml
    home/HomeScreen.qml
    home/HomeSkeleton.qml
    home/HomeWidgetFactory.qml
    home/MovieCardDesktop.qml
    home/PostSliderDesktop.qml
    home/RatingMark.qml
    home/RowHeading.qml
    home/RowList.qml
    home/SeriesUpdatesSliderDesktop.qml
    home/Shimmer.qml
    home/TaxonomySliderDesktop.qml
  SOURCES
    home/archive_info.cpp
    home/archive_info.h
    home/browse_views.cpp
    home/browse_views.h
    home/hero_item_model.cpp
    home/hero_item_model.h
    home/home_provider.cpp
    home/home_provider.h
    home/home_row_views.cpp
    home/home_row_views.h
    home/home_rows_model.cpp
    home/home_rows_model.h
    home/post_item.cpp
    home/post_item.h
    home/taxonomy_item.cpp
    home/taxonomy_item.h
    home/widget_feed.cpp
    home/widget_feed.h
)
