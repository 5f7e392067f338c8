#!/usr/bin/env bash
# Builds the text libraries the game links (FreeType, HarfBuzz, utf8proc) for wasm from
# Debian's own source packages and installs them into one prefix:
#   PREFIX/include/{freetype2,harfbuzz,utf8proc.h}   PREFIX/lib/lib{freetype,harfbuzz,utf8proc}.a
#   PREFIX/lib/cmake/{freetype,harfbuzz}/...          PREFIX/lib/pkgconfig/*.pc
# A CMake project built with the emscripten toolchain finds them once PREFIX is appended to
# CMAKE_FIND_ROOT_PATH and PKG_CONFIG_LIBDIR=PREFIX/lib/pkgconfig is in the environment (so the
# host's own .pc files stay out of sight): find_package(Freetype), find_package(harfbuzz) and
# pkg_check_modules(... libutf8proc) then work as on the desktop (tools/web/wasm-deps-check).
#
# Runs once: a stamp in the prefix records the recipe it was built with, and a second run
# with the same recipe does nothing. Usage: build-wasm-deps.sh OUT_DIR [JOBS]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
jobs=${2:-$(nproc)}
prefix=$out/prefix
stamp=$prefix/.built

# -O2 rather than -Os: shaping and rasterising sit on the path of every new label, and the
# size difference in the gzip-compressed download is small.
cflags="-O2"
# The recipe key: the flags, this script and the source package versions it last built.
recipe_key() {
    printf 'flags=%s\n' "$cflags"
    sha256sum "${BASH_SOURCE[0]}" | cut -d' ' -f1
}

if [[ -f "$stamp" && "$(head -n 2 "$stamp")" == "$(recipe_key)" ]]; then
    exit 0
fi

# Two builds started at once (make test beside make web) must not build into each other.
mkdir -p "$out"
exec 9>"$out/.lock"
flock 9
if [[ -f "$stamp" && "$(head -n 2 "$stamp")" == "$(recipe_key)" ]]; then
    exit 0
fi

# shellcheck source=tools/web/env.sh
source "$here/env.sh"
for tool in emcmake em++ emar cmake ninja; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run make deps" >&2; exit 1; }
done

echo "Building FreeType, HarfBuzz and utf8proc for wasm into $prefix (once)"
bash "$here/ensure-deb-src.sh" freetype

# Pass 1: the sources, unpacked with Debian's patches, in a folder of their own.
src=$out/src
if [[ ! -f "$src/.fetched" ]]; then
    rm -rf "$src"
    mkdir -p "$src.tmp"
    (cd "$src.tmp" && apt-get source -qq freetype harfbuzz utf8proc 2>&1 |
        grep -v -e 'unsandboxed as root' -e '^dpkg-source: info:' || true)
    mv "$src.tmp" "$src"
    touch "$src/.fetched"
fi
src_dir() {
    local dir
    dir=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | sort | tail -n 1)
    [[ -n "$dir" ]] || { echo "no unpacked source for $1 in $src" >&2; exit 1; }
    echo "$dir"
}
freetype_src=$(src_dir freetype)
harfbuzz_src=$(src_dir harfbuzz)
utf8proc_src=$(src_dir utf8proc)

rm -rf "$prefix" "$out/obj"
mkdir -p "$prefix/include" "$prefix/lib" "$out/obj"

# A step's output is shown only when it fails.
quietly() {
    local log
    log=$(mktemp)
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}

common_cmake=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_C_FLAGS_RELEASE="$cflags"
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include)

# Pass 2: FreeType with its own CMake build; the game feeds it plain TrueType from memory,
# so none of the optional codecs is wanted.
quietly emcmake cmake -S "$freetype_src" -B "$out/obj/freetype" "${common_cmake[@]}" \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
quietly cmake --build "$out/obj/freetype" -j "$jobs"
quietly cmake --install "$out/obj/freetype"

# Pass 3: HarfBuzz as its one-file amalgamation. The game talks to it only through hb.h and
# hb-ot.h (its own FreeType faces feed HarfBuzz font data), so no FreeType bridge is built.
em++ $cflags -std=c++11 -fno-exceptions -fno-rtti -fno-threadsafe-statics \
    -DHB_NO_MT -c "$harfbuzz_src/src/harfbuzz.cc" -o "$out/obj/harfbuzz.o"
emar rcs "$prefix/lib/libharfbuzz.a" "$out/obj/harfbuzz.o"
mkdir -p "$prefix/include/harfbuzz"
for header in "$harfbuzz_src"/src/hb.h "$harfbuzz_src"/src/hb-ot.h "$harfbuzz_src"/src/hb-*.h; do
    cp "$header" "$prefix/include/harfbuzz/"
done
hb_version=$(sed -n 's/^#define HB_VERSION_STRING "\(.*\)"/\1/p' "$harfbuzz_src/src/hb-version.h")
mkdir -p "$prefix/lib/cmake/harfbuzz" "$prefix/lib/pkgconfig"
cat >"$prefix/lib/cmake/harfbuzz/harfbuzz-config.cmake" <<EOF
# HarfBuzz $hb_version built for wasm (static, no FreeType bridge, no threads).
get_filename_component(_harfbuzz_prefix "\${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET harfbuzz::harfbuzz)
    add_library(harfbuzz::harfbuzz STATIC IMPORTED)
    set_target_properties(harfbuzz::harfbuzz PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "\${_harfbuzz_prefix}/include/harfbuzz"
        IMPORTED_LOCATION "\${_harfbuzz_prefix}/lib/libharfbuzz.a")
endif()
set(harfbuzz_FOUND TRUE)
unset(_harfbuzz_prefix)
EOF
cat >"$prefix/lib/cmake/harfbuzz/harfbuzz-config-version.cmake" <<EOF
set(PACKAGE_VERSION "$hb_version")
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
    set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
    set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
EOF
cat >"$prefix/lib/pkgconfig/harfbuzz.pc" <<EOF
prefix=$prefix
Name: harfbuzz
Description: HarfBuzz text shaping library (wasm)
Version: $hb_version
Libs: -L\${prefix}/lib -lharfbuzz
Cflags: -I\${prefix}/include/harfbuzz
EOF

# Pass 4: utf8proc with its own CMake build (it installs its header and libutf8proc.pc).
quietly emcmake cmake -S "$utf8proc_src" -B "$out/obj/utf8proc" "${common_cmake[@]}" \
    -DUTF8PROC_INSTALL=ON -DUTF8PROC_ENABLE_TESTING=OFF
quietly cmake --build "$out/obj/utf8proc" -j "$jobs"
quietly cmake --install "$out/obj/utf8proc"

# Pass 5: prove the prefix is usable the way the game's build will use it before stamping it.
bash "$here/check-wasm-deps.sh" "$prefix" "$out/obj/check"

{
    recipe_key
    for dir in "$freetype_src" "$harfbuzz_src" "$utf8proc_src"; do
        echo "$(dpkg-parsechangelog -l "$dir/debian/changelog" -S Source) $(dpkg-parsechangelog -l "$dir/debian/changelog" -S Version)"
    done
} >"$stamp.tmp"
mv "$stamp.tmp" "$stamp"
echo "wasm libraries ready in $prefix:"
tail -n +3 "$stamp" | sed 's/^/  /'
