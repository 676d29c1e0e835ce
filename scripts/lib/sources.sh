# Debian source packages for the cross builds (browser and Windows). Sourced by
# scripts/web.sh and scripts/windows.sh, which set $deps and source scripts/lib/apt.sh.

# A deb-src entry for the configured Debian mirror (its first entry: the main archive; the
# security archive's mirror holds no sources), so apt-get source works.
add_deb_src() {
  local list=/etc/apt/sources.list.d/vrk-web-src.sources
  [ -f "$list" ] || [ -f "${list%.sources}.list" ] && return 0
  local src=/etc/apt/sources.list.d/debian.sources
  if [ -f "$src" ]; then
    awk 'BEGIN { RS = ""; ORS = "\n" } NR == 1' "$src" | sed 's/^Types: deb$/Types: deb-src/' |
      as_root tee "$list" >/dev/null
  else
    grep -m1 '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | as_root tee "${list%.sources}.list" >/dev/null
  fi
  as_root apt-get update -o DPkg::Lock::Timeout=900
}

# Unpacks the Debian source of package $1 into $deps/src and prints its folder.
fetch_source() {
  local pkg=$1
  mkdir -p "$deps/src"
  local dir
  dir=$(find "$deps/src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -n1)
  if [ -z "$dir" ]; then
    add_deb_src >&2
    (cd "$deps/src" && apt-get source -q "$pkg" >&2)
    dir=$(find "$deps/src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -n1)
  fi
  echo "$dir"
}
