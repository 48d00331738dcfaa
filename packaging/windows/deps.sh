#!/bin/bash
# Cross-builds the libraries the Windows dosber links with, from Debian's
# source packages, with MinGW-w64 into a prefix outside the build tree, and
# writes the CMake toolchain file for it (toolchain.cmake in the prefix).
#
#   deps.sh                  build what is missing (each library once: a second run does nothing)
#   deps.sh --prefix         print the prefix and exit
#   deps.sh --quick          exit 0 when the libraries are ready (or lack only those built in
#                            minutes: OpenSSL) or a prebuilt archive of them is at hand (a run
#                            takes minutes), 1 when a run would build them from source
#   deps.sh --rebuild LIB…   build those libraries again (zlib, icu, qt, …)
#
# The prefix is $DOSBER_WINDOWS_CACHE/<versions> (default cache
# ~/.cache/dosber-windows). Static libraries throughout. Where a folder of
# prebuilt archives ($DOSBER_WINDOWS_PREBUILT, default ../shared/windows-deps
# beside the source tree) holds dosber-windows-<versions>.tar.xz whose
# VERSIONS agree with the versions below, it is unpacked instead of building
# what it holds; what it lacks is built from source on top of it. A library
# that fails to build stops the script with its log's end. The sources come
# through a sources list of this script's own (deb-src lines), passed to apt
# with -o options: the machine's apt set-up is left alone. A Debian revision
# whose files the archive no longer serves gives way to the next older one;
# where no revision can be fetched whole, the upstream tarball of the package
# is used and the log says so.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${DOSBER_WINDOWS_CACHE:-$HOME/.cache/dosber-windows}
host=x86_64-w64-mingw32
jobs=${JOBS:-2}

# The upstream versions built (written to VERSIONS in the prefix). The prefix
# is named by Qt's and ICU's and by the revision of this recipe: raise it
# when the build of any library changes, so that a new prefix is built.
recipe=1
versions="qtbase-6.4.2 icu-72.1 cairo-1.16.0 pixman-0.42.2 freetype-2.12.1 libpng-1.6.39 zlib-1.2.13
sqlite-3.40.1 nettle-3.8.1 googletest-1.12.1 libpq-15 openssl-3.0"
name=qt6.4.2-icu72.1-r$recipe
prefix=$cache/$name
prebuilt=${DOSBER_WINDOWS_PREBUILT-$(cd "$here/../../.." && pwd)/shared/windows-deps}
steps="zlib libpng freetype pixman cairo icu sqlite nettle googletest headers qt libpq openssl"
if [ "${1:-}" = --prefix ]; then echo "$prefix"; exit 0; fi
# Steps a run makes in minutes: a prefix that lacks only these counts as ready
# for --quick (a prefix built before OpenSSL was added, say).
minutes="headers openssl"
if [ "${1:-}" = --quick ]; then
  for s in $steps; do
    case " $minutes " in *" $s "*) continue;; esac
    [ -e "$prefix/stamps/$s" ] || { [ -n "$prebuilt" ] &&
      [ -f "$prebuilt/dosber-windows-$name.tar.xz" ]; exit; }
  done
  exit 0
fi
rebuild=
if [ "${1:-}" = --rebuild ]; then
  shift
  rebuild="$*"
  [ -n "$rebuild" ] || { echo "which libraries?"; exit 2; }
fi

work=$cache/work
src=$work/src
bld=$work/build
log=$work/log
start=$(date +%s)

note() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$*"; }
die() { note "FAILED: $*"; exit 1; }
done_() { [ -e "$prefix/stamps/$1" ]; }
stamp() { date -u +%FT%TZ > "$prefix/stamps/$1"; }
# Runs a step's command with its output in the step's log; on failure the
# log's end is shown.
run() {
  local step=$1; shift
  if ! nice -n 10 "$@" >> "$log/$step.log" 2>&1; then
    tail -n 40 "$log/$step.log"; die "$step: $*"
  fi
}

# libpq brings its own small pthread functions for Windows, under the names
# of the threads library that a static C++ program links in as well: they
# are renamed, in libpq's objects alone.
pqthreadnames() {
  $host-nm "$prefix/lib/libpq.a" 2>/dev/null |
    awk '/pthread-win32.o:$/ {f=1; next} /\.o:$/ {f=0} f && $2 == "T" && $3 ~ /^pthread_/ {print $3}'
}
pqthreads() {
  local renames=() name
  for name in $(pqthreadnames); do renames+=(--redefine-sym "$name=pq_$name"); done
  [ ${#renames[@]} -eq 0 ] || run libpq $host-objcopy "${renames[@]}" "$prefix/lib/libpq.a"
}

# --- Debian packages this needs on the machine --------------------------------------
packages="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools dpkg-dev
cmake ninja-build make pkg-config m4 tcl autoconf automake libtool python3 perl
qt6-base-dev qt6-base-dev-tools googletest libcli11-dev nlohmann-json3-dev rapidjson-dev
fonts-dejavu-core fonts-dejavu-extra wine wine64 nsis zip xvfb xauth xdotool imagemagick poppler-utils"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    note "installing:$missing"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
  else
    echo "Missing Debian packages. Run as root:"; echo "  apt-get install -y$missing"; exit 1
  fi
fi

ready=1
# Prefixes made before RapidJSON, or before libpq's threads were renamed.
[ -d "$prefix/include/rapidjson" ] || rm -f "$prefix/stamps/headers"
[ -z "$(pqthreadnames)" ] || rm -f "$prefix/stamps/libpq"
# A prefix of an earlier recipe that went on without libpq.
rm -f "$prefix/stamps/libpq-failed"
for s in $steps; do [ -e "$prefix/stamps/$s" ] || ready=; done
if [ -z "$rebuild" ] && [ -n "$ready" ] && [ -e "$prefix/toolchain.cmake" ]; then
  echo "The Windows libraries are ready in $prefix"
  exit 0
fi

# --- a prebuilt prefix -------------------------------------------------------------------
# Unpacks $prebuilt/dosber-windows-$name.tar.xz in place of the prefix when
# it holds a library the prefix lacks and every version it lists is one this
# recipe builds; its absolute paths are moved to this prefix. Anything else
# (no archive, another recipe, other versions, a damaged file) leaves the
# prefix to be built from source, and says why.
unpackprebuilt() {
  [ -z "$rebuild" ] && [ -n "$prebuilt" ] || return 0
  local archive=$prebuilt/dosber-windows-$name.tar.xz
  if [ ! -f "$archive" ]; then
    [ -d "$prebuilt" ] && note "no prebuilt $(basename "$archive") in $prebuilt: building from source"
    return 0
  fi
  local tmp=$cache/.unpack-$$ s wanted= v old
  rm -rf "$tmp"; mkdir -p "$tmp"
  if ! tar -xJf "$archive" -C "$tmp" || [ ! -f "$tmp/$name/VERSIONS" ] || [ ! -f "$tmp/$name/toolchain.cmake" ]; then
    rm -rf "$tmp"; note "$archive is not a prefix for $name: building from source"; return 0
  fi
  while read -r v; do
    [ -n "$v" ] || continue
    case " $(echo $versions) " in
      *" $v "*) ;;
      *) rm -rf "$tmp"; note "$archive holds $v, this recipe builds otherwise: building from source"; return 0;;
    esac
  done < "$tmp/$name/VERSIONS"
  for s in $(ls "$tmp/$name/stamps"); do done_ "$s" || wanted=1; done
  if [ -z "$wanted" ]; then rm -rf "$tmp"; return 0; fi
  note "unpacking $archive (SHA-256 $(sha256sum "$archive" | cut -c1-16)…)"
  old=$(sed -n 's|^set(DOSBER_WINDOWS_DEPS "\(.*\)")$|\1|p' "$tmp/$name/toolchain.cmake")
  if [ -n "$old" ] && [ "$old" != "$prefix" ]; then
    grep -rlIF "$old" "$tmp/$name" | xargs -r -d '\n' sed -i "s|$old|$prefix|g"
  fi
  rm -rf "$prefix"
  mv "$tmp/$name" "$prefix"
  rm -rf "$tmp"
  note "prebuilt libraries in $prefix: $(ls "$prefix/stamps" | tr '\n' ' ')"
}
unpackprebuilt

mkdir -p "$prefix/stamps" "$src" "$bld" "$log"

# The host Qt tools must be the version of the Qt built here.
qtsrcver=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools)
case "$qtsrcver" in 6.4.2*) ;; *) die "qt6-base-dev-tools is $qtsrcver, not 6.4.2";; esac

# --- the toolchain file -----------------------------------------------------------------
sed -e "s|@PREFIX@|$prefix|g" "$here/toolchain.cmake.in" > "$prefix/toolchain.cmake"
printf '%s\n' $versions > "$prefix/VERSIONS"
toolchain=$prefix/toolchain.cmake

# The environment of the autotools builds.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH= PKG_CONFIG="pkg-config --static"
export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
export STRIP=$host-strip WINDRES=$host-windres RC=$host-windres NM=$host-nm
export CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" CFLAGS="-O2" CXXFLAGS="-O2"
# hostenv COMMAND...: COMMAND for this machine, not for Windows.
hostenv() {
  (unset CC CXX AR RANLIB STRIP WINDRES RC NM CPPFLAGS LDFLAGS PKG_CONFIG_LIBDIR PKG_CONFIG; "$@")
}
autoconf_cross=(--host=$host --build=x86_64-pc-linux-gnu --prefix="$prefix"
                --enable-static --disable-shared)

# --- Debian sources ----------------------------------------------------------------------
aptdir=$work/apt
apto=(-o Dir::Etc::sourcelist="$aptdir/sources.list" -o Dir::Etc::sourceparts=-
      -o Dir::State::Lists="$aptdir/lists" -o Dir::Cache="$aptdir/cache"
      -o APT::Sandbox::User=root)
aptready=
aptsetup() {
  [ -n "$aptready" ] && return
  mkdir -p "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
  local key=/usr/share/keyrings/debian-archive-keyring.gpg
  cat > "$aptdir/sources.list" <<EOF
deb-src [signed-by=$key] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$key] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$key] http://deb.debian.org/debian-security bookworm-security main
EOF
  run apt apt-get "${apto[@]}" update
  aptready=1
}

# fetch PACKAGE [VERSION]: the unpacked source tree of a Debian source
# package in $src/PACKAGE; sets $dir.
fetch() {
  local pkg=$1 want=${2:-} v tmp
  dir=$src/$pkg
  [ -d "$dir" ] && return
  aptsetup
  local candidates=$want
  [ -n "$candidates" ] || candidates=$(apt-cache "${apto[@]}" showsrc "$pkg" |
    awk '/^Version:/ {print $2}' | sort -u -V -r)
  [ -n "$candidates" ] || die "no Debian source for $pkg"
  for v in $candidates; do
    tmp=$src/.$pkg-$v
    rm -rf "$tmp"; mkdir -p "$tmp"
    if (cd "$tmp" && apt-get "${apto[@]}" source -q "$pkg=$v" >> "$log/fetch-$pkg.log" 2>&1); then
      mv "$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)" "$dir"
      echo "$pkg $v (Debian source)" > "$dir/.dosber-source"
      note "source: $pkg $v"
      rm -rf "$src"/."$pkg"-*; return
    fi
  done
  # No revision whole: the upstream tarball of the newest one that came.
  for v in $candidates; do
    tmp=$src/.$pkg-$v
    local orig
    orig=$(find "$tmp" -maxdepth 1 -name '*.orig.tar.*' ! -name '*.asc' ! -name '*orig-*' | head -n 1)
    if [ -n "$orig" ]; then
      mkdir -p "$tmp/x" && tar -xf "$orig" -C "$tmp/x"
      mv "$(find "$tmp/x" -mindepth 1 -maxdepth 1 -type d | head -n 1)" "$dir"
      echo "$pkg $v (upstream tarball only: the Debian changes could not be fetched)" > "$dir/.dosber-source"
      note "source: $pkg $v: upstream tarball only, the Debian changes could not be fetched"
      rm -rf "$src"/."$pkg"-*; return
    fi
  done
  die "could not fetch the source of $pkg (see $log/fetch-$pkg.log)"
}

# licence NAME FILE...: the licence texts shipped with the programs.
licence() {
  local lib=$1; shift
  mkdir -p "$prefix/share/licenses/$lib"
  local f
  for f in "$@"; do
    if [ -e "$f" ]; then cp "$f" "$prefix/share/licenses/$lib/"; else note "no licence file $f"; fi
  done
  cp "$dir/.dosber-source" "$prefix/share/licenses/$lib/SOURCE" 2>/dev/null || true
}

# The Debian changes touch configure.ac and Makefile.am files of some packages
# where Debian regenerates the build system; none of them matters here, so
# the generated files of the release are kept: their inputs are made older.
keepgenerated() {
  find "$1" -type f -exec touch -h -d 2000-01-01 {} +
  find "$1" -name aclocal.m4 -exec touch {} +
  sleep 1
  find "$1" \( -name configure -o -name config.h.in -o -name Makefile.in \) -exec touch {} +
}

# --- the libraries ------------------------------------------------------------------------
build_zlib() {
  fetch zlib
  local b=$bld/zlib f; rm -rf "$b"; mkdir -p "$b"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
           inflate inftrees trees uncompr zutil; do
    run zlib $CC -O2 -c "$dir/$f.c" -o "$b/$f.o"
  done
  run zlib $AR rcs "$b/libz.a" "$b"/*.o
  mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
  cp "$dir/zlib.h" "$dir/zconf.h" "$prefix/include/"
  cp "$b/libz.a" "$prefix/lib/"
  cat > "$prefix/lib/pkgconfig/zlib.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: zlib
Description: zlib compression library
Version: 1.2.13
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
EOF
  licence zlib "$dir/debian/copyright"
}

build_libpng() {
  fetch libpng1.6
  local b=$bld/libpng; rm -rf "$b"; mkdir -p "$b"
  (cd "$b" && run libpng "$dir/configure" "${autoconf_cross[@]}" --disable-maintainer-mode)
  run libpng make -C "$b" -j"$jobs"
  run libpng make -C "$b" install
  licence libpng "$dir/LICENSE"
}

build_freetype() {
  fetch freetype
  local b=$bld/freetype; rm -rf "$b"
  # With the zlib above (FreeType's own copy of it would clash with it in one program).
  run freetype cmake -G Ninja -S "$dir" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  run freetype cmake --build "$b" -j"$jobs"
  run freetype cmake --install "$b"
  licence freetype "$dir/LICENSE.TXT" "$dir/docs/FTL.TXT"
}

build_pixman() {
  fetch pixman
  local b=$bld/pixman; rm -rf "$b"; mkdir -p "$b"
  (cd "$b" && run pixman "$dir/configure" "${autoconf_cross[@]}" --disable-maintainer-mode \
     --disable-gtk --disable-libpng --disable-openmp)
  run pixman make -C "$b/pixman" -j"$jobs"
  run pixman make -C "$b/pixman" install
  run pixman make -C "$b" install-pkgconfigDATA
  licence pixman "$dir/COPYING"
}

build_cairo() {
  fetch cairo
  keepgenerated "$dir"
  grep -q _cairo_mutex_initialize_static "$dir/src/cairo-mutex.c" ||
    run cairo patch -d "$dir" -p1 -i "$here/patches/cairo-static-mutexes.patch"
  local b=$bld/cairo; rm -rf "$b"; mkdir -p "$b"
  # A static cairo on Windows: its headers must not ask for the DLL's imports.
  (cd "$b" && CPPFLAGS="$CPPFLAGS -DCAIRO_WIN32_STATIC_BUILD" run cairo "$dir/configure" \
     "${autoconf_cross[@]}" --disable-maintainer-mode --disable-gtk-doc \
     --enable-ft --disable-fc --enable-pdf --enable-png --enable-ps --disable-svg \
     --disable-script --disable-interpreter --disable-trace --disable-gobject \
     --disable-xlib --disable-xcb --disable-full-testing --disable-valgrind --disable-symbol-lookup)
  run cairo make -C "$b/src" -j"$jobs"
  run cairo make -C "$b/src" install
  local pc
  for pc in "$prefix"/lib/pkgconfig/cairo*.pc; do
    sed -i 's/^Cflags:\(.*\)$/Cflags:\1 -DCAIRO_WIN32_STATIC_BUILD/' "$pc"
  done
  # cairo builds with _FORTIFY_SOURCE, whose checks MinGW keeps in libssp.
  sed -i 's/^Libs.private:\(.*\)$/Libs.private:\1 -lssp/' "$prefix/lib/pkgconfig/cairo.pc"
  licence cairo "$dir/COPYING" "$dir/COPYING-MPL-1.1" "$dir/COPYING-LGPL-2.1"
}

build_icu() {
  fetch icu
  local hb=$bld/icu-host b=$bld/icu
  # Cross-building ICU takes its data tools from a build for this machine.
  if [ ! -e "$hb/.built" ]; then
    rm -rf "$hb"; mkdir -p "$hb"
    (cd "$hb" && hostenv run icu-host "$dir/source/runConfigureICU" Linux \
       --disable-tests --disable-samples --disable-extras --disable-layoutex)
    (cd "$hb" && hostenv run icu-host make -j"$jobs")
    touch "$hb/.built"
  fi
  rm -rf "$b"; mkdir -p "$b"
  (cd "$b" && run icu "$dir/source/configure" "${autoconf_cross[@]}" --with-cross-build="$hb" \
     --disable-tests --disable-samples --disable-extras --disable-layoutex --disable-icuio \
     --disable-tools --with-data-packaging=static)
  run icu make -C "$b" -j"$jobs"
  run icu make -C "$b" install
  # Without its tools the build leaves a stub for the data: the data library
  # is made from the release's data file by the host build's genccode (what
  # ICU's pkgdata does for a static library).
  local dat name
  dat=$(find "$dir/source/data/in" -maxdepth 1 -name 'icudt*l.dat' | head -n 1)
  [ -n "$dat" ] || die "icu: no data file in $dir/source/data/in"
  name=$(basename "$dat" l.dat)
  mkdir -p "$b/data-object"
  run icu env LD_LIBRARY_PATH="$hb/lib" "$hb/bin/genccode" -a gcc-mingw64 -e "$name" -d "$b/data-object" "$dat"
  run icu $CC -c "$b/data-object/${name}l_dat.S" -o "$b/data-object/${name}l_dat.o"
  rm -f "$prefix/lib/libsicudt.a"
  run icu $AR rcs "$prefix/lib/libsicudt.a" "$b/data-object/${name}l_dat.o"
  local size; size=$(stat -c %s "$prefix/lib/libsicudt.a")
  [ "$size" -gt 10000000 ] || die "icu: the data library has $size bytes only"
  # Static ICU on Windows is libsicu*.a; CMake's FindICU looks for the plain names.
  local l
  for l in uc in dt; do
    [ -e "$prefix/lib/libsicu$l.a" ] && cp "$prefix/lib/libsicu$l.a" "$prefix/lib/libicu$l.a"
  done
  rm -rf "$hb"
  licence icu "$dir/LICENSE"
}

build_sqlite() {
  fetch sqlite3
  local b=$bld/sqlite
  rm -rf "$b"; mkdir -p "$b/host"
  # The single-file form of the library is generated by the source tree's own tools.
  (cd "$b/host" && hostenv run sqlite "$dir/configure" --disable-tcl)
  (cd "$b/host" && hostenv run sqlite make sqlite3.c sqlite3.h)
  run sqlite $CC -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_DQS=0 -c "$b/host/sqlite3.c" -o "$b/sqlite3.o"
  run sqlite $AR rcs "$b/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/libsqlite3.a" "$prefix/lib/"
  cp "$b/host/sqlite3.h" "$dir/src/sqlite3ext.h" "$prefix/include/"
  local version; version=$(cat "$dir/VERSION")
  cat > "$prefix/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: SQLite
Description: SQL database engine
Version: $version
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
  licence sqlite "$dir/LICENSE.md"
}

build_nettle() {
  fetch nettle
  local b=$bld/nettle; rm -rf "$b"; mkdir -p "$b"
  # No public-key part: no GMP needed; SHA-256 and the rest of the hashes stay.
  (cd "$b" && run nettle "$dir/configure" "${autoconf_cross[@]}" --disable-public-key \
     --disable-documentation --disable-openssl)
  run nettle make -C "$b" -j"$jobs" libnettle.a
  run nettle make -C "$b" install-headers install-static install-pkgconfig
  licence nettle "$dir/COPYINGv3" "$dir/COPYING.LESSERv3" "$dir/COPYINGv2"
}

build_googletest() {
  local b=$bld/googletest; rm -rf "$b"
  dir=/usr/src/googletest
  echo "googletest $(dpkg-query -W -f='${Version}' googletest) (Debian's googletest package)" \
    > "$work/googletest-source"
  run googletest cmake -G Ninja -S "$dir" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  run googletest cmake --build "$b" -j"$jobs"
  run googletest cmake --install "$b"
}

# Header-only libraries: the headers and CMake files of the installed Debian packages.
build_headers() {
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -a /usr/include/CLI "$prefix/include/"
  cp -a /usr/include/nlohmann "$prefix/include/"
  cp -a /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  [ -d /usr/share/cmake/CLI11 ] && cp -a /usr/share/cmake/CLI11 "$prefix/share/cmake/"
  [ -d /usr/lib/cmake/CLI11 ] && cp -a /usr/lib/cmake/CLI11 "$prefix/share/cmake/"
  # RapidJSON's own file names /usr/include: the prefix's is its own.
  cp -a /usr/include/rapidjson "$prefix/include/"
  mkdir -p "$prefix/share/cmake/RapidJSON"
  echo 'get_filename_component(RAPIDJSON_INCLUDE_DIRS "${CMAKE_CURRENT_LIST_DIR}/../../../include" ABSOLUTE)' \
    > "$prefix/share/cmake/RapidJSON/RapidJSONConfig.cmake"
  cp /usr/share/cmake/RapidJSON/RapidJSONConfigVersion.cmake "$prefix/share/cmake/RapidJSON/"
  return 0
}

build_qt() {
  fetch qt6-base "$qtsrcver"
  local b=$bld/qt
  [ -e "$b/build.ninja" ] || {
    rm -rf "$b"
    run qt cmake -G Ninja -S "$dir" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DBUILD_SHARED_LIBS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
      -DQT_BUILD_BENCHMARKS=OFF \
      -DFEATURE_system_zlib=ON -DFEATURE_system_png=ON -DFEATURE_freetype=OFF \
      -DFEATURE_system_jpeg=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
      -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
      -DFEATURE_icu=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF \
      -DFEATURE_tabletevent=OFF -DINPUT_opengl=desktop -DFEATURE_vulkan=OFF
  }
  run qt cmake --build "$b" -j"$jobs"
  run qt cmake --install "$b"
  licence qt "$dir/LICENSES/LGPL-3.0-only.txt" "$dir/LICENSES/GPL-3.0-only.txt" \
    "$dir/LICENSES/GPL-2.0-only.txt" "$dir/debian/copyright"
}

# The PostgreSQL client library (the register's connection to an office's
# shared database). Static, with the parts of the source tree it is made of
# (libpgcommon, libpgport) beside it.
build_libpq() {
  fetch postgresql-15
  local b=$bld/libpq; rm -rf "$b"; mkdir -p "$b"
  (cd "$b" && run libpq "$dir/configure" --host=$host --build=x86_64-pc-linux-gnu \
     --prefix="$prefix" --without-readline --without-zlib --without-icu --without-openssl \
     --without-ldap --without-gssapi --without-lz4 --without-zstd --disable-nls)
  # src/common includes headers the back end generates (utils/errcodes.h).
  run libpq make -C "$b/src/backend" generated-headers
  run libpq make -C "$b/src/common" -j"$jobs"
  run libpq make -C "$b/src/port" -j"$jobs"
  run libpq make -C "$b/src/interfaces/libpq" -j"$jobs" libpq.a
  run libpq make -C "$b/src/include" install
  # Copied, not installed: Debian's tree puts these below /usr/lib/postgresql
  # whatever the prefix.
  cp "$b/src/common/libpgcommon.a" "$b/src/port/libpgport.a" "$prefix/lib/"
  # On Windows the tree's libpq.a is the DLL's import library: the static
  # library is made from the objects (without the DLL's version resource).
  local objects
  objects=$(cd "$b/src/interfaces/libpq" && ls ./*.o | grep -v win32ver.o)
  rm -f "$prefix/lib/libpq.a"
  (cd "$b/src/interfaces/libpq" && run libpq $AR rcs "$prefix/lib/libpq.a" $objects)
  pqthreads
  # Its pkg-config file (which names libpgcommon, libpgport and the Windows
  # libraries it needs), and its two headers.
  run libpq make -C "$b/src/interfaces/libpq" install-lib-pc
  cp "$dir/src/interfaces/libpq/libpq-fe.h" "$dir/src/interfaces/libpq/libpq-events.h" "$prefix/include/"
  licence libpq "$dir/COPYRIGHT"
}

# OpenSSL's libcrypto (the signatures of issued documents, CMS). Static and
# whole: no loadable modules or engines (the legacy provider and the engines
# are built into libcrypto), nor the programs or tests; install_dev installs
# no manuals.
# OpenSSL names its tools with the prefix it is given (CC gcc-posix becomes
# x86_64-w64-mingw32-gcc-posix) and takes its own flags: the cross
# environment above is not passed to it.
build_openssl() {
  fetch openssl
  grep -q '^MAJOR=3$' "$dir/VERSION.dat" && grep -q '^MINOR=0$' "$dir/VERSION.dat" ||
    die "openssl: the source is not 3.0 ($(tr '\n' ' ' < "$dir/VERSION.dat"))"
  local b=$bld/openssl; rm -rf "$b"; mkdir -p "$b"
  local env=(env -u CXX -u AR -u RANLIB -u STRIP -u WINDRES -u RC -u NM -u CPPFLAGS -u LDFLAGS
             -u CFLAGS -u CXXFLAGS CC=gcc-posix)
  (cd "$b" && run openssl "${env[@]}" perl "$dir/Configure" mingw64 \
     --cross-compile-prefix=$host- --prefix="$prefix" --libdir=lib \
     no-shared no-module no-dso no-tests)
  run openssl "${env[@]}" make -C "$b" -j"$jobs" build_libs
  run openssl "${env[@]}" make -C "$b" install_dev
  # A static link needs the Windows libraries libcrypto calls, in its
  # pkg-config file's private part: OpenSSL names ws2_32, gdi32 and crypt32;
  # advapi32 (the random seed, the event log) and user32 (the message box of
  # a fatal error) are GCC's defaults, named here all the same.
  local pc=$prefix/lib/pkgconfig/libcrypto.pc l
  grep -q '^Libs.private:' "$pc" || echo 'Libs.private:' >> "$pc"
  for l in ws2_32 gdi32 crypt32 advapi32 user32; do
    grep -q "^Libs.private:.* -l$l\b" "$pc" || sed -i "s/^Libs.private:\(.*\)$/Libs.private:\1 -l$l/" "$pc"
  done
  sed -i '/^Libs.private:/s/  */ /g; /^Libs.private:/s/ *$//' "$pc"
  licence openssl "$dir/LICENSE.txt"
}

step() {
  local name=$1
  if done_ "$name"; then return; fi
  local t0; t0=$(date +%s)
  note "building $name"
  rm -f "$log/$name.log"
  "build_$name"
  stamp "$name"
  note "$name done in $(( $(date +%s) - t0 )) s"
  [ -n "${KEEP_WORK:-}" ] || rm -rf "${bld:?}/$name"
}

if [ -n "$rebuild" ]; then
  for s in $rebuild; do
    rm -f "$prefix/stamps/$s"
    step "$s"
  done
  exit 0
fi
for s in $steps; do
  step "$s"
done

if [ "$(ls "$prefix/stamps")" != "" ]; then
  note "all in $prefix ($(( $(date +%s) - start )) s this run)"
fi
[ -n "${KEEP_WORK:-}" ] || rm -rf "$bld"
