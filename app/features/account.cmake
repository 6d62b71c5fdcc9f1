# Account: the sign-in screens and the account area.
lv_add_area_module(lv_account Lumivor.Account
  QML
    auth/CinematicAuthScreen.qml
)
