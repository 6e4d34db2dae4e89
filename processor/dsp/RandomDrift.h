#pragma once

// Random component drift: a fraction drawn uniformly from the 10000 values
// 0, 0.0001, ..., 0.9999, times percent / 100. So randomDrift (5.18) lies in
// [0, 0.0518). A drifting value v becomes (1 + randomDrift (p)) * v.
//
// Safe to call from any number of threads at once: every thread draws from a
// generator of its own, seeded once from an atomic counter. No lock, no
// allocation and no system call after a thread's first draw.
double randomDrift (double percent) noexcept;
