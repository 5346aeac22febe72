# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (POSIX threads,
# which std::thread needs). QBE_WINDOWS_PREFIX is the folder the Windows Qt,
# Hunspell and libcsv are installed into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(qbe_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${qbe_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${qbe_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${qbe_triplet}-windres)

# Try-compiles inherit the prefix, or they would look for Windows libraries on the host.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QBE_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${qbe_triplet} ${QBE_WINDOWS_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${QBE_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
