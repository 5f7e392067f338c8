#pragma once

#include <string>

namespace Zarvek::Platform {

// Which certificate authorities a secure WebSocket client trusts: always the system's trust
// store, plus optionally one more CA file for a self-hosted server (the build setting, or a
// test's throwaway CA). Certificates and host names are always verified; nothing here can turn
// that off. A missing or unreadable extra CA file is skipped (the system store still applies),
// so a development CA that was never generated cannot stop the game from reaching a server
// with a public certificate. In a browser the browser's own store decides instead.
struct TlsTrust {
    std::string ExtraCaFile;
};

} // namespace Zarvek::Platform
