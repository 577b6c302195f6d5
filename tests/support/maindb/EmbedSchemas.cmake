# Writes a header that carries the messenger schema files as string
# constants, so fixtures and tools need no schema files at run time.
# Usage: cmake -DOUT=header -DV66=file.sql -DV70=file.sql -P EmbedSchemas.cmake
set(delimiter "kvschema")
set(text "// Generated from the messenger schema files; do not edit.\n#pragma once\n#include <string_view>\n\nnamespace testsupport::schema_text {\n")
foreach(version 66 70)
  file(READ "${V${version}}" sql)
  string(FIND "${sql}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${V${version}} contains the raw-string delimiter")
  endif()
  string(APPEND text "inline constexpr std::string_view kV${version} = R\"${delimiter}(${sql})${delimiter}\";\n")
endforeach()
string(APPEND text "}  // namespace testsupport::schema_text\n")
# Rewrite only on change so dependants are not rebuilt needlessly.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
