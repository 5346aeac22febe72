# Carries the language standard, warnings and Qt defines for every target.
add_library(qbe_options INTERFACE)
target_compile_features(qbe_options INTERFACE cxx_std_17)
target_compile_definitions(qbe_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_USE_QSTRINGBUILDER
  QT_NO_FOREACH
  QT_DISABLE_DEPRECATED_BEFORE=0x060000)
if(MSVC)
  target_compile_options(qbe_options INTERFACE /W4 /utf-8)
else()
  target_compile_options(qbe_options INTERFACE -Wall -Wextra -Wpedantic)
endif()
if(QBE_WERROR)
  target_compile_options(qbe_options INTERFACE $<IF:$<CXX_COMPILER_ID:MSVC>,/WX,-Werror>)
endif()

# Position-independent executables everywhere (Qt's own headers ask for it too).
include(CheckPIESupported)
check_pie_supported()
set_property(TARGET qbe_options PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE ON)

if(QBE_SANITIZE AND QBE_SANITIZE_THREAD)
  message(FATAL_ERROR "QBE_SANITIZE and QBE_SANITIZE_THREAD exclude each other")
endif()
if(QBE_SANITIZE_THREAD)
  target_compile_options(qbe_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(qbe_options INTERFACE -fsanitize=thread)
elseif(QBE_SANITIZE)
  if(MSVC)
    target_compile_options(qbe_options INTERFACE /fsanitize=address)
  else()
    target_compile_options(qbe_options INTERFACE
      -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(qbe_options INTERFACE -fsanitize=address,undefined)
  endif()
elseif(NOT MSVC)
  # Optimised builds are hardened as Debian hardens its own packages: checked
  # string and memory calls, stack canaries, a read-only GOT bound at start.
  set(qbe_optimised "$<NOT:$<CONFIG:Debug>>")
  target_compile_options(qbe_options INTERFACE
    "$<${qbe_optimised}:-fstack-protector-strong>")
  target_compile_definitions(qbe_options INTERFACE "$<${qbe_optimised}:_FORTIFY_SOURCE=2>")
  if(WIN32)
    # MinGW's linker has no RELRO; its stack protector lives in libssp.
    target_link_options(qbe_options INTERFACE "$<${qbe_optimised}:-fstack-protector-strong>")
  else()
    target_link_options(qbe_options INTERFACE "$<${qbe_optimised}:LINKER:-z,relro,-z,now>")
  endif()
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
endif()
