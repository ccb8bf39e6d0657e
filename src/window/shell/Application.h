#pragma once

// The program as a process: its name for the system, and a quit on the terminal's
// interrupt and on a termination request, so the event loop ends and the interface's
// port is closed as on every other way out.

void SetUpApplication();
