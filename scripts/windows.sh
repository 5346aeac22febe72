#!/usr/bin/env bash
# Cross-builds qbedit.exe and qbtool.exe for 64-bit Windows (release) into
# build/windows/, with the zip and the installer a Windows user gets.
#   scripts/windows.sh          build (Qt, Hunspell and libcsv once, into the cache)
#   scripts/windows.sh --test   build, then run the tests that need no display under Wine
# Everything comes from Debian's archive: MinGW-w64, Wine, NSIS, and the sources of
# Qt, Hunspell and libcsv (fetched with a private apt sources list, so the machine's
# own stays as it is). The cache folder is QBE_WINDOWS_CACHE, by default
# ~/.cache/qbedit-windows; delete it to build the libraries again.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
out=$src/build/windows
cache=${QBE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/qbedit-windows}
prefix=$cache/prefix
triplet=x86_64-w64-mingw32
# Qt's build is heavy and the machine may be shared: at most 8 jobs, at low priority.
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
jobs=${QBE_WINDOWS_JOBS:-$jobs}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs

mode=build
case "${1:-}" in
"") ;;
--test) mode=test ;;
*)
    echo "usage: scripts/windows.sh [--test]" >&2
    exit 2
    ;;
esac

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

times=()
running=""
record() {
    local took=$((SECONDS - started))
    times+=("$(printf '%-34s %4d:%02d%s' "$running" $((took / 60)) $((took % 60)) "$1")")
    echo "== $running: ${took} s$1"
    running=""
}
# Runs one step and keeps its time for the summary (a failure ends the script
# there, with the time of the step that failed).
step() {
    running=$1
    shift
    started=$SECONDS
    echo "== $running"
    "$@"
    record ""
}
summary() {
    [ -n "$running" ] && record "  (failed)"
    echo "Step times:"
    printf '  %s\n' "${times[@]}"
}
trap summary EXIT

packages=(git cmake ninja-build pkgconf dpkg-dev xz-utils file zip
          g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          wine wine64 nsis librsvg2-bin icoutils
          qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools qt6-translations-l10n
          nlohmann-json3-dev hunspell-ru hunspell-en-us
          g++ qt6-svg-dev libgl-dev libhunspell-dev libcsv-dev)

install_packages() {
    local missing=() p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# apt over a sources list of our own: the deb-src twins of the machine's sources.
apt_dir=$cache/apt
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
             -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
             -o "Dir::State::Lists=$apt_dir/lists"
             -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
             -o "APT::Sandbox::User=root")
prepare_apt() {
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial"
    : >"$apt_dir/sources.list"
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list"
    fi
    local f
    rm -f "$apt_dir/sources.list.d/"*
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
    done
    for f in /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
    done
    apt-get "${apt_options[@]}" update -qq
}

# Unpacks (with Debian's patches) one source package into $cache/src/NAME;
# asks for the version installed on the host first, as Qt's host tools must match.
# Each package on its own: one missing source stops apt-get source unpacking any.
fetch_source() {
    local name=$1 version=${2:-} tries=${3:-3}
    [ -f "$cache/src/$name/.unpacked" ] && return 0
    local work=$cache/src/$name.work
    rm -rf "$work" "$cache/src/$name"
    mkdir -p "$work"
    local ok=1 try
    for try in $(seq "$tries"); do
        if [ -n "$version" ] &&
            (cd "$work" && apt-get "${apt_options[@]}" source -qq "$name=$version" >/dev/null 2>&1); then
            ok=0
            break
        fi
        if (cd "$work" && apt-get "${apt_options[@]}" source -qq "$name" >/dev/null 2>&1); then
            ok=0
            break
        fi
        [ "$try" -lt "$tries" ] && sleep 5
    done
    [ $ok -eq 0 ] || { rm -rf "$work"; return 1; }
    local dir
    dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n1)
    mv "$dir" "$cache/src/$name"
    rm -rf "$work"
    touch "$cache/src/$name/.unpacked"
}

host_version() { dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true; }

fetch_sources() {
    local name
    for name in qt6-base hunspell libcsv qt6-svg; do
        [ -f "$cache/src/$name/.unpacked" ] || { prepare_apt; break; }
    done
    fetch_source qt6-base "$(host_version qt6-base-dev)"
    fetch_source hunspell "$(host_version libhunspell-1.7-0)"
    fetch_source libcsv
    # Debian has not always served this one; the build stands without it.
    if ! fetch_source qt6-svg "$(host_version qt6-base-dev)" 1; then
        echo "qt6-svg: no source from the archive; building without Qt Svg"
    fi
}

toolchain=$src/cmake/mingw-w64-x86_64.cmake
host_cmake=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)/cmake

# Configures one Qt module with the given command and options, builds it and
# installs it into $prefix; nothing when it is there or its source is not.
build_qt_module() {
    local name=$1 source=$2
    shift 2
    [ -f "$prefix/.$name-done" ] && return 0
    [ -f "$source/.unpacked" ] || return 0
    local build=$cache/build/$name
    rm -rf "$build"
    nice "$@" -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQBE_WINDOWS_PREFIX="$prefix" -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        >"$cache/$name-configure.log" 2>&1 || { tail -n 40 "$cache/$name-configure.log"; return 1; }
    nice cmake --build "$build" >"$cache/$name-build.log" 2>&1 ||
        { grep -m5 -B2 -A10 'error' "$cache/$name-build.log" | head -n 60; return 1; }
    cmake --install "$build" >/dev/null
    rm -rf "$build"
    touch "$prefix/.$name-done"
}

# Widgets and the Windows platform plugin, nothing the programs do not use.
# Debian's source lacks wintab.h (tablet events), and 6.4 fails to build its
# dynamic OpenGL loader without OpenGL.
build_qtbase() {
    build_qt_module qtbase "$cache/src/qt6-base" cmake \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF -DINPUT_opengl=no \
        -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_icu=OFF -DFEATURE_network=OFF \
        -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF
}

build_qtsvg() {
    build_qt_module qtsvg "$cache/src/qt6-svg" "$prefix/bin/qt-cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain"
}

# An autotools source configured for Windows into $prefix, in a build folder of its own.
build_autotools() {
    local name=$1
    shift
    [ -f "$prefix/.$name-done" ] && return 0
    local build=$cache/build/$name
    rm -rf "$build"
    mkdir -p "$build"
    (cd "$build" && nice "$cache/src/$name/configure" --host=$triplet --prefix="$prefix" \
        --build="$(dpkg-architecture -qDEB_BUILD_GNU_TYPE)" \
        CC=$triplet-gcc-posix CXX=$triplet-g++-posix --enable-shared --disable-static "$@" \
        >"$cache/$name-configure.log" 2>&1) || { tail -n 30 "$cache/$name-configure.log"; return 1; }
    (cd "$build" && nice make -j"$jobs" >"$cache/$name-build.log" 2>&1 && make install >/dev/null 2>&1) ||
        { grep -m5 -A10 'error' "$cache/$name-build.log" | head -n 40; return 1; }
    rm -rf "$build"
    touch "$prefix/.$name-done"
}

build_libraries() {
    build_autotools hunspell --disable-nls --without-ui --without-readline
    # One C file: compiled here, its configure is older than its guess of the host.
    if [ ! -f "$prefix/.libcsv-done" ]; then
        mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include"
        nice $triplet-gcc-posix -O2 -shared -o "$prefix/bin/libcsv-3.dll" "$cache/src/libcsv/libcsv.c" \
            -Wl,--out-implib,"$prefix/lib/libcsv.dll.a"
        cp "$cache/src/libcsv/csv.h" "$prefix/include/"
        touch "$prefix/.libcsv-done"
    fi
    # Header-only, taken as the host has it.
    rm -rf "$prefix/include/nlohmann" "$prefix/share/cmake/nlohmann_json"
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    cp -r /usr/include/nlohmann "$prefix/include/"
    cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
}

# The programs' version as they print it (minor with two digits: 0.07.2).
version_part() { sed -n "s/.*constexpr int Version$1 = \([0-9]*\);.*/\1/p" base/AppInfo.h; }
version=$(printf '%d.%02d.%d' "$(version_part Major)" "$(version_part Minor)" "$(version_part Revision)")

build_project() {
    local tests=OFF
    [ "$mode" = test ] && tests=ON
    mkdir -p "$out"
    PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH= \
        cmake -S "$src" -B "$out" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQBE_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
        -DQBE_BUILD_BENCH=OFF -DQBE_BUILD_TESTS=$tests \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" >"$out/configure.log" 2>&1 ||
        { tail -n 40 "$out/configure.log"; return 1; }
    nice cmake --build "$out"
}

# Everything the programs need beside them, as the zip and the installer ship it.
stage() {
    local dir=$out/stage/qbedit-$version
    rm -rf "$out/stage"
    mkdir -p "$dir"/{plugins/platforms,plugins/styles,translations,dictionaries,licences}
    cp "$out/app/qbedit.exe" "$out/tools/qbtool.exe" "$dir/"
    local dll
    for dll in Qt6Core Qt6Gui Qt6Widgets; do cp "$prefix/bin/$dll.dll" "$dir/"; done
    cp "$prefix/plugins/platforms/qwindows.dll" "$dir/plugins/platforms/"
    cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$dir/plugins/styles/"
    cp "$prefix"/bin/libhunspell-*.dll "$prefix"/bin/libcsv-*.dll "$dir/"
    local gcc_dir
    gcc_dir=$(dirname "$($triplet-gcc-posix -print-libgcc-file-name)")
    cp "$gcc_dir"/{libstdc++-6,libgcc_s_seh-1,libssp-0}.dll /usr/$triplet/lib/libwinpthread-1.dll "$dir/"
    # Without their symbols: a third of the size (Debian's runtime DLLs carry them too).
    find "$dir" -name '*.exe' -o -name '*.dll' | xargs $triplet-strip --strip-unneeded
    cp /usr/share/qt6/translations/qtbase_ru.qm "$dir/translations/"
    cp /usr/share/hunspell/{ru_RU,en_US}.{aff,dic} "$dir/dictionaries/"
    # Plugins and translations found beside the program, not in the build's prefix.
    printf '[Paths]\nPrefix = .\nPlugins = plugins\nTranslations = translations\n' >"$dir/qt.conf"
    sed "s/@VERSION@/$version/g" app/windows/README.txt >"$dir/README.txt"
    cp app/windows/LICENSES.txt "$dir/"
    cp LICENSE "$dir/licences/qbedit-GPL-3.txt"
    cp "$cache/src/qt6-base/debian/copyright" "$dir/licences/qt6-base.copyright"
    cp "$cache/src/hunspell/debian/copyright" "$dir/licences/hunspell.copyright"
    cp "$cache/src/libcsv/debian/copyright" "$dir/licences/libcsv.copyright"
    cp /usr/share/doc/hunspell-ru/copyright "$dir/licences/hunspell-ru.copyright"
    cp /usr/share/doc/hunspell-en-us/copyright "$dir/licences/hunspell-en-us.copyright"
    cp /usr/share/doc/gcc-mingw-w64-base/copyright "$dir/licences/gcc-mingw-w64.copyright"
    cp /usr/share/doc/mingw-w64-common/copyright "$dir/licences/mingw-w64.copyright"
    # The licence texts those files name.
    for f in LGPL-2.1 LGPL-3 GPL-2 GPL-3 MPL-1.1; do
        cp "/usr/share/common-licenses/$f" "$dir/licences/$f.txt"
    done
    # Text files in the Windows way.
    local f
    for f in "$dir"/*.txt "$dir"/licences/*; do sed -i 's/\r*$/\r/' "$f"; done
    # Nothing the programs load may be missing: every DLL they name is shipped or Windows' own.
    local missing
    missing=$(for f in "$dir"/*.exe "$dir"/*.dll "$dir"/plugins/*/*.dll; do
        $triplet-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p'
    done | sort -u | while read -r dll; do
        [ -f "$dir/$dll" ] || [ -f "/usr/$triplet/lib/lib${dll%.dll}.a" ] ||
            [ -f "/usr/$triplet/lib/lib$(echo "${dll%.dll}" | tr 'A-Z' 'a-z').a" ] ||
            case "$dll" in api-ms-win-*) ;; *) echo "$dll" ;; esac
    done)
    [ -z "$missing" ] || { echo "not shipped: $missing"; return 1; }
}

package() {
    local name=qbedit-$version
    rm -f "$out/$name-windows-x64.zip" "$out/$name-setup.exe"
    (cd "$out/stage" && zip -qr -X "../$name-windows-x64.zip" "$name")
    # The installer's file lists, from the staged tree.
    local nsh=$out/stage/files
    mkdir -p "$nsh"
    (cd "$out/stage/$name" && find . -type d | sort | sed 's|^\./\?||' | while read -r d; do
        echo "SetOutPath \"\$INSTDIR${d:+\\${d//\//\\}}\""
        find "./$d" -maxdepth 1 -type f | sort | sed 's|^\./||; s|^/||' | while read -r f; do
            echo "File \"$out/stage/$name/$f\""
        done
    done) >"$nsh/install.nsh"
    (cd "$out/stage/$name" && find . -type f | sort -r | sed 's|^\./||' | while read -r f; do
        echo "Delete \"\$INSTDIR\\${f//\//\\}\""
    done
    find . -mindepth 1 -type d | sort -r | sed 's|^\./||' | while read -r d; do
        echo "RMDir \"\$INSTDIR\\${d//\//\\}\""
    done) >"$nsh/uninstall.nsh"
    makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DFILES="$nsh" \
        -DICON="$out/widgets/icons/qbedit.ico" -DOUTFILE="$out/$name-setup.exe" \
        app/windows/qbedit.nsi
    ls -l "$out/$name-windows-x64.zip" "$out/$name-setup.exe"
}

# The 64-bit loader itself: Debian's wine wrapper asks for the 32-bit one at every start.
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=wine

# Wine in a prefix of its own, without the Mono and Gecko downloads it offers.
wine_env() {
    export WINEPREFIX=$cache/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEARCH=win64
    if [ ! -f "$WINEPREFIX/.ready" ]; then
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w
        touch "$WINEPREFIX/.ready"
    fi
}

# The Linux qbtool, for the comparison of what both write.
build_host_tool() {
    cmake -S "$src" -B "$out/host" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQBE_BUILD_TESTS=OFF -DQBE_BUILD_BENCH=OFF >"$out/host.configure.log" 2>&1 ||
        { tail -n 20 "$out/host.configure.log"; return 1; }
    nice cmake --build "$out/host" --target qbtool
}

# The same input through both programs, with the scrambling's seed fixed:
# the bases must be the same bytes.
compare_outputs() {
    local dir=$out/compare linux=$out/host/tools/qbtool windows=$out/stage/qbedit-$version/qbtool.exe
    rm -rf "$dir"
    mkdir -p "$dir"
    cd "$dir"
    export QBE_RANDOM_SEED=20261
    local failed=0 what
    "$linux" sample linux-sample.qb0 3000 --seed 5
    "$wine" "$windows" sample windows-sample.qb0 3000 --seed 5
    "$linux" dump linux-sample.qb0 >sample.json
    "$linux" export linux-sample.qb0 sample.csv
    "$linux" import sample.json linux-json.qb0
    "$wine" "$windows" import sample.json windows-json.qb0
    "$linux" import sample.csv linux-csv.qb0
    "$wine" "$windows" import sample.csv windows-csv.qb0
    "$wine" "$windows" dump linux-sample.qb0 >windows-dump.json
    unset QBE_RANDOM_SEED
    for what in sample json csv; do
        if cmp -s "linux-$what.qb0" "windows-$what.qb0"; then
            echo "same bytes: qbtool $what ($(stat -c %s "linux-$what.qb0") bytes)"
        else
            echo "DIFFERENT: qbtool $what (build/windows/compare/*-$what.qb0)"
            failed=1
        fi
    done
    if cmp -s sample.json windows-dump.json; then
        echo "same bytes: qbtool dump"
    else
        echo "DIFFERENT: qbtool dump"
        failed=1
    fi
    cd "$src"
    return $failed
}

run_tests() {
    wine_env
    # The DLLs and plugins of the zip, and the offscreen platform for the suites
    # that make widgets; Windows paths, as the programs under Wine read them.
    local plugins=$out/test-plugins
    rm -rf "$plugins"
    mkdir -p "$plugins/platforms"
    cp "$prefix/plugins/platforms/qoffscreen.dll" "$plugins/platforms/"
    export WINEPATH
    # Qt's test library is no part of the zip: from the prefix.
    WINEPATH="$(winepath -w "$out/stage/qbedit-$version");$(winepath -w "$prefix/bin")"
    export QT_PLUGIN_PATH
    QT_PLUGIN_PATH=$(winepath -w "$plugins")
    # The programs in the build tree take Qt's translation from the staged folder.
    printf '[Paths]\nPrefix = ../stage/qbedit-%s\nTranslations = translations\n' "$version" \
        >"$out/tools/qt.conf"
    local status=0
    ctest --test-dir "$out" -j4 --output-on-failure --timeout 600 || status=1
    echo "Suites run under Wine:"
    ctest --test-dir "$out" -N | sed -n 's/^ *Test *#[0-9]*: /  /p'
    echo "Suites not run, and why:"
    sed 's/^/  /' "$out/tests-left-out.txt"
    build_host_tool
    compare_outputs || status=1
    wineserver -k 2>/dev/null || true
    return $status
}

main() {
    step "packages" install_packages
    mkdir -p "$cache/src" "$prefix"
    step "sources" fetch_sources
    step "Qt (qtbase)" build_qtbase
    step "Qt Svg" build_qtsvg
    step "Hunspell, libcsv" build_libraries
    step "qbedit, qbtool" build_project
    step "stage" stage
    step "zip, installer" package
    [ "$mode" = test ] && step "tests under Wine" run_tests
    return 0
}

main
