# Third-party libraries. Native builds use the system's packages; the Windows
# builds use the static libpng that tools/build-libpng-mingw.sh cross-builds
# and Debian's MinGW zlib, so each plug-in DLL stands alone.
if(WIN32)
  set(QUORVEX_DEPS_PREFIX "${CMAKE_SOURCE_DIR}/build/deps/${QUORVEX_MINGW_TRIPLE}"
      CACHE PATH "Cross-built dependencies")
  add_library(quorvex_png STATIC IMPORTED GLOBAL)
  set_target_properties(quorvex_png PROPERTIES
    IMPORTED_LOCATION "${QUORVEX_DEPS_PREFIX}/lib/libpng16.a"
    INTERFACE_INCLUDE_DIRECTORIES "${QUORVEX_DEPS_PREFIX}/include")
  find_library(QUORVEX_MINGW_ZLIB NAMES libz.a z REQUIRED)
  set_property(TARGET quorvex_png PROPERTY INTERFACE_LINK_LIBRARIES "${QUORVEX_MINGW_ZLIB}")
  if(QUORVEX_TESTS)
    # GoogleTest from the source Debian's googletest package ships.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    if(NOT TARGET GTest::gtest)
      add_library(GTest::gtest ALIAS gtest)
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
  endif()
else()
  find_package(ZLIB REQUIRED)
  add_library(quorvex_png INTERFACE)
  # The fuzz build decodes PNGs with a libpng it compiles itself from the
  # Debian source package that tools/setup.sh fetches, so the sanitizers and
  # the fuzzer's coverage reach inside the decoder too.
  set(QUORVEX_LIBPNG_SOURCE "${CMAKE_SOURCE_DIR}/build/deps/src/libpng")
  if(QUORVEX_FUZZ AND EXISTS "${QUORVEX_LIBPNG_SOURCE}/scripts/pnglibconf.h.prebuilt")
    set(src "${QUORVEX_LIBPNG_SOURCE}")
    configure_file("${src}/scripts/pnglibconf.h.prebuilt"
                   "${CMAKE_BINARY_DIR}/libpng/pnglibconf.h" COPYONLY)
    add_library(quorvex_libpng STATIC
      ${src}/png.c ${src}/pngerror.c ${src}/pngget.c ${src}/pngmem.c ${src}/pngpread.c
      ${src}/pngread.c ${src}/pngrio.c ${src}/pngrtran.c ${src}/pngrutil.c ${src}/pngset.c
      ${src}/pngtrans.c ${src}/pngwio.c ${src}/pngwrite.c ${src}/pngwtran.c ${src}/pngwutil.c)
    target_include_directories(quorvex_libpng SYSTEM PUBLIC "${src}" "${CMAKE_BINARY_DIR}/libpng")
    target_compile_options(quorvex_libpng PRIVATE -w)
    target_link_libraries(quorvex_libpng PUBLIC ZLIB::ZLIB)
    target_link_libraries(quorvex_png INTERFACE quorvex_libpng)
  else()
    if(QUORVEX_FUZZ)
      message(STATUS "libpng source not found in ${QUORVEX_LIBPNG_SOURCE} (tools/setup.sh fetches it); "
                     "the fuzz build uses the system's libpng without instrumentation")
    endif()
    find_package(PNG REQUIRED)
    target_link_libraries(quorvex_png INTERFACE PNG::PNG ZLIB::ZLIB)
  endif()
  find_package(X11 REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
  find_package(Threads REQUIRED)
  if(QUORVEX_TESTS)
    find_package(GTest REQUIRED)
  endif()
  if(QUORVEX_BENCH)
    find_package(benchmark REQUIRED)
  endif()
endif()
