# Account: the sign-in screens and the account area.
lv_add_area_module(lv_account Lumivor.Account
  QML
    auth/CinematicAuthScreen.qml
  SOURCES
    profile/account_answer.h
    profile/profile_provider.cpp
    profile/profile_provider.h
    profile/profile_session_model.cpp
    profile/profile_session_model.h
)
