# Installation: the program, its libraries and help file in one folder of their own, with a link
# on the PATH. The Debian package (debian/, make package) installs through these same rules.
include(GNUInstallDirs)
set(ZNDR_INSTALL_FOLDER ${CMAKE_INSTALL_LIBDIR}/zandor)

# Everything in the folder finds its neighbours through $ORIGIN, in the build tree as well, so
# that a copied or moved folder runs, and no install rewrites a build folder's path into the files
# (which would make them depend on where they were built).
set(installed zndr zndr_component VLVer zndr-regsvr)
set_target_properties(${installed} PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS ${installed}
        RUNTIME DESTINATION ${ZNDR_INSTALL_FOLDER}
        LIBRARY DESTINATION ${ZNDR_INSTALL_FOLDER}
        NAMELINK_SKIP)
install(FILES ${CMAKE_BINARY_DIR}/bin/zndr.hlp DESTINATION ${ZNDR_INSTALL_FOLDER})

# The link on the PATH, in the games folder (ZNDR_INSTALL_GAMESDIR, set up with the desktop entry).
file(RELATIVE_PATH zndr_link_target /${ZNDR_INSTALL_GAMESDIR} /${ZNDR_INSTALL_FOLDER}/zndr)
install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZNDR_INSTALL_GAMESDIR}/zndr\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZNDR_INSTALL_GAMESDIR}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${zndr_link_target}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> ${zndr_link_target}\")
")

# zndr-regsvr stays private in the folder, beside the libraries it was built with: the package's
# scripts and the install step below call it, and the game registers itself at every start.
install(FILES ${PROJECT_SOURCE_DIR}/assets/man/zndr.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# Register the installed control library in the machine-wide layer, as an installer would.
# A staged install (DESTDIR, as when packaging) leaves that to the package's own scripts.
install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
        set(folder \"\${CMAKE_INSTALL_PREFIX}/${ZNDR_INSTALL_FOLDER}\")
        execute_process(COMMAND \"\${folder}/zndr-regsvr\" --machine \"\${folder}/VLVer.ocx\"
                        RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(WARNING \"Could not register \${folder}/VLVer.ocx machine-wide\")
        endif()
    endif()
")
