# Installation (GNU directory layout) and the Debian packages.
#
#   cmake --install build/release --prefix /usr/local
#   cmake --workflow --preset package    # builds only what is installed, then
#                                        # build/package/lottery-plan_<version>_<arch>.deb
#                                        # and lottery-plan-demo_<version>_<arch>.deb
#
# Two packages: lottery-plan (the program and plan-cli, the menu entry and
# icon) and lottery-plan-demo (the local demo service, which only it needs
# the HTTP server library for). Each has its manual pages and copyright file.
include(GNUInstallDirs)

set(LT_VERSION "1.1.0")

set(LT_PACKAGE_PROGRAMS lottery-plan:program plan-cli:program demo-service:demo)
foreach(entry ${LT_PACKAGE_PROGRAMS})
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 program)
  list(GET entry 1 component)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
    # The manual page, compressed as Debian keeps them.
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    add_custom_command(OUTPUT ${page}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                       COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/man/${program}.1 > ${page}
                       DEPENDS ${CMAKE_SOURCE_DIR}/packaging/man/${program}.1 VERBATIM)
    add_custom_target(${program}_man ALL DEPENDS ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lottery-plan COMPONENT program)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lottery-plan-demo COMPONENT demo)
if(TARGET lottery-plan)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/lottery-plan.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/lottery-plan.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT program)
endif()

set(CPACK_PACKAGE_NAME "lottery-plan")
set(CPACK_PACKAGE_VERSION "${LT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Lottery plan tool developers <lottery-plan@localhost>")
# Each package's description: its summary line, then the long description
# (CPack would put one common summary before both otherwise).
set(LT_PACKAGE_SUMMARY "Plan tool for five-digit high-frequency lotteries")
set(CPACK_PACKAGE_DESCRIPTION
    "Follows a lottery's draw history from a draw data service, turns a formula over the latest draw into a plan, verifies it over the history, writes a publishable report and searches formulas that reach a target accuracy. Includes plan-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
# One package per component. The libraries the programs load are found by
# dpkg-shlibdeps, each once; named here are only what no program links: the
# fonts the windows' Chinese texts need and the toolkit's Chinese texts.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program demo)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME "lottery-plan")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "fonts-noto-cjk, fonts-arphic-ukai, qt6-translations-l10n")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS "lottery-plan-demo")
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "${LT_PACKAGE_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_DEMO_PACKAGE_NAME "lottery-plan-demo")
set(CPACK_DEBIAN_DEMO_DESCRIPTION
    "Local demo draw service for lottery-plan\ndemo-service answers the draw data and announcement requests of lottery-plan and plan-cli on 127.0.0.1:18080 with made-up draws, so the program can be tried without real servers.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
