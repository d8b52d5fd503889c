# Everything here comes from Debian's packages (scripts/deps.sh).
find_package(Qt6 6.4 REQUIRED COMPONENTS
  Core Gui Network Xml Concurrent PrintSupport Widgets Svg Charts DBus
  WebEngineCore WebEngineWidgets WebChannel)
find_package(PkgConfig REQUIRED)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(IDN2 REQUIRED IMPORTED_TARGET libidn2)
pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
# The HTML checker, in-process (the library of Debian's tidy program).
pkg_check_modules(TIDY REQUIRED IMPORTED_TARGET tidy)
# The ranking history's database file goes through Qt SQL's SQLite driver.
find_package(Qt6 6.4 REQUIRED COMPONENTS Sql)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(Threads REQUIRED)

find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt6 REQUIRED)
find_path(QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h
  PATHS /usr/include/x86_64-linux-gnu/qt6 /usr/include/qt6 REQUIRED)
add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
set_target_properties(QScintilla::QScintilla PROPERTIES
  IMPORTED_LOCATION ${QSCINTILLA_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${QSCINTILLA_INCLUDE_DIR})
