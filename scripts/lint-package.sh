#!/usr/bin/env bash
# Checks a Debian package with lintian (installed when missing): fails on any error and
# prints every warning and note. Usage: scripts/lint-package.sh build-pkg/vrk_VERSION_amd64.deb
set -euo pipefail
deb=${1:?usage: scripts/lint-package.sh PACKAGE.deb}
source "$(dirname "$0")/lib/apt.sh"
install_missing lintian >&2
lintian --fail-on error --display-info "$deb"
echo "lintian: no error in $(basename "$deb")"
