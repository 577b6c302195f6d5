# Third-party code, prepared by scripts/setup.sh from Debian's source
# packages; nothing of it is kept in version control.

set(sqlite_dir "${KELVARIN_DEPS}/sqlite")
set(sqlite_recover_dir "${KELVARIN_DEPS}/sqlite-recover")
set(pugixml_dir "${KELVARIN_DEPS}/pugixml")
foreach(f "${sqlite_dir}/sqlite3.c" "${sqlite_recover_dir}/sqlite3recover.c" "${pugixml_dir}/pugixml.cpp")
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "${f} is missing: run scripts/setup.sh first.")
  endif()
endforeach()

# sqlite3.dll exports the C API; the plug-in loads it at run time and the
# server links against its import library. It also carries SQLite's recovery
# interface (which reads pages through sqlite_dbpage), with which the store
# salvages what is readable in a damaged history.
set(sqlite_recover_sources "${sqlite_recover_dir}/sqlite3recover.c" "${sqlite_recover_dir}/dbdata.c")
add_library(sqlite3 SHARED "${sqlite_dir}/sqlite3.c" ${sqlite_recover_sources})
set_target_properties(sqlite3 PROPERTIES PREFIX "" OUTPUT_NAME sqlite3 IMPORT_PREFIX "lib")
target_compile_definitions(sqlite3 PRIVATE "SQLITE_API=__declspec(dllexport)" SQLITE_THREADSAFE=1
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED SQLITE_ENABLE_DBPAGE_VTAB)
set_source_files_properties(${sqlite_recover_sources} PROPERTIES
  COMPILE_DEFINITIONS SQLITE_CORE
  COMPILE_OPTIONS "-include;${CMAKE_CURRENT_LIST_DIR}/sqlite/RecoverExports.h")
target_compile_options(sqlite3 PRIVATE -w)
target_include_directories(sqlite3 PUBLIC "${sqlite_dir}" "${sqlite_recover_dir}")

add_library(pugixml STATIC "${pugixml_dir}/pugixml.cpp")
target_compile_definitions(pugixml PUBLIC PUGIXML_WCHAR_MODE)
target_include_directories(pugixml SYSTEM PUBLIC "${pugixml_dir}")
target_compile_options(pugixml PRIVATE -w)

set(gtest_src /usr/src/googletest)
add_library(gtest STATIC
  "${gtest_src}/googletest/src/gtest-all.cc"
  "${gtest_src}/googlemock/src/gmock-all.cc")
target_include_directories(gtest SYSTEM PUBLIC
  "${gtest_src}/googletest/include" "${gtest_src}/googlemock/include")
target_include_directories(gtest PRIVATE "${gtest_src}/googletest" "${gtest_src}/googlemock")
target_compile_options(gtest PRIVATE -w)
add_library(gtest_main STATIC "${gtest_src}/googlemock/src/gmock_main.cc")
target_link_libraries(gtest_main PUBLIC gtest)
target_compile_options(gtest_main PRIVATE -w)

add_compile_options(-Wall -Wextra)
