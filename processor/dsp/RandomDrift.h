#pragma once

// Random component drift: a fraction drawn uniformly from the 10000 values
// 0, 0.0001, ..., 0.9999, times percent / 100. So randomDrift (5.18) lies in
// [0, 0.0518). A drifting value v becomes (1 + randomDrift (p)) * v.
//
// Safe to call from any number of threads at once, the audio thread included:
// each call takes its own seed from one atomic counter (wait-free), so there
// is no lock, no allocation, no system call and no per-thread storage.
double randomDrift (double percent) noexcept;
