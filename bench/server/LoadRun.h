#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/server/LoadRoom.h"

namespace Zarvek::Bench {

// One measured load of the server load benchmarks: opens rooms rooms against a port, lets them
// warm up, measures moves per second and the move-to-state p50 and p99, then closes them. The
// server bench and the cluster bench both run it; what each adds (processor times, the rooms'
// spread over the nodes, resident memory) comes in through the hooks.
class LoadRun {
public:
    struct Figures {
        double MovesPerSecond = 0;
        double P50Micros = 0;
        double P99Micros = 0;
        // Moves completed while measuring.
        std::size_t Moves = 0;
        bool AllRoomsPlayed = false;
        int RoomsFailed = 0;
        int RoomsNeverReady = 0;
    };

    // Run at the moments a bench adds its own readings; any may be empty. The measuring ones
    // get the load generator's threads, whose processor time a bench may read.
    struct Hooks {
        // Once every room plays (or could not open), before the warm-up.
        std::function<void()> AfterOpen;
        std::function<void(const std::vector<std::thread::native_handle_type>& loadThreads)> MeasuringBegins;
        std::function<void(const std::vector<std::thread::native_handle_type>& loadThreads)> MeasuringEnded;
    };

    struct Options {
        std::uint16_t Port = 0;
        LoadRoom::Mode Mode = LoadRoom::Mode::Game;
        int Rooms = 0;
        // Spread over the rooms; zero lets every room move as soon as its state arrives.
        double MovesPerSecond = 0;
        std::string CaFile;
        // How long the rooms may take to open.
        std::chrono::seconds OpenTimeout{120};
    };

    static constexpr std::size_t LoadThreads = 6;

    // A smoke run, which only checks that the benchmark still works, measures a moment.
    static bool Smoke();

    static Figures Run(const Options& options, const Hooks& hooks = {});

    // Adds the time load takes to seconds: a bench reports the loads' own time, leaving out
    // making certificates and starting servers.
    template <class Load> static auto Timed(double& seconds, Load&& load) {
        const auto started = std::chrono::steady_clock::now();
        auto figures = load();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return figures;
    }
};

} // namespace Zarvek::Bench
