// The seal a test run asks for (tools/sealed.sh, VANTREL_REQUIRE_SEALED): every test program
// checks it before its first test; a program that ends before any test (core_tests writing
// its hostile reports) calls SealedOrExplained itself first.
#pragma once

#include <string>
#include <vector>

// What is wrong with this process's seal: empty when the run asks for none or is sealed.
std::vector<std::string> SealFaults();

// True when the seal holds (or none is asked for); else prints each fault to stderr.
bool SealedOrExplained();
