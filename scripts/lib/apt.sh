# Sourced by the scripts that install what they need from Debian's packages (install-deps.sh,
# package.sh, lint-package.sh, web.sh, windows.sh): one way to become root and to install.

# as_root COMMAND...: runs COMMAND as root, through sudo when the script is not root.
as_root() {
  if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi
}

# install_missing PACKAGE...: installs the packages that are not installed yet (saying which,
# on the standard output), waiting up to 15 minutes for another apt-get to finish first.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update -o DPkg::Lock::Timeout=900
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -o DPkg::Lock::Timeout=900 -y \
    --no-install-recommends "${missing[@]}"
}
