# The IP-to-country table beside the programs: mkip2country turns Debian's
# packaged country database (geoip-database, the last free GeoLite country
# data of 2019-12-24) into "ip2country.dat" in the programs' folder. Nothing
# is downloaded.
set(VX_GEOIP_DAT /usr/share/GeoIP/GeoIP.dat CACHE FILEPATH "GeoIP country database (geoip-database)")
if(NOT EXISTS ${VX_GEOIP_DAT})
  message(FATAL_ERROR "geoip-database is missing (${VX_GEOIP_DAT}); run scripts/deps.sh")
endif()
pkg_check_modules(GEOIP REQUIRED IMPORTED_TARGET geoip)

add_executable(mkip2country ${CMAKE_CURRENT_LIST_DIR}/mkip2country.c)
target_link_libraries(mkip2country PRIVATE PkgConfig::GEOIP)

set(_ip2c_out ${CMAKE_BINARY_DIR}/bin/ip2country.dat)
add_custom_command(OUTPUT ${_ip2c_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin
  COMMAND mkip2country ${VX_GEOIP_DAT} ${_ip2c_out}
  DEPENDS mkip2country ${VX_GEOIP_DAT}
  COMMENT "Building the IP-to-country table"
  VERBATIM)
add_custom_target(ip2country_table ALL DEPENDS ${_ip2c_out})
