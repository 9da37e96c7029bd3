#!/usr/bin/env bash
# Lays the files staged by a build (the editor bundle, the library's icons, the settings bundle's files) into a
# device root, keeping the tree: install-into-root.sh <build dir> <device root>. Files already in the root that the
# build does not make (preferences, photos) are left alone.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 <build dir> <device root>" >&2
    exit 2
fi
staged="$1/device-files"
root="$2"
if [ ! -d "$staged/Library" ]; then
    echo "$0: nothing staged in $staged: build the qv_resources target first" >&2
    exit 1
fi
mkdir -p -- "$root"
cp -R -- "$staged/." "$root/"
