# Browsing: the home feed and its rows, continue watching, topics, the
# catalogue archive, search, people, notifications and the watchlist.
lv_add_area_module(lv_browse Lumivor.Browse
  QML
    archive/AdvancedSearchModalDesktop.qml
    archive/ArchiveScreenDesktop.qml
    archive/ArchiveSkeletonDesktop.qml
    archive/CatalogFilterButtonDesktop.qml
    archive/CatalogFilterChipsDesktop.qml
    archive/CatalogGridDesktop.qml
    archive/CatalogSortButtonDesktop.qml
    archive/FilterGroupSection.qml
    home/BannerCardDesktop.qml
    home/CarouselMarks.qml
    home/CarouselNavButton.qml
    home/CarouselPager.qml
    home/ContinueWatchingDesktopCard.qml
    home/ContinueWatchingScreenDesktop.qml
    home/ContinueWatchingSliderDesktop.qml
    home/ExternalLinkDialog.qml
    home/FeedFooter.qml
    home/FeedRowsView.qml
    home/HeroInfoPanel.qml
    home/HeroRating.qml
    home/HeroSliderDesktop.qml
    home/HomeScreen.qml
    home/HomeSkeleton.qml
    home/HomeWidgetFactory.qml
    home/ImageSliderDesktop.qml
    home/MovieCardDesktop.qml
    home/PostSliderDesktop.qml
    home/RatingMark.qml
    home/RowHeading.qml
    home/RowList.qml
    home/SeriesUpdatesSliderDesktop.qml
    home/Shimmer.qml
    home/TaxonomySliderDesktop.qml
    home/TopicScreenDesktop.qml
    notifications/NotificationRowDesktop.qml
    notifications/NotificationScreenDesktop.qml
    people/PersonDetailScreenDesktop.qml
    people/PersonFactsDesktop.qml
    people/PersonHeroDesktop.qml
    people/PersonWorksRow.qml
    people/PersonWorksScreenDesktop.qml
    search/SearchBoxDesktop.qml
    search/SearchLiveResults.qml
    search/SearchResultItemDesktop.qml
    search/SearchScreenDesktop.qml
    search/SearchSortBar.qml
    search/SearchSuggestionChip.qml
    search/SearchSuggestions.qml
    watchlist/WatchlistCardDesktop.qml
    watchlist/WatchlistGridContent.qml
    watchlist/WatchlistScreenDesktop.qml
  SOURCES
    archive/archive_provider.cpp
    archive/archive_provider.h
    archive/catalog_card_model.cpp
    archive/catalog_card_model.h
    archive/catalog_feed.cpp
    archive/catalog_feed.h
    archive/catalog_grid_layout.cpp
    archive/catalog_grid_layout.h
    archive/catalog_source.cpp
    archive/catalog_source.h
    archive/filter_chip.cpp
    archive/filter_chip.h
    archive/filter_dialog_state.cpp
    archive/filter_dialog_state.h
    archive/range_rules.cpp
    archive/range_rules.h
    home/archive_info.cpp
    home/archive_info.h
    home/browse_views.cpp
    home/browse_views.h
    home/carousel_state.cpp
    home/carousel_state.h
    home/continue_watching_actions.cpp
    home/continue_watching_actions.h
    home/continue_watching_item_model.cpp
    home/continue_watching_item_model.h
    home/continue_watching_provider.cpp
    home/continue_watching_provider.h
    home/hero_item_model.cpp
    home/hero_item_model.h
    home/home_provider.cpp
    home/home_provider.h
    home/home_row_views.cpp
    home/home_row_views.h
    home/home_rows_model.cpp
    home/home_rows_model.h
    home/image_slide_item.h
    home/post_item.cpp
    home/post_item.h
    home/taxonomy_item.cpp
    home/taxonomy_item.h
    home/topic_provider.cpp
    home/topic_provider.h
    home/widget_feed.cpp
    home/widget_feed.h
    notifications/notification_model.cpp
    notifications/notification_model.h
    notifications/notification_provider.cpp
    notifications/notification_provider.h
    people/person_provider.cpp
    people/person_provider.h
    search/search_provider.cpp
    search/search_provider.h
    watchlist/watchlist_item.cpp
    watchlist/watchlist_item.h
    watchlist/watchlist_provider.cpp
    watchlist/watchlist_provider.h
)
# The full home and archive scenes draw the test service's images on their own
# thread: run them one at a time, so a loaded machine does not starve them.
function(lv_browse_scene_tests)
  foreach(name tst_home_screen tst_archive_screen tst_watchlist_screen tst_watchlist_gui tst_search_screen
               tst_person_screen)
    if(LV_BUILD_TESTS AND TEST ${name})
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK lv_browse_scene)
    endif()
  endforeach()
  # The two that wait for every image of the feed run with nothing beside them.
  foreach(name tst_home_gui tst_home_carousel_gui)
    if(LV_BUILD_TESTS AND TEST ${name})
      set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL lv_browse_scene_tests)
