# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# What the tests that build the source package in a throwaway Debian system share (sourced).

# Commands in the system see none of this machine's environment.
in_chroot() {
  local root=$1
  shift
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}

# The source package's Build-Depends, and build-essential, which Debian takes as given; then
# anything else named.
install_build_depends() {
  local root=$1 source=$2 dsc
  shift 2
  mkdir -p "$root/build"
  cp "$source"/*.dsc "$source"/*.tar.* "$root/build/"
  dsc=$(basename "$source"/*.dsc)
  in_chroot "$root" apt-get update -qq
  in_chroot "$root" apt-get install -y -qq --no-install-recommends build-essential "$@" >"$root/tmp/apt.log" 2>&1 &&
    in_chroot "$root" apt-get build-dep -y -qq "/build/$dsc" >>"$root/tmp/apt.log" 2>&1 ||
    { tail -30 "$root/tmp/apt.log" >&2; echo "the Build-Depends do not install" >&2; return 1; }
}

# Unpacks the source package under PARENT, owned by USER with the user and group id ID (both
# made here), and builds it there with dpkg-buildpackage as that user, with the environment's variables given
# before --, then the umask and DEB_BUILD_OPTIONS' parallel, and any command (faketime, say)
# after them. The results land in /build.
build_as_user() {
  local root=$1 source=$2 user=$3 id=$4 parent=$5
  shift 5
  local environment=()
  while [ "$1" != -- ]; do environment+=("$1"); shift; done
  local umask=$2 parallel=$3
  shift 3
  local dsc upstream
  dsc=$(basename "$source"/*.dsc)
  upstream=$(sed -n 's/^Version: \(.*\)-[^-]*$/\1/p' "$source/$dsc")
  in_chroot "$root" groupadd --gid "$id" "$user"
  in_chroot "$root" useradd --create-home --shell /bin/sh --uid "$id" --gid "$id" "$user"
  mkdir -p "$root$parent"
  [ "$parent" = /build ] || cp "$root/build/$dsc" "$root/build/"*.tar.* "$root$parent/"
  chroot "$root" chown -R "$user:" "$parent"
  chroot --userspec="$user:$user" "$root" env -i PATH=/usr/bin:/bin HOME="/home/$user" USER="$user" LOGNAME="$user" \
    DEB_BUILD_OPTIONS="$parallel" "${environment[@]}" \
    sh -c 'umask "$1" && cd "$2" && dpkg-source -x "$3" "quillmere-$4" >/dev/null 2>&1 && cd "quillmere-$4" && shift 4 &&
      exec "$@" dpkg-buildpackage -us -uc' \
    - "$umask" "$parent" "$dsc" "$upstream" "$@" >"$root/tmp/build-$user.log" 2>&1 ||
    { tail -40 "$root/tmp/build-$user.log" >&2; echo "dpkg-buildpackage as $user in $parent failed" >&2; return 1; }
  [ "$parent" = /build ] || cp "$root$parent/"*.deb "$root$parent/"*.changes "$root$parent/"*.buildinfo "$root/build/"
}
