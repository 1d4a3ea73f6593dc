# Settings for working on Kelvane itself. A plain `cmake -B build` uses none of them.

if(KELVANE_SANITIZE)
  add_compile_options(-fsanitize=${KELVANE_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${KELVANE_SANITIZE})
endif()

if(KELVANE_DEVELOPER)
  add_compile_options(-Wall -Wextra -Wpedantic -Werror -Wformat=2 -Wnon-virtual-dtor -Wimplicit-fallthrough
                      -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ 12 reports these falsely inside std::string, std::vector and std::optional when optimising.
    add_compile_options(-Wno-restrict -Wno-maybe-uninitialized -Wno-array-bounds -Wno-stringop-overflow
                        -Wno-stringop-overread)
  endif()

  find_program(KELVANE_CCACHE ccache)
  if(KELVANE_CCACHE)
    # Relative paths let several checkouts share one cache.
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
        CCACHE_PCH_EXTSUM=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${KELVANE_CCACHE})
  endif()

  find_program(KELVANE_MOLD mold)
  if(KELVANE_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_link_options(-fuse-ld=mold)
  endif()
endif()

# Precompiles the standard headers that nearly every file uses, and any others given.
function(kelvane_precompile target)
  if(KELVANE_DEVELOPER)
    target_precompile_headers(${target} PRIVATE
      <algorithm> <array> <atomic> <chrono> <deque> <expected> <functional> <map> <memory> <mutex> <optional>
      <ranges> <set> <span> <string> <unordered_map> <variant> <vector> ${ARGN})
    # ccache hashes this in place of the precompiled header, which is huge and comes out differently every time.
    get_target_property(headers ${target} PRECOMPILE_HEADERS)
    file(CONFIGURE OUTPUT CMakeFiles/${target}.dir/cmake_pch.hxx${CMAKE_PCH_EXTENSION}.sum
         CONTENT "${CMAKE_CXX_COMPILER_VERSION} ${GTest_VERSION} ${headers}\n")
  endif()
endfunction()
