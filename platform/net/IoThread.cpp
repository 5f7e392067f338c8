/*
 * Runs an Asio context on its own thread; the work guard keeps it running while idle.
 */
#include "platform/net/IoThread.h"

namespace Zarvek::Platform {

IoThread::IoThread() : _work(boost::asio::make_work_guard(_io)), _thread([this] { _io.run(); }) {}

IoThread::~IoThread() {
    Stop();
}

void IoThread::Stop() {
    _work.reset();
    _io.stop();
    if (_thread.joinable()) {
        _thread.join();
    }
}

} // namespace Zarvek::Platform
