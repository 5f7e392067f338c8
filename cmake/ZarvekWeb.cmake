# The browser build (emscripten toolchain): what differs from the desktop build for every target.
# Only the game itself is built: no tests, benchmarks, server or snapshot tools.

# The game's error handling (a routine that throws, a frame that fails) needs real C++
# exceptions, which this toolchain leaves out unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Its libc++ has coroutines only under std::experimental (platform/base/Toolchain.h), which its
# clang accepts with a deprecation notice at every coroutine.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# nlohmann-json is header-only and the same on every target; the browser build reads Debian's
# copy through a folder that holds nothing else, so no other desktop header can leak in.
set(zarvek_web_third_party ${CMAKE_BINARY_DIR}/third-party/include)
file(MAKE_DIRECTORY ${zarvek_web_third_party})
if(NOT EXISTS ${zarvek_web_third_party}/nlohmann)
    file(CREATE_LINK /usr/include/nlohmann ${zarvek_web_third_party}/nlohmann SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${zarvek_web_third_party})

# Where `make web` puts the page: index.html, zarvek.js, zarvek.wasm and zarvek.data.
set(ZARVEK_WEB_DIR "${PROJECT_SOURCE_DIR}/build/web" CACHE PATH "Folder the browser build's page is written to")
