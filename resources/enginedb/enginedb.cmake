# The shipped engine database: mkenginedb turns the readable source (engines.json,
# lookups.json) and the iso-codes country and language lists into ".cds" data
# packets in the build tree, compiled into the programs under ":/DB/". The data
# module copies them into the user's database folder when they are missing there.
set(_edb_src ${CMAKE_CURRENT_LIST_DIR})
set(_edb_out ${CMAKE_CURRENT_BINARY_DIR}/DB)
set(VX_ISO_CODES_JSON /usr/share/iso-codes/json CACHE PATH "iso-codes JSON folder")
set(VX_ISO_CODES_LOCALE /usr/share/locale CACHE PATH "iso-codes message catalogues")
if(NOT EXISTS ${VX_ISO_CODES_JSON}/iso_3166-1.json)
  message(FATAL_ERROR "iso-codes is missing (${VX_ISO_CODES_JSON}); run scripts/deps.sh")
endif()

add_executable(mkenginedb ${_edb_src}/mkenginedb.cpp)
target_link_libraries(mkenginedb PRIVATE vx_base)
vx_warnings(mkenginedb)

set(_edb_tables Countries Languages WebTypes Categories Importances EngineTypes
  AcceptedCategories Fields AcceptedFields RefFields SearchEngine AcceptedLanguages
  AcceptedWebtypes AcceptedCountries KeywordTools DBStatus)
set(_edb_files "")
foreach(t ${_edb_tables})
  list(APPEND _edb_files ${_edb_out}/${t}.cds)
endforeach()
file(GLOB _edb_catalogues ${VX_ISO_CODES_LOCALE}/*/LC_MESSAGES/iso_3166-1.mo
  ${VX_ISO_CODES_LOCALE}/*/LC_MESSAGES/iso_639-2.mo)
add_custom_command(OUTPUT ${_edb_files}
  COMMAND mkenginedb ${_edb_src} ${VX_ISO_CODES_JSON} ${VX_ISO_CODES_LOCALE} ${_edb_out}
  DEPENDS mkenginedb ${_edb_src}/engines.json ${_edb_src}/lookups.json
    ${VX_ISO_CODES_JSON}/iso_3166-1.json ${VX_ISO_CODES_JSON}/iso_639-2.json ${_edb_catalogues}
  COMMENT "Building the engine database"
  VERBATIM)
qt_add_resources(vx_resources enginedb PREFIX /DB BASE ${_edb_out} FILES ${_edb_files})
