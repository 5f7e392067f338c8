#!/usr/bin/env bash
# Makes `apt-get source` work for Debian 12: when no source index is known, it writes a
# deb-src twin of every bookworm entry the machine already uses (same mirror, same suites,
# same keyring) into a file of its own, and fetches only that file's indexes. The machine's
# own source lists are never edited.
set -euo pipefail

probe=${1:-freetype}
# The listing is read whole before matching: grep -q closing the pipe early would make
# apt-cache die of SIGPIPE and the check fail under pipefail.
source_known() {
    local listing
    listing=$(apt-cache showsrc --only-source "$probe" 2>/dev/null || true)
    [[ "$listing" == *"Package: $probe"* ]]
}
if source_known; then
    exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi

list_dir=/etc/apt/sources.list.d
ours=$list_dir/zarvek-deb-src.sources

# Pass 1: deb822 stanzas (*.sources) whose suites are bookworm's become deb-src stanzas.
twins_deb822() {
    local f
    for f in "$list_dir"/*.sources; do
        [[ -f "$f" && "$f" != "$ours" ]] || continue
        awk '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && suites ~ /(^| )bookworm(-[a-z]+)?( |$)/ && enabled != "no") {
                    print "Types: deb-src"; print "URIs: " uris; print "Suites: " suites
                    print "Components: " comps
                    if (signed != "") print "Signed-By: " signed
                    print ""
                }
                types = uris = suites = comps = signed = enabled = ""
            }
            /^[ \t]*$/ { flush(); next }
            /^#/ { next }
            { key = $1; sub(/:$/, "", key); val = $0; sub(/^[^:]*:[ \t]*/, "", val) }
            key == "Types" { types = val } key == "URIs" { uris = val } key == "Suites" { suites = val }
            key == "Components" { comps = val } key == "Signed-By" { signed = val }
            key == "Enabled" { enabled = tolower(val) }
            END { flush() }
        ' "$f"
    done
}

# Pass 2: one-line entries ("deb [opts] URI bookworm... components") in *.list files.
twins_one_line() {
    local f
    for f in /etc/apt/sources.list "$list_dir"/*.list; do
        [[ -f "$f" ]] || continue
        awk '
            $1 == "deb" {
                i = 2
                opts = ""
                if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts $i " "; i++ } opts = opts $i; i++ }
                uri = $i; suite = $(i + 1)
                if (suite !~ /^bookworm(-[a-z]+)?$/) next
                comps = ""
                for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
                signed = ""
                if (match(opts, /signed-by=[^] ]+/)) signed = substr(opts, RSTART + 10, RLENGTH - 10)
                print "Types: deb-src"; print "URIs: " uri; print "Suites: " suite
                print "Components: " comps
                if (signed != "") print "Signed-By: " signed
                print ""
            }
        ' "$f"
    done
}

stanzas=$(twins_deb822; twins_one_line)
if [[ -z "$stanzas" ]]; then
    stanzas=$'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\nTypes: deb-src\nURIs: http://deb.debian.org/debian-security\nSuites: bookworm-security\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
fi

echo "Adding Debian 12 source entries in $ours"
printf '# Source packages for the wasm build of the text libraries (tools/web).\n%s\n' "$stanzas" |
    "${sudo_cmd[@]}" tee "$ours" >/dev/null

# Only our file's indexes are fetched, so an unrelated unreachable repository cannot fail this.
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 \
    -o Dir::Etc::SourceList="$ours" -o Dir::Etc::SourceParts=- \
    -o APT::Get::List-Cleanup=0 update -qq

if ! source_known; then
    echo "No source package '$probe' is known even after adding $ours." >&2
    exit 1
fi
