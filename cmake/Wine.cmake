# Runs the cross-built tests under Wine: a private prefix inside the build
# folder, one persistent wineserver for the run (a ctest fixture starts and
# stops it), no debug channels.
find_program(KOV_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
find_program(KOV_WINE64 NAMES wine64)
find_program(KOV_WINESERVER NAMES wineserver wineserver64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
find_program(KOV_WINESERVER NAMES wineserver)
if(NOT KOV_WINE64 OR NOT KOV_WINESERVER)
  message(FATAL_ERROR "wine64 and wineserver are needed to run the tests (scripts/setup.sh installs them)")
endif()

set(KOV_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(KOV_WINE_SERVER_SCRIPT ${CMAKE_BINARY_DIR}/wine-server.sh)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-server.sh.in ${KOV_WINE_SERVER_SCRIPT}
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)

add_test(NAME wine.start COMMAND ${KOV_WINE_SERVER_SCRIPT} start)
add_test(NAME wine.stop COMMAND ${KOV_WINE_SERVER_SCRIPT} stop)
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
