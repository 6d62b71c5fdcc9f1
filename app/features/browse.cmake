# Browsing: the home feed and its rows, continue watching, topics, the
# catalogue archive, search, people, notifications and the watchlist.
lv_add_area_module(lv_browse Lumivor.Browse
  QML
    home/BrowseTheme.qml
    home/MovieCardDesktop.qml
    home/RatingMark.qml
    home/Shimmer.qml
  SOURCES
    home/archive_info.cpp
    home/archive_info.h
    home/hero_item_model.cpp
    home/hero_item_model.h
    home/post_item.cpp
    home/post_item.h
    home/taxonomy_item.cpp
    home/taxonomy_item.h
)
