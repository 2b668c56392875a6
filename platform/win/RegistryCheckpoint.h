#pragma once
// The registry store's checkpoints, for tests: see Registry.cpp.
#include <functional>
#include <string>

// Called in the checkpointing thread before each checkpoint of a store (with
// the store's path); an empty function: none.
void RegSetObservadorCheckpoint(std::function<void(const std::string&)> observador);
