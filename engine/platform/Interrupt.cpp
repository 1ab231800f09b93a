#include "engine/platform/Interrupt.h"

#include <csignal>

namespace eng {

namespace {

volatile std::sig_atomic_t gSignal = 0;

extern "C" void OnStopSignal(int signal) { gSignal = signal; }

}  // namespace

void Interrupt::Install() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume: the loops look at the note themselves.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool Interrupt::Requested() { return gSignal != 0; }

int Interrupt::Signal() { return gSignal; }

void Interrupt::Reset() { gSignal = 0; }

}  // namespace eng
