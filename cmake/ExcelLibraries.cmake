# The Excel export writes through libxlsxwriter; the .xlsx import reads the
# zip with minizip over zlib. Both end up as parquell::xlsxwriter and
# parquell::minizip, visible to every folder.
#
# On Linux, Debian's packages through pkg-config. A Windows build (cross or
# native) finds the libraries by file, so that a cross build never picks up
# the host's headers through the host's pkg-config paths.
if(WIN32)
    find_path(PARQUELL_XLSXWRITER_INCLUDE_DIR xlsxwriter.h REQUIRED)
    find_library(PARQUELL_XLSXWRITER_LIBRARY NAMES xlsxwriter REQUIRED)
    find_path(PARQUELL_MINIZIP_INCLUDE_DIR minizip/unzip.h REQUIRED)
    find_library(PARQUELL_MINIZIP_LIBRARY NAMES minizip REQUIRED)
    find_path(PARQUELL_ZLIB_INCLUDE_DIR zlib.h REQUIRED)
    find_library(PARQUELL_ZLIB_LIBRARY NAMES z zlib REQUIRED)

    add_library(parquell_zlib UNKNOWN IMPORTED GLOBAL)
    set_target_properties(parquell_zlib PROPERTIES IMPORTED_LOCATION "${PARQUELL_ZLIB_LIBRARY}"
                                                   INTERFACE_INCLUDE_DIRECTORIES "${PARQUELL_ZLIB_INCLUDE_DIR}")
    add_library(parquell_minizip UNKNOWN IMPORTED GLOBAL)
    set_target_properties(parquell_minizip PROPERTIES IMPORTED_LOCATION "${PARQUELL_MINIZIP_LIBRARY}"
                                                      INTERFACE_INCLUDE_DIRECTORIES "${PARQUELL_MINIZIP_INCLUDE_DIR}"
                                                      INTERFACE_LINK_LIBRARIES parquell_zlib)
    # libxlsxwriter writes its zip with the same minizip.
    add_library(parquell_xlsxwriter UNKNOWN IMPORTED GLOBAL)
    set_target_properties(parquell_xlsxwriter PROPERTIES IMPORTED_LOCATION "${PARQUELL_XLSXWRITER_LIBRARY}"
                                                         INTERFACE_INCLUDE_DIRECTORIES "${PARQUELL_XLSXWRITER_INCLUDE_DIR}"
                                                         INTERFACE_LINK_LIBRARIES parquell_minizip)
    add_library(parquell::minizip ALIAS parquell_minizip)
    add_library(parquell::xlsxwriter ALIAS parquell_xlsxwriter)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET GLOBAL xlsxwriter)
    pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET GLOBAL minizip)
    add_library(parquell::xlsxwriter ALIAS PkgConfig::XLSXWRITER)
    add_library(parquell::minizip ALIAS PkgConfig::MINIZIP)
    # The program loads the shared library by its run-time name
    # (libxlsxwriter.so.4 on Debian 12) when it first exports.
    find_library(PARQUELL_XLSXWRITER_SHARED NAMES xlsxwriter HINTS ${XLSXWRITER_LIBRARY_DIRS} REQUIRED)
    file(REAL_PATH "${PARQUELL_XLSXWRITER_SHARED}" xlsxwriter_file)
    get_filename_component(xlsxwriter_file "${xlsxwriter_file}" NAME)
    string(REGEX MATCH "^lib[^.]+\\.so\\.[0-9]+" PARQUELL_XLSXWRITER_SONAME "${xlsxwriter_file}")
    if(NOT PARQUELL_XLSXWRITER_SONAME)
        message(FATAL_ERROR "libxlsxwriter: no versioned shared library found (${xlsxwriter_file})")
    endif()
endif()
