# The Windows build's own parts: the programs' icon and version in their
# files, the window as a Windows program, and what an installation holds
# (one folder: the programs, fonts/, translations/, licences/). The
# installer and the portable archive are made from that folder by
# packaging/windows/package.sh (make windows-package).
set(WINPKG ${CMAKE_CURRENT_LIST_DIR})
enable_language(RC)

find_program(MAGICK convert REQUIRED)
set(DOSBER_ICO ${CMAKE_BINARY_DIR}/dosber.ico)
add_custom_command(OUTPUT ${DOSBER_ICO}
  COMMAND ${MAGICK} ${CMAKE_SOURCE_DIR}/packaging/icons/${DOSBER_ID}.png
    -define icon:auto-resize=256,64,48,32,16 ${DOSBER_ICO}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/icons/${DOSBER_ID}.png)
add_custom_target(windows-icon DEPENDS ${DOSBER_ICO})

# One resource script per program: its file name and description.
function(dosber_resources target description)
  set(FILENAME ${target}.exe)
  set(DESCRIPTION "${description}")
  configure_file(${WINPKG}/dosber.rc.in ${CMAKE_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/${target}.rc)
  add_dependencies(${target} windows-icon)
endfunction()

dosber_resources(dosber-cli "dosber-cli: 1992-2005 közti bérek lekérdezése (DOS)")
if(TARGET dosber)
  dosber_resources(dosber "1992-2005 közti bérek lekérdezése (DOS)")
  set_target_properties(dosber PROPERTIES WIN32_EXECUTABLE ON)
  # The toolkit's Hungarian texts in translations/ beside the program.
  qt_add_resources(dosber qtconf PREFIX /qt/etc BASE ${WINPKG} FILES ${WINPKG}/qt.conf)
  # The about dialog names the licences/ folder of the libraries linked in.
  target_compile_definitions(dosber-app PRIVATE DOSBER_LIBRARIES_BUILT_IN)
endif()

# The toolkit's Hungarian translation (Debian's qt6-translations-l10n),
# beside the programs of the build tree and of an installation.
set(QT_TRANSLATION /usr/share/qt6/translations/qtbase_hu.qm)
if(EXISTS ${QT_TRANSLATION})
  add_custom_command(OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations/qtbase_hu.qm
    COMMAND ${CMAKE_COMMAND} -E copy ${QT_TRANSLATION} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations/qtbase_hu.qm
    DEPENDS ${QT_TRANSLATION})
  add_custom_target(translations ALL DEPENDS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations/qtbase_hu.qm)
  install(FILES ${QT_TRANSLATION} DESTINATION translations)
endif()

# The licences: the program's, the fonts', and each library's linked into
# the programs (from the prefix of packaging/windows/deps.sh).
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION licences/dosber)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/dejavu-license.txt DESTINATION licences/dejavu-fonts)
if(DOSBER_WINDOWS_DEPS AND EXISTS ${DOSBER_WINDOWS_DEPS}/share/licenses)
  install(DIRECTORY ${DOSBER_WINDOWS_DEPS}/share/licenses/ DESTINATION licences)
endif()
