#pragma once

namespace eng {

// Process-wide set-up and tear-down steps of the engine, registered by static
// initialisers and run when the first device is made and the last one goes.
typedef void (*InitStepFunc)(bool initialize);

// Appends a step (no duplicate check); returns the new number of steps.
int registerInitStep(InitStepFunc step);

// Runs every step with true when the count is 0, then counts up.
// True when this call ran the steps.
bool init();
// Counts down; at 0 runs every step in reverse with false and returns true.
bool exit();

// Number of init() calls not yet matched by exit().
extern int InitializationCount;

namespace core {
namespace detail {
// Registers the engine core's own steps once, in their fixed order: the
// shared-string heap, then the process-buffer heap. Later steps come after.
void registerCoreInitSteps();
} // namespace detail
} // namespace core

} // namespace eng
