#!/bin/sh
# Fetches a few real photographs for GapFillBench and ViewBench into bench/photos/ (git-ignored):
# the sample pictures of Debian's opencv-doc package, whose .deb is downloaded and unpacked in a
# temporary folder, not installed.
#
#   bench/fetch-photos.sh
#   GapFillBench bench/photos/aloeL.jpg bench/photos/aloeR.jpg
#   ViewBench
set -eu

here=$(cd "$(dirname "$0")" && pwd)
dest="$here/photos"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

cd "$work"
apt-get download opencv-doc
dpkg-deb -x opencv-doc_*.deb unpacked

mkdir -p "$dest"
data=unpacked/usr/share/doc/opencv-doc/examples/data
# Two stereo pairs (left and right views of one scene), two views of a street, two single photos.
for name in aloeL.jpg aloeR.jpg leuvenA.jpg leuvenB.jpg baboon.jpg fruits.jpg; do
    if [ -f "$data/$name" ]; then
        cp "$data/$name" "$dest/"
        echo "$dest/$name"
    else
        echo "not in the package: $name" >&2
    fi
done
