# Sourced by every script that runs the wasm toolchain (Debian's emscripten package).
#
# Its JavaScript optimiser loads the acorn parser as a plain Node module, which Node only finds
# when NODE_PATH names Debian's folder of shared modules. Debian ships emscripten with a
# prebuilt, frozen system-library cache (/usr/share/emscripten/cache): it is only ever read, so
# builds need no writable cache, and EM_CACHE is left alone (an empty cache of our own would
# have to rebuild every system library, which a frozen configuration refuses).

zarvek_node_modules_dir() {
    local pkg
    pkg=$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/acorn/package\.json$' || true)
    if [[ -n "$pkg" ]]; then
        dirname "$(dirname "$pkg")"
    else
        echo /usr/share/nodejs
    fi
}

ZARVEK_NODE_MODULES=$(zarvek_node_modules_dir)
case ":${NODE_PATH:-}:" in
    *":$ZARVEK_NODE_MODULES:"*) ;;
    *) export NODE_PATH="$ZARVEK_NODE_MODULES${NODE_PATH:+:$NODE_PATH}" ;;
esac
unset ZARVEK_NODE_MODULES
