#pragma once
// SIGINT and SIGTERM as a request to stop: the handler only notes it, and the
// loops that may run long (the frame loop, a simulation, a verification)
// look at the note between frames and end as they would at their own end,
// saving what is due.
//
//   eng::Interrupt::Install();
//   while (!eng::Interrupt::Requested()) engine.Frame(dt);

namespace eng {

class Interrupt {
public:
    // Installs the handlers (again after a library that sets its own, such
    // as SDL's video start-up).
    static void Install();
    static bool Requested();
    // The signal that asked, or 0.
    static int Signal();
    // Forgets a request (tests).
    static void Reset();
};

}  // namespace eng
