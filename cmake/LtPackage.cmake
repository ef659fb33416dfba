# Installation (GNU directory layout) and the Debian package.
#
#   cmake --install build/release --prefix /usr/local
#   (cd build/release && cpack -G DEB)   # lottery-plan_<version>_<arch>.deb
#
# The package installs the program, plan-cli and demo-service into bin/, the
# menu entry into share/applications and the icon into the hicolor theme.
include(GNUInstallDirs)

set(LT_VERSION "1.1.0")

foreach(program lottery-plan plan-cli demo-service)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  endif()
endforeach()
if(TARGET lottery-plan)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/lottery-plan.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/lottery-plan.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT program)
endif()

set(CPACK_PACKAGE_NAME "lottery-plan")
set(CPACK_PACKAGE_VERSION "${LT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Lottery plan tool developers <lottery-plan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Plan tool for five-digit high-frequency lotteries")
set(CPACK_PACKAGE_DESCRIPTION
    "Follows a lottery's draw history from a draw data service, turns a formula over the latest draw into a plan, verifies it over the history, writes a publishable report and searches formulas that reach a target accuracy. Includes plan-cli and a local demo service.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
# The libraries the programs load (the C and C++ runtime ones are found by
# dpkg-shlibdeps and added) and the fonts the windows' Chinese texts need.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libcurl4 (>= 7.88), fonts-noto-cjk, fonts-arphic-ukai")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
