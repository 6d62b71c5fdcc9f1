# Account: the sign-in screens and the account area.
lv_add_area_module(lv_account Lumivor.Account
  QML
    auth/AuthButton.qml
    auth/AuthFormHeader.qml
    auth/AuthTextField.qml
    auth/AuthTitleBar.qml
    auth/CinematicAuthScreen.qml
    auth/CodeForm.qml
    auth/DeviceLimitDialog.qml
    auth/EasyLoginForm.qml
    auth/LiquidGlassContainer.qml
    auth/LoginForm.qml
    auth/ResendButton.qml
    auth/ResetForm.qml
    profile/AccountIconButton.qml
    profile/ActiveSessionsScreen.qml
    profile/ContactBadge.qml
    profile/EasyLoginConfirmDialog.qml
    profile/EasyLoginScreen.qml
    profile/PaymentResultDialog.qml
    profile/PaymentResultRow.qml
    profile/PaymentWaitingDialog.qml
    profile/ProfileButton.qml
    profile/ProfileDashboardScreen.qml
    profile/ProfileField.qml
    profile/ProfilePalette.qml
    profile/PurchaseHistoryCell.qml
    profile/PurchaseHistoryRow.qml
    profile/PurchaseHistoryScreen.qml
    profile/RecentPurchasesBox.qml
    profile/SessionCard.qml
    profile/SubscriptionPlanCard.qml
    profile/SubscriptionScreen.qml
    profile/SubscriptionBox.qml
    profile/VerificationModal.qml
  SOURCES
    auth/auth_error.cpp
    auth/auth_error.h
    auth/auth_provider.cpp
    auth/auth_provider.h
    auth/cinematic_auth_state.cpp
    auth/cinematic_auth_state.h
    auth/device_limit_dialog.cpp
    auth/device_limit_dialog.h
    auth/easy_login_ticket_state.cpp
    auth/easy_login_ticket_state.h
    auth/intro_video.cpp
    auth/intro_video.h
    auth/qr_code_item.cpp
    auth/qr_code_item.h
    profile/account_answer.h
    profile/active_sessions_state.cpp
    profile/active_sessions_state.h
    profile/easy_login_state.cpp
    profile/easy_login_state.h
    profile/payment_controller.cpp
    profile/payment_controller.h
    profile/payment_results.cpp
    profile/payment_results.h
    profile/profile_dashboard_state.cpp
    profile/profile_dashboard_state.h
    profile/profile_provider.cpp
    profile/profile_provider.h
    profile/profile_session_model.cpp
    profile/profile_session_model.h
    profile/purchase_view.h
    profile/purchases_provider.cpp
    profile/purchases_provider.h
    profile/subscription_math.h
    profile/subscription_provider.cpp
    profile/subscription_provider.h
    profile/verification_modal_state.cpp
    profile/verification_modal_state.h
)
# The easy-login QR code.
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
target_link_libraries(lv_account PRIVATE PkgConfig::QRENCODE)
# The sign-in screen's background loop; copied out for libmpv at run time.
qt_add_resources(lv_account lv_account_videos
  PREFIX /
  BASE ${CMAKE_SOURCE_DIR}
  FILES ${CMAKE_SOURCE_DIR}/assets/videos/intro.mp4
)
# The sign-in GUI test runs the real application (its targets exist once the
# app folder is read to its end).
function(lv_account_gui_test)
  lv_test_executable(tst_account_signin_gui tests)
  if(tests)
    add_dependencies(${tests} lumivor)
    target_compile_definitions(${tests} PRIVATE
      LV_APP_BINARY="$<TARGET_FILE:lumivor>" LV_ENV_FILE="${LV_ENV_FILE}")
    lv_runs_the_app(tst_account_signin_gui)
    if(NOT LV_LOCAL_SERVICE)
      set_tests_properties(tst_account_signin_gui PROPERTIES DISABLED TRUE)
    endif()
  endif()
endfunction()
cmake_language(DEFER CALL lv_account_gui_test)
