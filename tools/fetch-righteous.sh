#!/usr/bin/env bash
# Fetches the Righteous display face (SIL Open Font License) from its npm package and
# puts it, with its licence, into the asset folder.
set -euo pipefail
version=$1
ttf=$2
license=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "@expo-google-fonts/righteous@${version}" >/dev/null)
tar -xzf "$work"/expo-google-fonts-righteous-"${version}".tgz -C "$work"
mkdir -p "$(dirname "$ttf")"
cp "$work/package/400Regular/Righteous_400Regular.ttf" "$ttf.tmp"
if [[ -f "$work/package/LICENSE_FONT" ]]; then
    cp "$work/package/LICENSE_FONT" "$license"
else
    cp "$work/package/LICENSE" "$license"
fi
mv "$ttf.tmp" "$ttf"
echo "Fetched Righteous ${version} into $(dirname "$ttf")"
