# The flags a distribution builds its release programs with: those Debian's dpkg-buildflags gives
# (position-independent executables, a stack protector, fortified C library calls, relocations
# read-only once loaded, no __DATE__ or __TIME__), with the stack clash protection and the
# control-flow protection the next Debian release adds, and for Windows programs the PE header's
# ASLR and DEP marks. Paths of the build folder are written as "." into the objects, so that
# builds of one commit in two folders give the same bytes.
# Sanitizer and fuzzer builds keep their own: the fortified wrappers would hide the calls they
# check, and an unoptimised build cannot fortify at all.
if(NOT FLASH_UPDATER_SANITIZE STREQUAL "")
  return()
endif()

add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)

if(WIN32)
  add_link_options(-Wl,--dynamicbase -Wl,--nxcompat -Wl,--high-entropy-va)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong;-fstack-clash-protection;-fcf-protection;-Wformat;-Werror=format-security;-Wdate-time>")
# glibc fortifies only optimised code, and warns without optimisation.
add_compile_definitions($<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<CONFIG:Debug>>>:_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro -Wl,-z,now)
