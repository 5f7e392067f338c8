// Where the browser tests find what they test, handed over by CTest (tests/web/CMakeLists.txt).

import path from 'node:path';

function required(name) {
    const value = process.env[name];
    if (!value) {
        throw new Error(`${name} is not set: run the browser tests through ctest (make test)`);
    }
    return value;
}

export const Settings = {
    webDir: () => path.resolve(required('ZARVEK_WEB_DIR')),
    serverBinary: () => required('ZARVEK_SERVER_BINARY'),
    snapApp: () => required('ZARVEK_SNAP_APP'),
    // The game server host the web build was made with (the web preset's ZARVEK_SERVER_HOST).
    webServerHost: () => process.env.ZARVEK_WEB_SERVER_HOST ?? 'localhost:8443',
    snapDir: () => path.resolve(process.env.ZARVEK_WEB_SNAP_DIR ?? 'build/web-snap'),
};
