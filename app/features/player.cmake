# Player page: the full-window player over the playback library.
lv_add_area_module(lv_player_screen Lumivor.PlayerScreen
  QML
    player/PlayerBottomBar.qml
    player/PlayerChip.qml
    player/PlayerEpisodesPanel.qml
    player/PlayerGlassButton.qml
    player/PlayerPalette.qml
    player/PlayerPopup.qml
    player/PlayerSettingsPanel.qml
    player/VideoPlayerScreenDesktop.qml
  SOURCES
    player/player_page_state.cpp
    player/player_page_state.h
    player/video_player_screen.cpp
    player/video_player_screen.h
)
target_link_libraries(lv_player_screen PUBLIC player)
