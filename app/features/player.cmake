# Player page: the full-window player over the playback library.
lv_add_area_module(lv_player_screen Lumivor.PlayerScreen
  QML
    player/PlayerBottomBar.qml
    player/PlayerChip.qml
    player/PlayerEpisodesPanel.qml
    player/PlayerGlassButton.qml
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
# The page's tests drive it over the playback tests' fake engine and the
# test service's sample media.
function(lv_player_screen_tests)
  lv_test_executable(tst_player_page tests)
  if(tests)
    target_include_directories(${tests} PRIVATE ${CMAKE_SOURCE_DIR}/player/tests)
    target_compile_definitions(${tests} PRIVATE LV_MEDIA_CACHE_DIR="${CMAKE_BINARY_DIR}/test-media")
  endif()
endfunction()
cmake_language(DEFER CALL lv_player_screen_tests)
