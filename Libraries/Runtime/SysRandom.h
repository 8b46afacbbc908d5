// The process's pseudo-random generator: one sequence for the whole process, fixed by RandSeed.
//
// RandSeed is the generator's whole state. It starts at 0, so a program that never calls
// Randomize draws the same numbers on every run; a test sets it to pin the numbers it gets.
// Each draw steps RandSeed by the linear congruence RandSeed · 134775813 + 1 (mod 2^32) and
// scrambles the new state into 32 output bits. Not for secrets.
//
// Like the rest of the library it is meant for one thread: draws from two threads at once may
// repeat numbers.
#pragma once

#include <cstdint>

extern uint32_t RandSeed;

// A uniform integer 0..Range-1; 0 when Range is 0 or less.
int32_t Random(int32_t Range);
// A uniform number in [0, 1).
double Random();
// Seeds the generator from the clock and the process, for a sequence that differs per run.
void Randomize();
