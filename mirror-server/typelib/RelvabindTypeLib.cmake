# Where the type library RelvabindLib is generated, and how a program or
# library carries it as its resource TYPELIB 1. Included from the top
# CMakeLists.txt so every folder can embed it, whatever its position in the
# build; the generating targets live in mirror-server/typelib.

set(KELVARIN_RELVABIND_GENERATED_DIR "${CMAKE_BINARY_DIR}/mirror-server/typelib/generated")
set(KELVARIN_RELVABIND_TLB "${KELVARIN_RELVABIND_GENERATED_DIR}/RelvabindLib.tlb")
set(KELVARIN_RELVABIND_RC "${KELVARIN_RELVABIND_GENERATED_DIR}/RelvabindTypeLib.rc")

configure_file("${CMAKE_CURRENT_LIST_DIR}/RelvabindTypeLib.rc.in" "${KELVARIN_RELVABIND_RC}" @ONLY)

# Embeds RelvabindLib.tlb into target as resource TYPELIB 1 (language 1033),
# so LoadTypeLib on the module's own path finds it.
function(kelvarin_embed_typelib target)
  target_sources(${target} PRIVATE "${KELVARIN_RELVABIND_RC}")
  # Rebuild the resource whenever the library changes; the target waits for
  # the generator so a parallel build never reads a half-written file.
  set_property(SOURCE "${KELVARIN_RELVABIND_RC}" TARGET_DIRECTORY ${target}
    APPEND PROPERTY OBJECT_DEPENDS "${KELVARIN_RELVABIND_TLB}")
  add_dependencies(${target} kv_relvabind_idl_files)
endfunction()
