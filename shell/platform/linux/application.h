#pragma once
// The shell's single run operation: start-up, the main window, the event loop.
namespace orvane {

// Returns the process exit code: 0 after the window closed, 101 when the configuration
// cannot be assembled. A failure to build the application aborts with a message naming it.
int run_shell(int argc, char** argv);

} // namespace orvane
